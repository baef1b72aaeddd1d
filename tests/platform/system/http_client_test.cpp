#include "http_test_server.h"
#include "platform/hooks/platform_hooks.h"
#include "platform/system/http_client.h"
#include "platform/testing/platform_test.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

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
    bool trustCa;
    int status;
    std::string body;
};

TEST_F(HttpClientTest, GetJudgesStatusRedirectsAndCertificates) {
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
    const std::vector<CGetCase> cases = {
        {"200",
         [](auto&, auto&) {
             return CTestReply{200, {}, "{\"a\":1}"};
         },
         true, 200, "{\"a\":1}"},
        {"404",
         [](auto&, auto&) {
             return CTestReply{404, {}, "gone"};
         },
         true, 404, "gone"},
        {"redirect within https", moved, true, 200, "moved"},
        // Never followed to plain HTTP: the transfer fails without a status.
        {"redirect to http", toPlainHttp, true, 0, ""},
        // The certificate is not signed by a trusted CA.
        {"untrusted certificate",
         [](auto&, auto&) {
             return CTestReply{200, {}, "x"};
         },
         false, 0, ""},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        CTestHttpsServer server(test.handler);
        server.Route(test.trustCa);
        CHttpClient client;
        const CHttpResponse response = client.Get(ADDRESS);
        EXPECT_EQ(response.status, test.status);
        EXPECT_EQ(BodyText(response), test.body);
        EXPECT_EQ(response.status, client.GetLastResponse().status);
    }
}

TEST_F(HttpClientTest, GetOfAnHttpAddressIsRefused) {
    CTestHttpsServer server([](auto&, auto&) { return CTestReply{200, {}, "x"}; });
    server.Route();
    CHttpClient client;
    EXPECT_EQ(client.Get("http://update.plumvane.com/update/plumvane/index.json").status, 0);
    EXPECT_TRUE(server.GetRequests().empty());
}

TEST_F(HttpClientTest, TestsNeverReachTheRealNetwork) {
    CTestHttpsServer server([](auto&, auto&) { return CTestReply{200, {}, "x"}; });
    ptest::SetHttpRoute("", "");
    CHttpClient client;
    EXPECT_EQ(client.Get(ADDRESS).status, 0);
    EXPECT_EQ(client.DownloadToFile(FILE_ADDRESS, FilePath()), 0);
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

    EXPECT_EQ(client.DownloadToFile(FILE_ADDRESS, FilePath()), 200);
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
    int result;
    bool fileWritten;
};

TEST_F(HttpClientTest, DownloadSucceedsOnlyForAWholeTransferWith200) {
    const std::string content(100000, 'z');
    const std::vector<CDownloadCase> cases = {
        {"404",
         [](auto&, auto&) {
             return CTestReply{404, {}, "missing"};
         },
         404, false},
        {"HEAD refused, GET answered",
         [&](const std::string& method, auto&) {
             return method == "HEAD" ? CTestReply{405, {}, ""} : CTestReply{200, {}, content};
         },
         200, true},
        {"truncated after the header",
         [&](auto&, auto&) {
             CTestReply reply{200, {}, content};
             reply.sendBytes = content.size() / 2;
             return reply;
         },
         0, false},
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
        EXPECT_EQ(client.DownloadToFile(FILE_ADDRESS, FilePath()), test.result);
        EXPECT_EQ(ReadFile(), test.fileWritten ? content : "old");
        EXPECT_FALSE(std::filesystem::exists(FilePath() + ".part"));
    }
}

struct CBoundCase {
    const char* name;
    CTestHandler handler;
    int result;
    std::vector<std::string> requests;
};

// A server that sends more than the installer's size, with or without saying so, never gets
// more than that size onto the disk; a body of just that size still arrives whole.
TEST_F(HttpClientTest, DownloadStopsAtTheBoundItIsGiven) {
    constexpr std::int64_t BOUND = 100000;
    const std::string whole(BOUND, 'b');
    const std::string endless(8 << 20, 'e');
    const std::vector<std::string> both = {"HEAD /files/setup.run", "GET /files/setup.run"};
    const std::vector<CBoundCase> cases = {
        {"length above the bound: not even fetched",
         [&](auto&, auto&) {
             return CTestReply{200, {}, endless};
         },
         0,
         {"HEAD /files/setup.run"}},
        {"HEAD refused, the GET's length above the bound",
         [&](const std::string& method, auto&) {
             return method == "HEAD" ? CTestReply{405, {}, ""} : CTestReply{200, {}, endless};
         },
         0, both},
        {"no length, a body without end",
         [&](auto&, auto&) {
             CTestReply reply{200, {}, endless};
             reply.announcedBytes = -2;
             reply.chunkBytes = 65536;
             return reply;
         },
         0, both},
        {"no length, just the bound",
         [&](auto&, auto&) {
             CTestReply reply{200, {}, whole};
             reply.announcedBytes = -2;
             return reply;
         },
         200, both},
        {"length of just the bound",
         [&](auto&, auto&) {
             return CTestReply{200, {}, whole};
         },
         200, both},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        std::filesystem::remove(FilePath());
        CTestHttpsServer server(test.handler);
        server.Route();
        CHttpClient client;
        EXPECT_EQ(client.DownloadToFile(FILE_ADDRESS, FilePath(), BOUND), test.result);
        EXPECT_EQ(server.GetRequests(), test.requests);
        EXPECT_EQ(std::filesystem::exists(FilePath()), test.result == 200);
        if (test.result == 200) {
            // Braced: the assertion macro ends in an else of its own.
            EXPECT_EQ(ReadFile(), whole);
        }
        EXPECT_FALSE(std::filesystem::exists(FilePath() + ".part"));
        server.Stop();
        // The transfer ended near the bound, not at the end of what the server had to send.
        EXPECT_LT(server.GetSentBodyBytes(), endless.size() / 2);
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
    EXPECT_EQ(client.DownloadToFile(FILE_ADDRESS, FilePath()), 0);
    ended.store(true);
    canceller.join();
    EXPECT_TRUE(cancelledInTransfer.load()) << "no progress before the download ended or 30 s";
    EXPECT_FALSE(std::filesystem::exists(FilePath()));
    // A cancelled client stays cancelled: its owner is going away.
    EXPECT_EQ(client.Get(ADDRESS).status, 0);
}

} // namespace
