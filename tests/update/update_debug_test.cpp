#include "update/server_request.h"
#include "update_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::string COMPLETE_DOCUMENT =
    R"({"name":"P","ver":2,"verns":"","day":"2026-12-09","url":"00","md5":"","body":""})";

class UpdateDebugTest : public CUpdateFixture {};

struct CReasonCase {
    const char* name;
    CTestReply reply;
    bool trustCa;
    // What the debug line says after "plumvane: update check: "; empty: no line at all.
    std::string reason;
};

// A failed check says why on stderr under debug output, and nothing without it: libcurl's
// account of a broken transfer, the status, or the document's fault.
TEST_F(UpdateDebugTest, FailedCheckPrintsItsReasonOnlyWhenDebugging) {
    const std::vector<CReasonCase> cases = {
        {"untrusted certificate", {200, {}, COMPLETE_DOCUMENT}, false, "SSL certificate problem"},
        {"404", {404, {}, "gone"}, true, "status 404"},
        {"not JSON", {200, {}, "<html>"}, true, "the document is not JSON"},
        {"a key missing", {200, {}, R"({"name":"P","ver":2})"}, true, "has no key \"verns\""},
        {"complete", {200, {}, COMPLETE_DOCUMENT}, true, ""},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        CTestHttpsServer server([&](auto&, auto&) { return test.reply; });
        server.Route(test.trustCa);
        for (const bool debug : {true, false}) {
            SCOPED_TRACE(debug ? "debug output on" : "off");
            ptest::SetDebugOutput(debug);
            CServerRequest request;
            ::testing::internal::CaptureStderr();
            const bool fetched = request.FetchUpdateInfo();
            const std::string printed = ::testing::internal::GetCapturedStderr();
            EXPECT_EQ(fetched, test.reason.empty());
            if (test.reason.empty() || !debug) {
                // Braced: the assertion macro ends in an else of its own.
                EXPECT_EQ(printed, "");
            } else {
                EXPECT_EQ(printed.rfind("plumvane: update check: ", 0), 0u) << printed;
                EXPECT_NE(printed.find(test.reason), std::string::npos) << printed;
            }
        }
    }
}

} // namespace
