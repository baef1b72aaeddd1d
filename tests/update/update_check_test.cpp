/*
 * Tests the new-version form's update check end to end. Each case serves a reply from a local
 * HTTPS test server that the check is routed to, runs one check, and reads back whether the form
 * opened its offer window and whether the day of the check reached config.ini. The virtual time
 * set in SetUp makes that day 2026年1月9日 in every case. MakeDocument builds the served JSON from a
 * full set of members, so a case names only the member it breaks.
 */
#include "platform/core/clock.h"
#include "platform/testing/virtual_time.h"
#include "support/new_version_form_probe.h"
#include "support/update_panel_probe.h"
#include "update/new_version_form.h"
#include "update/server_request.h"
#include "update_fixture.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

const std::string DOCUMENT_PATH = "/update/plumvane/index.json";

// A valid update document with members replaced or removed ("" removes; values are raw JSON).
std::string MakeDocument(const std::map<std::string, std::string>& changes = {}) {
    // The defaults make an offer: ver 2 is above the running 1.0.0, and a size of 1572864 bytes
    // shows as 1.5MB (1572864 / 1048576).
    std::map<std::string, std::string> members = {
        {"name", "\"Plumvane\""},
        {"ver", "2"},
        {"verns", "\"32002E0030002E003000\""},
        {"day", "\"2026-12-09\""},
        {"url", "\"00\""},
        {"md5", "\"D41D8CD98F00B204E9800998ECF8427E\""},
        {"body", "\"a;b;\""},
        {"size", "1572864"},
    };
    // An empty value erases the member; any other value replaces or adds it raw, so "3" stays a
    // JSON string and null stays null.
    for (const auto& [key, value] : changes)
        if (value.empty())
            members.erase(key);
        else
            members[key] = value;
    std::string text = "{";
    // The map sets the output's order: keys come out alphabetically, body first and verns last,
    // with a comma before every member but the first, since text is then longer than "{".
    for (const auto& [key, value] : members) {
        if (text.size() > 1)
            text += ",";
        text += "\"" + key + "\":" + value;
    }
    return text + "}";
}

class UpdateCheckTest : public CUpdateFixture {
protected:
    void SetUp() override {
        CUpdateFixture::SetUp();
        CLocalDateTime now;
        now.year = 2026;
        now.month = 1;
        now.day = 9;
        now.hour = 10;
        ptest::EnableVirtualTime(now);
    }
    void TearDown() override {
        ptest::DisableVirtualTime();
        CUpdateFixture::TearDown();
    }

    // Runs one check against the server and hands its result back as the loop would.
    void RunCheck(CNewVersionForm& form) {
        // Wait comes before draining, so the check's result is already queued when RunUntilIdle
        // runs the loop.
        form.CheckForUpdate();
        CNewVersionFormProbe(form).GetUpdateCheck().Wait();
        ptest::RunUntilIdle();
        EXPECT_FALSE(CNewVersionFormProbe(form).GetUpdateCheck().IsRunning());
    }
};

struct CCheckCase {
    const char* name;
    CTestReply reply;
    bool offered;
};

TEST_F(UpdateCheckTest, OffersOnlyANewerVersionFromAWholeDocument) {
    // Each case pairs a reply with whether it must be offered. The bound cases size only the body:
    // a body of exactly SIZE_MAX_UPDATE_DOCUMENT characters pushes the whole document past the
    // bound, while one 400 shorter leaves room for the other members.
    const std::vector<CCheckCase> cases = {
        {"newer version", {200, {}, MakeDocument()}, true},
        {"version 1", {200, {}, MakeDocument({{"ver", "1"}})}, false},
        {"version 0", {200, {}, MakeDocument({{"ver", "0"}})}, false},
        {"version as text", {200, {}, MakeDocument({{"ver", "\"3\""}})}, true},
        {"version 1.9", {200, {}, MakeDocument({{"ver", "1.9"}})}, false},
        {"version null", {200, {}, MakeDocument({{"ver", "null"}})}, false},
        // The size bounds the download: without a positive one nothing is offered.
        {"size missing", {200, {}, MakeDocument({{"size", ""}})}, false},
        {"size 0", {200, {}, MakeDocument({{"size", "0"}})}, false},
        {"size negative", {200, {}, MakeDocument({{"size", "-9223372036854775807"}})}, false},
        {"size as text", {200, {}, MakeDocument({{"size", "\"2048\""}})}, true},
        {"size as a negative text", {200, {}, MakeDocument({{"size", "\"-5\""}})}, false},
        // Every key the offer needs.
        {"name missing", {200, {}, MakeDocument({{"name", ""}})}, false},
        {"ver missing", {200, {}, MakeDocument({{"ver", ""}})}, false},
        {"verns missing", {200, {}, MakeDocument({{"verns", ""}})}, false},
        {"day missing", {200, {}, MakeDocument({{"day", ""}})}, false},
        {"url missing", {200, {}, MakeDocument({{"url", ""}})}, false},
        {"md5 missing", {200, {}, MakeDocument({{"md5", ""}})}, false},
        {"body missing", {200, {}, MakeDocument({{"body", ""}})}, false},
        // Offered; the installer check then refuses the empty fingerprint.
        {"md5 null still counts", {200, {}, MakeDocument({{"md5", "null"}})}, true},
        {"not JSON", {200, {}, "<html>update</html>"}, false},
        {"document over its bound",
         {200,
          {},
          MakeDocument({{"body", "\"" + std::string(CServerRequest::SIZE_MAX_UPDATE_DOCUMENT, 'a') +
                                     "\""}})},
         false},
        {"document just within its bound",
         {200,
          {},
          MakeDocument(
              {{"body",
                "\"" + std::string(CServerRequest::SIZE_MAX_UPDATE_DOCUMENT - 400, 'a') + "\""}})},
         true},
        {"a JSON array", {200, {}, "[1,2,3]"}, false},
        {"404", {404, {}, MakeDocument()}, false},
        {"500", {500, {}, MakeDocument()}, false},
        {"redirect to plain http",
         {302, {{"Location", "http://update.plumvane.com/update/plumvane/index.json"}}, ""},
         false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // Removed so that a day written by an earlier case cannot pass for this case's.
        std::filesystem::remove(m_root / "config.ini");
        // The handler captures test by reference and ignores method and path, so every request in
        // this case gets the same reply.
        CTestHttpsServer server([&](auto&, auto&) { return test.reply; });
        server.Route();
        CNewVersionForm form;
        RunCheck(form);

        // Exactly one GET: no case retries, and the redirect to plain http is not followed.
        EXPECT_EQ(server.GetRequests(), std::vector<std::string>{"GET " + DOCUMENT_PATH});
        EXPECT_EQ(form.HasWindow(), test.offered);
        // The day comes from the virtual clock set in SetUp, not from the document's day.
        const bool dayWritten = ReadConfig().find("update_day=2026年1月9日") != std::string::npos;
        EXPECT_EQ(dayWritten, test.offered);
        // Destroyed and drained so that each case starts with no offer window.
        if (form.HasWindow())
            form.Destroy();
        ptest::RunUntilIdle();
    }
}

TEST_F(UpdateCheckTest, TheOfferShowsTheDocumentInTheForm) {
    // The document path redirects with a relative Location and only the target serves the
    // document, so an offer shows that the redirect was followed on the same server.
    CTestHttpsServer server([](const std::string&, const std::string& path) {
        if (path == DOCUMENT_PATH)
            return CTestReply{302, {{"Location", "/update/plumvane/v2.json"}}, ""};
        return CTestReply{200, {}, MakeDocument({{"day", "\"2026-12-09 10:30:00\""}})};
    });
    server.Route();
    CNewVersionForm form;
    RunCheck(form);

    ASSERT_TRUE(form.HasWindow());
    EXPECT_EQ(form.GetCaption(), "发现新版本");
    CUpdatePanel& panel = CNewVersionFormProbe(form).GetPanel();
    EXPECT_EQ(CUpdatePanelProbe(panel).GetNameLabel().GetText(), "软件名称:Plumvane");
    EXPECT_EQ(CUpdatePanelProbe(panel).GetCurrentVersionLabel().GetText(), "当前版本:1.0.0");
    EXPECT_EQ(CUpdatePanelProbe(panel).GetLatestVersionLabel().GetText(), "最新版本:2.0.0");
    EXPECT_EQ(CUpdatePanelProbe(panel).GetDateLabel().GetText(), "发布日期:2026年12月9日10时30分");
    EXPECT_EQ(CUpdatePanelProbe(panel).GetSizeLabel().GetText(), "文件大小:1.5MB");
    // The box shows CR LF as line breaks and reads them back as LF.
    std::string notes = CUpdatePanelProbe(panel).GetNotesBox().GetText();
    std::erase(notes, '\r');
    // The body's "a;b;" is split after each semicolon into lines under the heading.
    EXPECT_EQ(notes, "更新内容:\na;\nb;\n");
    EXPECT_EQ(CUpdatePanelProbe(panel).GetFingerprint(), "D41D8CD98F00B204E9800998ECF8427E");
    // The document's "url" does not open with the program's key: no address.
    EXPECT_EQ(panel.GetDownloadAddress(), "");
    EXPECT_EQ(CUpdatePanelProbe(panel).GetDownloadButton().GetText(), "立即下载");
    EXPECT_EQ(CUpdatePanelProbe(panel).GetProgressLabel().GetText(), "");
    EXPECT_NE(ReadConfig().find("update_day=2026年1月9日"), std::string::npos);
    form.Destroy();
}

TEST_F(UpdateCheckTest, NoServerMeansNoOfferAndNoDay) {
    // Nothing listens on the routed port once the server has stopped.
    CTestHttpsServer server([](auto&, auto&) { return CTestReply{200, {}, MakeDocument()}; });
    server.Route();
    // Stopped after routing, so the check's connection finds nothing listening.
    server.Stop();
    CNewVersionForm form;
    RunCheck(form);
    EXPECT_FALSE(form.HasWindow());
    EXPECT_EQ(ReadConfig().find("update_day"), std::string::npos);
}

TEST_F(UpdateCheckTest, ReleasingTheFormDuringACheckEndsItQuietly) {
    CTestHttpsServer server([](auto&, auto&) {
        CTestReply reply{200, {}, MakeDocument()};
        // Four bytes every 50 ms keep the reply arriving after the form's block has ended.
        reply.chunkBytes = 4;
        reply.chunkPauseMs = 50;
        return reply;
    });
    server.Route();
    {
        CNewVersionForm form;
        form.CheckForUpdate();
        // The check is still running as the block ends, so the form is released in the middle of
        // it.
        EXPECT_TRUE(CNewVersionFormProbe(form).GetUpdateCheck().IsRunning());
    }
    ptest::RunUntilIdle();
    // Even after draining, no day was written by the released form's check.
    EXPECT_EQ(ReadConfig().find("update_day"), std::string::npos);
}

} // namespace
