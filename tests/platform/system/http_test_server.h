#pragma once

// A small HTTPS server for tests, on 127.0.0.1 and a thread of its own. It answers with the
// tests' fixed certificate, issued by their own CA (tests/support/keys/), so the client's real
// certificate and host-name checks run against it. Connections close after each answer.

#include "platform/system/http_client.h"
#include "platform/testing/platform_test.h"
#include "tests/support/test_keys.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

struct CTestReply {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // Bytes of the body actually sent before the connection closes (npos: all of it). The
    // Content-Length still announces the whole body.
    std::size_t sendBytes = std::string::npos;
    // Sent in pieces of chunkBytes with a pause after each (0: in one go).
    std::size_t chunkBytes = 0;
    // With fillBytes above 0 the body is that many 'f' bytes, made as they are sent, in place of
    // body: one larger than the connection's buffers need not be held in memory.
    std::size_t fillBytes = 0;
    int chunkPauseMs = 0;
    // The Content-Length header: the body's size (-1), none at all (-2, the closing connection
    // ends the body), or the number given.
    long long announcedBytes = -1;
};

using CTestHandler = std::function<CTestReply(const std::string& method, const std::string& path)>;

class CTestHttpsServer {
public:
    explicit CTestHttpsServer(CTestHandler handler, std::string host = "update.plumvane.com")
        : m_handler(std::move(handler)), m_host(std::move(host)) {
        std::signal(SIGPIPE, SIG_IGN);
        UseCertificate();
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int on = 1;
        ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_listen, 16);
        socklen_t length = sizeof address;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { Serve(); });
    }

    ~CTestHttpsServer() {
        Stop();
        ptest::SetHttpRoute("", "");
        SSL_CTX_free(m_context);
    }

    CTestHttpsServer(const CTestHttpsServer&) = delete;
    CTestHttpsServer& operator=(const CTestHttpsServer&) = delete;

    // Points the HTTP client's connections for the host at this server, trusting its CA.
    void Route(bool trustCa = true) const {
        ptest::SetHttpRoute(m_host + ":443:127.0.0.1:" + std::to_string(m_port),
                            trustCa ? m_caFile : std::string());
    }

    void Stop() {
        m_stop.store(true);
        if (m_thread.joinable())
            m_thread.join();
        if (m_listen >= 0) {
            ::close(m_listen);
            m_listen = -1;
        }
    }

    // "METHOD path" of every request so far.
    std::vector<std::string> GetRequests() const {
        std::lock_guard guard(m_lock);
        return m_requests;
    }
    // Body bytes handed to the connections so far, over every request.
    std::size_t GetSentBodyBytes() const { return m_sentBodyBytes.load(); }
    int GetPort() const { return m_port; }
    const std::string& GetCaFile() const { return m_caFile; }

private:
    // The server's certificate names update.plumvane.com and localhost only: a server for
    // another host fails the client's host-name check until the certificate names it too.
    void UseCertificate() {
        m_caFile = testkeys::GetKeyPath(testkeys::CA_CERTIFICATE);
        m_context = SSL_CTX_new(TLS_server_method());
        const std::string certificate = testkeys::GetKeyPath(testkeys::SERVER_CERTIFICATE);
        const std::string key = testkeys::GetKeyPath(testkeys::SERVER_KEY);
        if (SSL_CTX_use_certificate_file(m_context, certificate.c_str(), SSL_FILETYPE_PEM) != 1 ||
            SSL_CTX_use_PrivateKey_file(m_context, key.c_str(), SSL_FILETYPE_PEM) != 1)
            ADD_FAILURE() << "the test server cannot use " << certificate << " and " << key;
    }

    bool Send(SSL* ssl, const char* data, std::size_t size) {
        std::size_t sent = 0;
        while (sent < size) {
            const int n = SSL_write(ssl, data + sent, static_cast<int>(size - sent));
            if (n <= 0)
                return false;
            sent += static_cast<std::size_t>(n);
        }
        return true;
    }

    void Answer(int fd) {
        SSL* ssl = SSL_new(m_context);
        SSL_set_fd(ssl, fd);
        if (SSL_accept(ssl) == 1) {
            std::string request;
            char buffer[4096];
            while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
                const int n = SSL_read(ssl, buffer, sizeof buffer);
                if (n <= 0)
                    break;
                request.append(buffer, static_cast<std::size_t>(n));
            }
            const std::size_t space1 = request.find(' ');
            const std::size_t space2 = request.find(' ', space1 + 1);
            if (space1 != std::string::npos && space2 != std::string::npos) {
                const std::string method = request.substr(0, space1);
                const std::string path = request.substr(space1 + 1, space2 - space1 - 1);
                {
                    std::lock_guard guard(m_lock);
                    m_requests.push_back(method + " " + path);
                }
                Reply(ssl, method, m_handler(method, path));
            }
            SSL_shutdown(ssl);
        }
        SSL_free(ssl);
        ::close(fd);
    }

    void Reply(SSL* ssl, const std::string& method, const CTestReply& reply) {
        const std::size_t size = reply.fillBytes > 0 ? reply.fillBytes : reply.body.size();
        std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " X\r\n";
        if (reply.announcedBytes != -2) {
            const long long announced =
                reply.announcedBytes == -1 ? static_cast<long long>(size) : reply.announcedBytes;
            head += "Content-Length: " + std::to_string(announced) + "\r\n";
        }
        head += "Connection: close\r\n";
        for (const auto& [key, value] : reply.headers)
            head += key + ": " + value + "\r\n";
        head += "\r\n";
        if (!Send(ssl, head.data(), head.size()) || method == "HEAD")
            return;
        const std::size_t total = std::min(reply.sendBytes, size);
        const std::size_t chunk = reply.chunkBytes == 0 ? total : reply.chunkBytes;
        const std::string fill = reply.fillBytes > 0 ? std::string(chunk, 'f') : std::string();
        for (std::size_t at = 0; at < total && !m_stop.load(); at += chunk) {
            const std::size_t piece = std::min(chunk, total - at);
            const char* data = reply.fillBytes > 0 ? fill.data() : reply.body.data() + at;
            if (!Send(ssl, data, piece))
                return;
            m_sentBodyBytes.fetch_add(piece);
            if (reply.chunkPauseMs > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(reply.chunkPauseMs));
        }
    }

    void Serve() {
        while (!m_stop.load()) {
            pollfd waiting{m_listen, POLLIN, 0};
            if (::poll(&waiting, 1, 50) <= 0)
                continue;
            const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0)
                Answer(fd);
        }
    }

    CTestHandler m_handler;
    std::string m_host;
    std::string m_caFile;
    SSL_CTX* m_context = nullptr;
    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<std::size_t> m_sentBodyBytes{0};
    mutable std::mutex m_lock;
    std::vector<std::string> m_requests;
    std::thread m_thread;
};
