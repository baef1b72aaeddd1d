/*
 * Drives the update form's panel end to end against a local HTTPS test server. Each test offers an
 * installer through Offer: a version, a day, a size bound, an MD5 fingerprint, notes and an
 * address enciphered with the test key. The test then presses the download button through a probe.
 * The panel's worker thread fetches the file with a HEAD and then a GET, and posts its results to
 * the UI thread. That is why Download joins the worker and then runs the UI queue before checking
 * labels, buttons, the file on disk and the server's request log. A second press on the same
 * button checks the fingerprint, asks a yes/no question and starts the installer.
 */
#include "support/new_version_form_probe.h"
#include "support/update_panel_probe.h"
#include "update/new_version_form.h"
#include "update_fixture.h"
#include "util/md5.h"
#include "widgets/auto_layout.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// The path the server is asked for; Offer puts a fixed host in front of it.
const std::string FILE_PATH = "/files/PlumvaneSetup.run";
const std::string INSTALLER = "#!/bin/sh\necho installed\n";

std::vector<std::uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

class UpdatePanelTest : public CUpdateFixture {
protected:
    // The base SetUp runs first, so the temporary folder and the cache redirection exist before
    // the form and its panel are made. The panel's key is swapped for the test key so
    // EncipherAddress ciphers open. Every installing event is counted in m_installing.
    void SetUp() override {
        CUpdateFixture::SetUp();
        m_form = std::make_unique<CNewVersionForm>();
        CUpdatePanelProbe(CNewVersionFormProbe(*m_form).GetPanel())
            .SetPublicKey(CTestUpdateKey::Get().publicPem);
        m_form->Bind(EVT_NEW_VERSION_INSTALLING, [this](CObjectBase&, int) {
            ++m_installing;
            return 0;
        });
    }
    // The form, and with it the panel and any worker it owns, goes away before the base fixture
    // clears the route and deletes the folder.
    void TearDown() override {
        m_form.reset();
        CUpdateFixture::TearDown();
    }

    // Offers the installer at the test server's address with the given fingerprint and size.
    void Offer(const std::string& md5, const std::string& path = FILE_PATH,
               std::int64_t size = 1572864) {
        const std::u16string address =
            u"https://update.plumvane.com" + std::u16string(path.begin(), path.end());
        m_form->ShowUpdate("32002E0030002E003000", "2026-12-09", size, md5, "a;b;",
                           CTestUpdateKey::Get().EncipherAddress(address));
    }
    CUpdatePanel& Panel() { return CNewVersionFormProbe(*m_form).GetPanel(); }
    // Presses "立即下载" and waits for the worker, serving its calls to the UI thread.
    void Download() {
        ptest::UserClick(CUpdatePanelProbe(Panel()).GetDownloadButton());
        CUpdatePanelProbe(Panel()).GetWorker().Join();
        ptest::RunUntilIdle();
    }
    void ExpectButtons(bool enabled, const std::string& caption) {
        EXPECT_EQ(CUpdatePanelProbe(Panel()).GetLaterButton().IsEnabled(), enabled);
        EXPECT_EQ(CUpdatePanelProbe(Panel()).GetDownloadButton().IsEnabled(), enabled);
        EXPECT_EQ(CUpdatePanelProbe(Panel()).GetDownloadButton().GetText(), caption);
    }

    std::unique_ptr<CNewVersionForm> m_form;
    int m_installing = 0;
};

TEST_F(UpdatePanelTest, FormHostsThePanelWithItsButtonsVisible) {
    Offer(ComputeMd5Hex(Bytes(INSTALLER)));
    ASSERT_TRUE(m_form->HasWindow());
    EXPECT_FALSE(m_form->HasMaximizeBox());
    EXPECT_FALSE(m_form->HasMinimizeBox());

    // w is the panel width, l one line height and b one button width of five character widths.
    CUpdatePanel& panel = Panel();
    const int w = panel.GetWidth();
    const int l = g_layoutLineHeight;
    const int b = 5 * g_layoutCharWidth;
    EXPECT_EQ(w, 320);
    EXPECT_EQ(CUpdatePanelProbe(panel).GetNameLabel().GetTop(), 10);
    EXPECT_EQ(CUpdatePanelProbe(panel).GetNameLabel().GetWidth(), w - 20);
    EXPECT_EQ(CUpdatePanelProbe(panel).GetCurrentVersionLabel().GetTop(), 10 + l + 10);
    EXPECT_EQ(CUpdatePanelProbe(panel).GetNotesBox().GetHeight(), 5 * l);
    EXPECT_EQ(CUpdatePanelProbe(panel).GetProgressBar().GetWidth(), w - 30);
    CPushButton& later = CUpdatePanelProbe(panel).GetLaterButton();
    CPushButton& download = CUpdatePanelProbe(panel).GetDownloadButton();
    EXPECT_EQ(later.GetWidth(), b);
    // The two buttons plus their 5-pixel gap are 2b+5 wide, and the pair starts at (w-15-2b)/2.
    // The download button sits b+5 to the right of the later button, on the same row.
    EXPECT_EQ(later.GetLeft(), (w - 15 - 2 * b) / 2);
    EXPECT_EQ(download.GetLeft(), later.GetLeft() + b + 5);
    EXPECT_EQ(download.GetTop(), later.GetTop());
    EXPECT_EQ(later.GetToolTip(), "太忙啦，下一次再说");
    EXPECT_EQ(panel.GetHeight(), later.GetTop() + l + 10);
    // The whole panel shows, buttons included.
    EXPECT_LE(panel.GetTop() + panel.GetHeight(), m_form->GetClientHeight());
    EXPECT_LE(panel.GetLeft() + download.GetLeft() + b, m_form->GetClientWidth());
    EXPECT_TRUE(CUpdatePanelProbe(panel).GetNotesBox().IsDisabled());

    // "下次再说" closes the form; the offer stays with the objects.
    ptest::UserClick(later);
    ptest::RunUntilIdle();
    EXPECT_FALSE(m_form->HasWindow());
}

TEST_F(UpdatePanelTest, ProgressShowsOnlySensibleReports) {
    struct CCase {
        int tag;
        std::int64_t total;
        std::int64_t now;
        int position;
        std::string label;
    };
    const std::int64_t total = 26528972;
    const std::vector<CCase> cases = {
        {1, total, total / 2, 50, "文件大小:25.3/已下载:12.65MB"},
        {1, 0, 100, 50, "文件大小:25.3/已下载:12.65MB"},
        {1, total, 0, 50, "文件大小:25.3/已下载:12.65MB"},
        {1, total, total + 1, 50, "文件大小:25.3/已下载:12.65MB"},
        {0, total, total, 50, "文件大小:25.3/已下载:12.65MB"},
        {1, 3, 1, 33, "文件大小:0/已下载:0MB"},
        {1, total, total, 100, "文件大小:25.3/已下载:25.3MB"},
    };
    // A range of 0 to 100 makes the position a percentage. The first case sets 50% and 12.65 MB
    // downloaded. The following rejected reports (tag 0, a total of 0, nothing downloaded yet, or
    // more than the total) must leave both the position and the label as they were.
    CUpdatePanelProbe(Panel()).GetProgressBar().SetRange(0, 100);
    for (const auto& test : cases) {
        SCOPED_TRACE(test.tag * 1000 + test.position);
        // In the case with a total of 3 and 1 byte downloaded, 1*100/3 gives position 33, and 3
        // bytes round to 0 MB.
        Panel().OnProgress(Panel(), test.tag, test.total, test.now, 0, 0);
        EXPECT_EQ(CUpdatePanelProbe(Panel()).GetProgressBar().GetPosition(), test.position);
        EXPECT_EQ(CUpdatePanelProbe(Panel()).GetProgressLabel().GetText(), test.label);
    }
}

TEST_F(UpdatePanelTest, DownloadedInstallerStartsAfterTheFingerprintAndYes) {
    // Just over 200000 bytes sent in 32768-byte chunks, so the file arrives in several pieces.
    const std::string content = INSTALLER + std::string(200000, '#');
    CTestHttpsServer server([&](auto&, auto&) {
        CTestReply reply{200, {}, content};
        reply.chunkBytes = 32768;
        return reply;
    });
    server.Route();
    Offer(ComputeMd5Hex(Bytes(content)));
    // The installer path is fixed by the offer, before any download.
    EXPECT_EQ(Panel().GetInstallerPath(), InstallerPath());

    ptest::UserClick(CUpdatePanelProbe(Panel()).GetDownloadButton());
    // While the worker runs both buttons are off, and pressing again does nothing.
    ExpectButtons(false, "立即下载");
    // The request log below holds a single HEAD and GET pair, which shows this second press
    // started nothing.
    ptest::UserClick(CUpdatePanelProbe(Panel()).GetDownloadButton());
    CUpdatePanelProbe(Panel()).GetWorker().Join();
    ptest::RunUntilIdle();

    ExpectButtons(true, "立即安装");
    EXPECT_EQ(CUpdatePanelProbe(Panel()).GetProgressLabel().GetText(), "恭喜您！更新下载成功");
    EXPECT_EQ(CUpdatePanelProbe(Panel()).GetProgressBar().GetPosition(), 100);
    EXPECT_EQ(server.GetRequests(),
              (std::vector<std::string>{"HEAD " + FILE_PATH, "GET " + FILE_PATH}));
    EXPECT_EQ(ComputeFileMd5Hex(InstallerPath()), ComputeMd5Hex(Bytes(content)));
    struct stat folder {};
    ASSERT_EQ(::stat((m_root / "cache" / "Plumvane" / "update").c_str(), &folder), 0);
    // The cache folder the panel creates can be opened only by its owner.
    EXPECT_EQ(folder.st_mode & 0777, 0700u);

    // The queued answer is used by the next message box, which the install press below raises.
    ptest::AnswerMessageBox(IDYES);
    ptest::UserClick(CUpdatePanelProbe(Panel()).GetDownloadButton());
    ASSERT_EQ(ptest::GetModalCalls().size(), 1u);
    EXPECT_EQ(ptest::GetModalCalls()[0].caption, "询问:");
    EXPECT_EQ(ptest::GetModalCalls()[0].text, "在安装更新前需要关闭Plumvane,是否安装更新?");
    EXPECT_EQ(ptest::GetModalCalls()[0].type, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(ptest::GetStartedPrograms(), std::vector<std::string>{InstallerPath()});
    EXPECT_EQ(m_installing, 1);
    ExpectButtons(false, "立即安装");
    EXPECT_EQ(CUpdatePanelProbe(Panel()).GetProgressLabel().GetText(), "验证指纹中");
    struct stat installer {};
    ASSERT_EQ(::stat(InstallerPath().c_str(), &installer), 0);
    // The saved installer is left readable, writable and runnable only by its owner.
    EXPECT_EQ(installer.st_mode & 0777, 0700u);
}

TEST_F(UpdatePanelTest, InstallStopsAtAWrongFingerprintANoOrAFailedStart) {
    CTestHttpsServer server([&](auto&, auto&) { return CTestReply{200, {}, INSTALLER}; });
    server.Route();
    struct CCase {
        const char* name;
        std::string md5;
        int answer; // 0: no question expected
        bool startable;
        std::string label;
    };
    // MD5 hex as ComputeMd5Hex writes it. The lower-case copy differs only in case, and the
    // lower-case fingerprint case below shows that the comparison counts case.
    const std::string good = ComputeMd5Hex(Bytes(INSTALLER));
    std::string lower = good;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::vector<CCase> cases = {
        {"other fingerprint", ComputeMd5Hex(Bytes("other")), 0, true, "文件指纹不正确，请重新下载"},
        // What an update document with "md5": null offers.
        {"no fingerprint", "", 0, true, "文件指纹不正确，请重新下载"},
        {"lower-case fingerprint", lower, 0, true, "文件指纹不正确，请重新下载"},
        {"answered No", good, IDNO, true, "验证指纹中"},
        {"start failed", good, IDYES, false, "验证指纹中"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        Offer(test.md5);
        // A fresh offer can already show the install caption. A download runs only when it does
        // not.
        if (CUpdatePanelProbe(Panel()).GetDownloadButton().GetText() != "立即安装")
            Download();
        ASSERT_EQ(CUpdatePanelProbe(Panel()).GetDownloadButton().GetText(), "立即安装");
        if (test.answer != 0)
            ptest::AnswerMessageBox(test.answer);
        // The program runner is set to fail for the start-failed case.
        ptest::SetRunProgramResult(test.startable);
        ptest::UserClick(CUpdatePanelProbe(Panel()).GetDownloadButton());
        EXPECT_EQ(CUpdatePanelProbe(Panel()).GetProgressLabel().GetText(), test.label);
        ExpectButtons(true, "立即安装");
        // No case reaches the installing event, not even the failed start. A pending count of 0
        // shows that every queued answer was used and that no question was asked when none was
        // expected.
        EXPECT_EQ(m_installing, 0);
        EXPECT_EQ(ptest::GetPendingAnswerCount(), 0);
    }
    // Only the failed start got as far as a start.
    EXPECT_EQ(ptest::GetStartedPrograms().size(), 1u);
}

TEST_F(UpdatePanelTest, FailedDownloadsCanBeTriedAgain) {
    int answered = 0;
    // Only GET requests raise the counter. Traced: the first HEAD sees 0 and gets 404, and the
    // first GET makes it 1 and gets 404. The second HEAD still sees 1 and gets 404, and the second
    // GET makes it 2 and gets 200. The second download works even though its HEAD failed, and the
    // log holds 4 requests.
    CTestHttpsServer server([&](const std::string& method, auto&) {
        if (method == "GET")
            ++answered;
        return answered <= 1 ? CTestReply{404, {}, "missing"} : CTestReply{200, {}, INSTALLER};
    });
    server.Route();
    Offer(ComputeMd5Hex(Bytes(INSTALLER)));
    Download();
    ExpectButtons(true, "立即下载");
    EXPECT_EQ(CUpdatePanelProbe(Panel()).GetProgressLabel().GetText(), "对不起，下载错误,稍候再试");
    EXPECT_FALSE(std::filesystem::exists(InstallerPath()));

    Download();
    ExpectButtons(true, "立即安装");
    EXPECT_EQ(server.GetRequests().size(), 4u);
}

TEST_F(UpdatePanelTest, TruncatedOrUnaddressedDownloadsFail) {
    CTestHttpsServer server([&](auto&, auto&) {
        // Only 30000 of the 100000 bytes are sent, so the body arrives cut short.
        CTestReply reply{200, {}, std::string(100000, 'x')};
        reply.sendBytes = 30000;
        return reply;
    });
    server.Route();
    // "X" never matches an MD5. The fingerprint is checked only at install time, so this does not
    // stop a download.
    Offer("X");
    Download();
    ExpectButtons(true, "立即下载");
    EXPECT_EQ(CUpdatePanelProbe(Panel()).GetProgressLabel().GetText(), "对不起，下载错误,稍候再试");
    EXPECT_FALSE(std::filesystem::exists(InstallerPath()));

    // An address that does not open with the key: nothing is even requested.
    const std::size_t requests = server.GetRequests().size();
    // "00FF" does not open under the test key, so DecryptDownloadAddress gives nothing to fetch.
    m_form->ShowUpdate("", "", 0, "X", "", "00FF");
    Download();
    EXPECT_EQ(CUpdatePanelProbe(Panel()).GetProgressLabel().GetText(), "对不起，下载错误,稍候再试");
    EXPECT_EQ(server.GetRequests().size(), requests);

    // A good address with an offered size of 0: without a bound nothing is requested either.
    Offer("X", FILE_PATH, 0);
    Download();
    ExpectButtons(true, "立即下载");
    EXPECT_EQ(CUpdatePanelProbe(Panel()).GetProgressLabel().GetText(), "对不起，下载错误,稍候再试");
    EXPECT_EQ(server.GetRequests().size(), requests);
    EXPECT_FALSE(std::filesystem::exists(InstallerPath()));
}

// The document's size bounds the download: a server that sends more, saying so or not, gets
// the download error, and no installer is left behind; exactly the size is a download.
TEST_F(UpdatePanelTest, DownloadsLongerThanTheOfferedSizeFail) {
    // The installer plus 1 MiB of padding, far beyond the offered size.
    const std::string tooLong = INSTALLER + std::string(1 << 20, '#');
    const struct {
        const char* name;
        std::string body;
        long long announcedBytes;
        bool downloaded;
    } cases[] = {
        {"said so", tooLong, -1, false},
        {"without a length", tooLong, -2, false},
        {"one byte over, without a length", INSTALLER + "#", -2, false},
        {"exactly the size, without a length", INSTALLER, -2, true},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // The file from an earlier case is removed first, so the existence check reflects this
        // case alone.
        std::filesystem::remove(InstallerPath());
        CTestHttpsServer server([&](auto&, auto&) {
            CTestReply reply{200, {}, test.body};
            reply.announcedBytes = test.announcedBytes;
            return reply;
        });
        server.Route();
        // The fingerprint always matches the body, so only the size bound can make a case fail.
        Offer(ComputeMd5Hex(Bytes(test.body)), FILE_PATH,
              static_cast<std::int64_t>(INSTALLER.size()));
        Download();
        ExpectButtons(true, test.downloaded ? "立即安装" : "立即下载");
        EXPECT_EQ(CUpdatePanelProbe(Panel()).GetProgressLabel().GetText(),
                  test.downloaded ? "恭喜您！更新下载成功" : "对不起，下载错误,稍候再试");
        EXPECT_EQ(std::filesystem::exists(InstallerPath()), test.downloaded);
    }
}

TEST_F(UpdatePanelTest, ClosingTheFormLetsTheDownloadFinish) {
    CTestHttpsServer server([&](auto&, auto&) {
        CTestReply reply{200, {}, INSTALLER + std::string(100000, '#')};
        reply.chunkBytes = 8192;
        reply.chunkPauseMs = 5;
        return reply;
    });
    server.Route();
    Offer("X");
    ptest::UserClick(CUpdatePanelProbe(Panel()).GetDownloadButton());
    // Destroying the window does not stop the worker. The form object, and the panel with it,
    // still exist, so the worker's results still reach the panel after the join.
    m_form->Destroy();
    CUpdatePanelProbe(Panel()).GetWorker().Join();
    ptest::RunUntilIdle();
    EXPECT_FALSE(m_form->HasWindow());
    EXPECT_EQ(CUpdatePanelProbe(Panel()).GetDownloadButton().GetText(), "立即安装");
    EXPECT_TRUE(std::filesystem::exists(InstallerPath()));
}

TEST_F(UpdatePanelTest, ReleasingThePanelDuringADownloadCancelsAndJoins) {
    CTestHttpsServer server([&](auto&, auto&) {
        // 4 MiB sent 1024 bytes every 10 ms takes well over 40 seconds, so the reset below lands
        // in the middle of the transfer.
        CTestReply reply{200, {}, std::string(4 << 20, '#')};
        reply.chunkBytes = 1024;
        reply.chunkPauseMs = 10;
        return reply;
    });
    server.Route();
    Offer("X", FILE_PATH, 4 << 20);
    ptest::UserClick(CUpdatePanelProbe(Panel()).GetDownloadButton());
    // Until the transfer is under way (bounded: the server trickles from the start).
    for (int i = 0; i < 2000 && CUpdatePanelProbe(Panel()).GetProgressLabel().GetText().empty();
         ++i) {
        ptest::RunUntilIdle();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_FALSE(CUpdatePanelProbe(Panel()).GetProgressLabel().GetText().empty());
    // Releasing the form destroys the panel while its worker is still fetching. The checks below
    // run after that returns, and neither the installer nor a ".part" file beside it is left.
    m_form.reset();
    EXPECT_FALSE(std::filesystem::exists(InstallerPath()));
    EXPECT_FALSE(std::filesystem::exists(InstallerPath() + ".part"));
}

} // namespace
