#include "http_test_server.h"
#include "platform/hooks/platform_hooks.h"
#include "platform/system/http_client.h"
#include "platform/testing/platform_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <curl/curl.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

const std::string ADDRESS = "https://update.plumvane.com/update/plumvane/index.json";
const std::string FILE_ADDRESS = "https://update.plumvane.com/files/setup.run";

std::string BodyText(const CHttpResponse& response) {
    return std::string(response.body.begin(), response.body.end());
}

class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "plumvane-http-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
    }
    void TearDown() override {
        ptest::SetHttpRoute("", "");
        std::filesystem::remove_all(m_folder);
    }
    std::string FilePath() const { return (m_folder / "setup.run").string(); }
    std::string ReadFile() const {
        std::ifstream in(FilePath(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::filesystem::path m_folder;
};

struct CGetCase {
    const char* name;
    CTestHandler handler;
    std::string address;
    // The host the server stands in for; its certificate names update.plumvane.com only.
    std::string host;
    bool trustCa;
    CHttpOutcome outcome;
    int status;
    std::string body;
    // Held by the reason; empty: no reason at all.
    std::string reason;
    std::size_t requests;
};

// Each request ends with its outcome and the reason for it: a refused one for its own fault,
// not only without a status (which a machine without network gives too).
TEST_F(HttpClientTest, GetJudgesStatusRedirectsAndCertificates) {
    const CTestHandler answer = [](auto&, auto&) { return CTestReply{200, {}, "x"}; };
    const CTestHandler moved = [](const std::string&, const std::string& path) {
        if (path == "/update/plumvane/index.json")
            return CTestReply{302, {{"Location", "/moved.json"}}, ""};
        return CTestReply{200, {}, "moved"};
    };
    const CTestHandler toPlainHttp = [](const std::string&, const std::string& path) {
        if (path == "/update/plumvane/index.json")
            return CTestReply{302, {{"Location", "http://update.plumvane.com/x.json"}}, ""};
        return CTestReply{200, {}, "plain"};
    };
    const std::string host = "update.plumvane.com";
    const std::string plainHttp = "Protocol \"http\" not supported";
    const std::vector<CGetCase> cases = {
        {"200", answer, ADDRESS, host, true, CHttpOutcome::OK, 200, "x", "", 1},
        {"404",
         [](auto&, auto&) {
             return CTestReply{404, {}, "gone"};
         },
         ADDRESS, host, true, CHttpOutcome::HTTP_STATUS, 404, "gone", "status 404", 1},
        {"redirect within https", moved, ADDRESS, host, true, CHttpOutcome::OK, 200, "moved", "",
         2},
        {"redirect to http", toPlainHttp, ADDRESS, host, true, CHttpOutcome::TRANSPORT, 0, "",
         plainHttp, 1},
        {"an http address", answer, "http://update.plumvane.com/update/plumvane/index.json", host,
         true, CHttpOutcome::TRANSPORT, 0, "", plainHttp, 0},
        {"certificate not signed by a trusted CA", answer, ADDRESS, host, false,
         CHttpOutcome::TRANSPORT, 0, "", "SSL certificate problem", 0},
        {"certificate for another host", answer, "https://files.plumvane.net/index.json",
         "files.plumvane.net", true, CHttpOutcome::TRANSPORT, 0, "",
         "no alternative certificate subject name matches target host name", 0},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        CTestHttpsServer server(test.handler, test.host);
        server.Route(test.trustCa);
        CHttpClient client;
        const CHttpResponse response = client.Get(test.address);
        EXPECT_EQ(response.outcome, test.outcome);
        EXPECT_EQ(response.status, test.status);
        EXPECT_EQ(BodyText(response), test.body);
        if (test.reason.empty()) {
            // Braced: the assertion macro ends in an else of its own.
            EXPECT_EQ(response.reason, "");
        } else {
            EXPECT_NE(response.reason.find(test.reason), std::string::npos) << response.reason;
        }
        EXPECT_EQ(server.GetRequests().size(), test.requests);
    }
}

// A download keeps libcurl's own account of a failure too, and a later request of the same
// client is judged afresh.
TEST_F(HttpClientTest, FailedDownloadKeepsLibcurlsReason) {
    CTestHttpsServer server([](auto&, auto&) { return CTestReply{200, {}, "x"}; });
    server.Route(false);
    CHttpClient client;
    const CHttpResponse failed = client.DownloadToFile(FILE_ADDRESS, FilePath());
    EXPECT_EQ(failed.outcome, CHttpOutcome::TRANSPORT);
    EXPECT_NE(failed.reason.find("SSL certificate problem"), std::string::npos) << failed.reason;

    server.Route(true);
    const CHttpResponse worked = client.Get(ADDRESS);
    EXPECT_EQ(worked.outcome, CHttpOutcome::OK);
    EXPECT_EQ(worked.reason, "");
}

TEST_F(HttpClientTest, TestsNeverReachTheRealNetwork) {
    CTestHttpsServer server([](auto&, auto&) { return CTestReply{200, {}, "x"}; });
    ptest::SetHttpRoute("", "");
    CHttpClient client;
    EXPECT_EQ(client.Get(ADDRESS).outcome, CHttpOutcome::TRANSPORT);
    EXPECT_EQ(client.DownloadToFile(FILE_ADDRESS, FilePath()).outcome, CHttpOutcome::TRANSPORT);
    EXPECT_TRUE(server.GetRequests().empty());
}

// Each seam switches only what it names: a test that takes over process starts itself (or
// lets them through) is still kept off the network.
TEST_F(HttpClientTest, StayingOfflineDoesNotDependOnTheProcessSeam) {
    CTestHttpsServer server([](auto&, auto&) { return CTestReply{200, {}, "x"}; }, "localhost");
    // The server's CA is trusted, but no route leads there.
    ptest::SetHttpRoute("", server.GetCaFile());
    auto& hooks = GetPlatformHooks();
    const auto runProgram = hooks.runProgram;
    hooks.runProgram = nullptr;
    CHttpClient client;
    const int status =
        client.Get("https://localhost:" + std::to_string(server.GetPort()) + "/x").status;
    hooks.runProgram = runProgram;
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(server.GetRequests().empty());
}

TEST_F(HttpClientTest, DownloadWritesTheFileAndReportsProgress) {
    const std::string content(300000, 'k');
    CTestHttpsServer server([&](auto&, auto&) {
        CTestReply reply{200, {}, content};
        reply.chunkBytes = 65536;
        return reply;
    });
    server.Route();
    CHttpClient client;
    std::vector<std::pair<std::int64_t, std::int64_t>> reports;
    client.Bind(EVT_HTTP_PROGRESS, [&](CObjectBase&, int, std::int64_t total, std::int64_t now,
                                       std::int64_t, std::int64_t) {
        reports.emplace_back(total, now);
        return 0;
    });

    EXPECT_EQ(client.DownloadToFile(FILE_ADDRESS, FilePath()).outcome, CHttpOutcome::OK);
    EXPECT_EQ(ReadFile(), content);
    EXPECT_EQ(server.GetRequests(),
              (std::vector<std::string>{"HEAD /files/setup.run", "GET /files/setup.run"}));
    ASSERT_FALSE(reports.empty());
    for (const auto& [total, now] : reports) {
        EXPECT_EQ(total, static_cast<std::int64_t>(content.size()));
        EXPECT_LE(now, total);
    }
    EXPECT_EQ(reports.back().second, static_cast<std::int64_t>(content.size()));
    EXPECT_FALSE(std::filesystem::exists(FilePath() + ".part"));
}

struct CDownloadCase {
    const char* name;
    CTestHandler handler;
    CHttpOutcome outcome;
    int status;
    bool fileWritten;
};

TEST_F(HttpClientTest, DownloadSucceedsOnlyForAWholeTransferWith200) {
    const std::string content(100000, 'z');
    const std::vector<CDownloadCase> cases = {
        {"404",
         [](auto&, auto&) {
             return CTestReply{404, {}, "missing"};
         },
         CHttpOutcome::HTTP_STATUS, 404, false},
        {"HEAD refused, GET answered",
         [&](const std::string& method, auto&) {
             return method == "HEAD" ? CTestReply{405, {}, ""} : CTestReply{200, {}, content};
         },
         CHttpOutcome::OK, 200, true},
        {"truncated after the header",
         [&](auto&, auto&) {
             CTestReply reply{200, {}, content};
             reply.sendBytes = content.size() / 2;
             return reply;
         },
         CHttpOutcome::TRANSPORT, 0, false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // An older download stays untouched by a failed one.
        {
            std::ofstream out(FilePath(), std::ios::binary | std::ios::trunc);
            out << "old";
        }
        CTestHttpsServer server(test.handler);
        server.Route();
        CHttpClient client;
        const CHttpResponse response = client.DownloadToFile(FILE_ADDRESS, FilePath());
        EXPECT_EQ(response.outcome, test.outcome);
        EXPECT_EQ(response.status, test.status);
        EXPECT_EQ(ReadFile(), test.fileWritten ? content : "old");
        EXPECT_FALSE(std::filesystem::exists(FilePath() + ".part"));
    }
}

// An interrupted run (a crash, a power cut) leaves its .part behind; the next download must not
// stumble over it.
TEST_F(HttpClientTest, PartFileLeftByAnInterruptedDownloadDoesNotStopTheNext) {
    const std::string content(50000, 'n');
    {
        std::ofstream out(FilePath() + ".part", std::ios::binary);
        out << "half of an older download";
    }
    CTestHttpsServer server([&](auto&, auto&) { return CTestReply{200, {}, content}; });
    server.Route();
    CHttpClient client;
    const CHttpResponse response = client.DownloadToFile(FILE_ADDRESS, FilePath());
    EXPECT_EQ(response.outcome, CHttpOutcome::OK);
    EXPECT_EQ(response.reason, "");
    EXPECT_EQ(ReadFile(), content);
    EXPECT_FALSE(std::filesystem::exists(FilePath() + ".part"));
}

struct CBoundCase {
    const char* name;
    CTestHandler handler;
    CHttpOutcome outcome;
    std::vector<std::string> requests;
};

// The most a connection on this machine can hold between the server's writes and the client's
// reads: the largest receive and send buffers the kernel may give a TCP socket (an explicit size
// is doubled), and a megabyte for the TLS and libcurl buffers above them.
std::size_t GetMostAConnectionHolds() {
    const auto last = [](const char* file) {
        std::ifstream in(file);
        std::size_t value = 0, lastValue = 0;
        while (in >> value)
            lastValue = value;
        return lastValue;
    };
    return std::max(last("/proc/sys/net/ipv4/tcp_rmem"), 2 * last("/proc/sys/net/core/rmem_max")) +
           std::max(last("/proc/sys/net/ipv4/tcp_wmem"), 2 * last("/proc/sys/net/core/wmem_max")) +
           (1 << 20);
}

// A server that sends more than the installer's size, with or without saying so, never gets
// more than that size onto the disk; a body of just that size still arrives whole.
TEST_F(HttpClientTest, DownloadStopsAtTheBoundItIsGiven) {
    constexpr std::int64_t BOUND = 100000;
    const std::string whole(BOUND, 'b');
    // More than the connection can hold past the bound: the server can send all of it only to a
    // client that reads on past the bound, however the two threads are scheduled.
    const std::size_t endless = BOUND + GetMostAConnectionHolds();
    const auto endlessReply = [endless](bool announced) {
        CTestReply reply{200, {}, ""};
        reply.fillBytes = endless;
        reply.chunkBytes = 65536;
        reply.announcedBytes = announced ? -1 : -2;
        return reply;
    };
    const std::vector<std::string> both = {"HEAD /files/setup.run", "GET /files/setup.run"};
    const std::vector<CBoundCase> cases = {
        {"length above the bound: not even fetched",
         [&](auto&, auto&) { return endlessReply(true); },
         CHttpOutcome::TRANSPORT,
         {"HEAD /files/setup.run"}},
        {"HEAD refused, the GET's length above the bound",
         [&](const std::string& method, auto&) {
             return method == "HEAD" ? CTestReply{405, {}, ""} : endlessReply(true);
         },
         CHttpOutcome::TRANSPORT, both},
        {"no length, a body without end", [&](auto&, auto&) { return endlessReply(false); },
         CHttpOutcome::TRANSPORT, both},
        {"no length, just the bound",
         [&](auto&, auto&) {
             CTestReply reply{200, {}, whole};
             reply.announcedBytes = -2;
             return reply;
         },
         CHttpOutcome::OK, both},
        {"length of just the bound",
         [&](auto&, auto&) {
             return CTestReply{200, {}, whole};
         },
         CHttpOutcome::OK, both},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        std::filesystem::remove(FilePath());
        CTestHttpsServer server(test.handler);
        server.Route();
        CHttpClient client;
        const CHttpResponse response = client.DownloadToFile(FILE_ADDRESS, FilePath(), BOUND);
        EXPECT_EQ(response.outcome, test.outcome);
        EXPECT_EQ(server.GetRequests(), test.requests);
        const bool arrived = test.outcome == CHttpOutcome::OK;
        EXPECT_EQ(std::filesystem::exists(FilePath()), arrived);
        if (arrived) {
            // Braced: the assertion macro ends in an else of its own.
            EXPECT_EQ(ReadFile(), whole);
        } else {
            // Said as the bound, not as libcurl's "failure writing output".
            EXPECT_NE(response.reason.find("than the 100000"), std::string::npos)
                << response.reason;
        }
        EXPECT_FALSE(std::filesystem::exists(FilePath() + ".part"));
        server.Stop();
        // The client closed the connection near the bound instead of reading to the end.
        EXPECT_LT(server.GetSentBodyBytes(), endless);
    }
}

TEST_F(HttpClientTest, CancelEndsARunningDownload) {
    const std::string content(1 << 20, 's');
    CTestHttpsServer server([&](auto&, auto&) {
        CTestReply reply{200, {}, content};
        reply.chunkBytes = 1024;
        reply.chunkPauseMs = 20;
        return reply;
    });
    server.Route();
    CHttpClient client;
    std::atomic<bool> started{false};
    client.Bind(EVT_HTTP_PROGRESS,
                [&](CObjectBase&, int, std::int64_t, std::int64_t now, std::int64_t, std::int64_t) {
                    if (now > 0)
                        started.store(true);
                    return 0;
                });
    // The wait for progress is bounded: a download that reports none, or ends first, fails the
    // test instead of leaving this thread waiting for ever.
    std::atomic<bool> ended{false};
    std::atomic<bool> cancelledInTransfer{false};
    std::thread canceller([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!started.load() && !ended.load() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        cancelledInTransfer.store(started.load() && !ended.load());
        client.Cancel();
    });
    const CHttpResponse response = client.DownloadToFile(FILE_ADDRESS, FilePath());
    ended.store(true);
    canceller.join();
    EXPECT_TRUE(cancelledInTransfer.load()) << "no progress before the download ended or 30 s";
    EXPECT_EQ(response.outcome, CHttpOutcome::CANCELLED);
    EXPECT_EQ(response.reason, "cancelled");
    EXPECT_FALSE(std::filesystem::exists(FilePath()));
    // A cancelled client stays cancelled: its owner is going away.
    EXPECT_EQ(client.Get(ADDRESS).outcome, CHttpOutcome::CANCELLED);
}

constexpr const char* ENV_FAKE_CURL_REPORT = "PLUMVANE_FAKE_CURL_REPORT";

// The transfers the process below reports: a GET and a bounded download, routed to a server that
// is never reached (the stand-in libcurl answers every transfer that runs with 200). Registered
// only in that process, which names the file the report goes to.
class CFakeCurlReport : public ::testing::Test {
public:
    void TestBody() override;
};

const bool s_fakeCurlReportRegistered = [] {
    if (std::getenv(ENV_FAKE_CURL_REPORT) != nullptr)
        ::testing::RegisterTest("HttpClientFakeCurl", "ReportsOneGetAndOneDownload", nullptr,
                                nullptr, __FILE__, __LINE__,
                                []() -> ::testing::Test* { return new CFakeCurlReport; });
    return true;
}();

void CFakeCurlReport::TestBody() {
    const char* report = std::getenv(ENV_FAKE_CURL_REPORT);
    ptest::SetHttpRoute("update.plumvane.com:443:127.0.0.1:9", "");
    CHttpClient client;
    const CHttpResponse got = client.Get(ADDRESS);
    const std::string file = std::string(report) + ".download";
    const CHttpResponse downloaded = client.DownloadToFile(FILE_ADDRESS, file, 1000);
    std::ofstream(report) << got.status << " " << static_cast<int>(got.outcome) << "\n"
                          << got.reason << "\n"
                          << downloaded.status << " " << static_cast<int>(downloaded.outcome)
                          << "\n"
                          << downloaded.reason << "\n"
                          << std::filesystem::exists(file) << "\n";
    ptest::SetHttpRoute("", "");
}

struct CLibraryCase {
    const char* name;
    // The folder put first on the library path: the stand-in, or one holding no library at all.
    bool bogusLibrary;
    std::vector<std::string> env;
    int getStatus;
    int downloadResult;
    // Held by the reason each kept; an empty one: no reason at all.
    std::string getReason;
    std::string downloadReason;
};

// A libcurl that refuses an option the transfer's safety rests on, one older than the options,
// and one that cannot be opened: each transfer fails as one without a connection, with the
// reason, and never runs without the option. Each runs in a process of its own, since a process
// opens libcurl once.
TEST_F(HttpClientTest, LibcurlThatCannotKeepToHttpsMeansNoTransfer) {
    const auto refuse = [](CURLoption option) {
        return "PLUMVANE_FAKE_CURL_REFUSE=" + std::to_string(static_cast<long>(option));
    };
    const std::filesystem::path bogus = m_folder / "bogus";
    std::filesystem::create_directory(bogus);
    std::ofstream(bogus / "libcurl.so.4") << "not a library";
    // The loader's own words follow, naming the file it tried.
    const std::string unopened = "cannot open libcurl.so.4: " + (bogus / "libcurl.so.4").string();
    const std::string old = "libcurl 7.84.0 is older than 7.85.0";
    const std::vector<CLibraryCase> cases = {
        {"takes every option (the stand-in works)", false, {}, 200, 200, "", ""},
        {"refuses HTTPS only",
         false,
         {refuse(CURLOPT_PROTOCOLS_STR)},
         0,
         0,
         "libcurl refused CURLOPT_PROTOCOLS_STR: An unknown option",
         "libcurl refused CURLOPT_PROTOCOLS_STR: An unknown option"},
        {"refuses HTTPS-only redirects",
         false,
         {refuse(CURLOPT_REDIR_PROTOCOLS_STR)},
         0,
         0,
         "CURLOPT_REDIR_PROTOCOLS_STR",
         "CURLOPT_REDIR_PROTOCOLS_STR"},
        {"refuses the peer check",
         false,
         {refuse(CURLOPT_SSL_VERIFYPEER)},
         0,
         0,
         "CURLOPT_SSL_VERIFYPEER",
         "CURLOPT_SSL_VERIFYPEER"},
        {"refuses the host check",
         false,
         {refuse(CURLOPT_SSL_VERIFYHOST)},
         0,
         0,
         "CURLOPT_SSL_VERIFYHOST",
         "CURLOPT_SSL_VERIFYHOST"},
        {"refuses the connect time-out",
         false,
         {refuse(CURLOPT_CONNECTTIMEOUT)},
         0,
         0,
         "CURLOPT_CONNECTTIMEOUT",
         "CURLOPT_CONNECTTIMEOUT"},
        // The download's HEAD is skipped, not run without its time-out; its GET has a stall
        // limit instead.
        {"refuses the request time-out",
         false,
         {refuse(CURLOPT_TIMEOUT)},
         0,
         200,
         "CURLOPT_TIMEOUT",
         ""},
        {"refuses the download's bound",
         false,
         {refuse(CURLOPT_MAXFILESIZE_LARGE)},
         200,
         0,
         "",
         "CURLOPT_MAXFILESIZE_LARGE"},
        {"refuses the download's stall limit",
         false,
         {refuse(CURLOPT_LOW_SPEED_TIME)},
         200,
         0,
         "",
         "CURLOPT_LOW_SPEED_TIME"},
        {"7.84.0", false, {"PLUMVANE_FAKE_CURL_VERSION=0x075400"}, 0, 0, old, old},
        {"7.85.0", false, {"PLUMVANE_FAKE_CURL_VERSION=0x075500"}, 200, 200, "", ""},
        {"cannot be opened", true, {}, 0, 0, unopened, unopened},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const std::string report = (m_folder / "report.txt").string();
        std::filesystem::remove(report);
        std::filesystem::remove(report + ".download");
        std::vector<std::string> env;
        for (char** entry = environ; *entry != nullptr; ++entry) {
            const std::string text = *entry;
            // This process's screen file is gone once its application stands.
            if (text.rfind("LD_LIBRARY_PATH=", 0) != 0 &&
                text.rfind("PLUMVANE_FAKE_CURL", 0) != 0 && text.rfind("QT_QPA_PLATFORM=", 0) != 0)
                env.push_back(text);
        }
        env.push_back("QT_QPA_PLATFORM=offscreen");
        env.push_back("LD_LIBRARY_PATH=" +
                      (test.bogusLibrary ? bogus.string() : std::string(PLUMVANE_FAKE_CURL_DIR)));
        env.push_back(std::string(ENV_FAKE_CURL_REPORT) + "=" + report);
        env.insert(env.end(), test.env.begin(), test.env.end());
        std::vector<char*> envp;
        for (std::string& entry : env)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
        std::string filter = "--gtest_filter=HttpClientFakeCurl.ReportsOneGetAndOneDownload";
        std::vector<char*> argv = {self.data(), filter.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        pid_t child = 0;
        ASSERT_EQ(posix_spawn(&child, self.c_str(), &actions, nullptr, argv.data(), envp.data()),
                  0);
        posix_spawn_file_actions_destroy(&actions);
        // Bounded: the child makes no connection, so it ends at once or not at all.
        int status = 0;
        for (int i = 0; i < 600 && ::waitpid(child, &status, WNOHANG) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (::waitpid(child, &status, WNOHANG) == 0) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            ADD_FAILURE() << "the process did not end within 30 s";
            continue;
        }
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        std::ifstream in(report);
        std::string getStatus, getError, downloaded, downloadError, fileMade;
        ASSERT_TRUE(std::getline(in, getStatus) && std::getline(in, getError) &&
                    std::getline(in, downloaded) && std::getline(in, downloadError) &&
                    std::getline(in, fileMade));
        // A transfer the library cannot keep safe is refused as such, never tried.
        const auto statusAndOutcome = [](int expected) {
            const CHttpOutcome outcome =
                expected == 200 ? CHttpOutcome::OK : CHttpOutcome::OPTION_REFUSED;
            return std::to_string(expected) + " " + std::to_string(static_cast<int>(outcome));
        };
        EXPECT_EQ(getStatus, statusAndOutcome(test.getStatus));
        EXPECT_EQ(downloaded, statusAndOutcome(test.downloadResult));
        EXPECT_EQ(fileMade, test.downloadResult == 200 ? "1" : "0");
        for (const auto& [kept, expected] :
             {std::pair{getError, test.getReason}, std::pair{downloadError, test.downloadReason}}) {
            if (expected.empty()) {
                // Braced: the assertion macro ends in an else of its own.
                EXPECT_EQ(kept, "");
            } else {
                EXPECT_NE(kept.find(expected), std::string::npos) << kept;
            }
        }
    }
}

} // namespace
