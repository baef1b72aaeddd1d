#pragma once

#include "platform/core/event_slot.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Progress of a transfer, raised on the thread that made the client while the transfer waits:
// total bytes (0 when unknown), bytes received, upload total, bytes sent.
inline constexpr CEventKey<std::int64_t, std::int64_t, std::int64_t, std::int64_t>
    EVT_HTTP_PROGRESS{40};

// The result of one request. A transport failure leaves status 0.
struct CHttpResponse {
    int status = 0;
    std::vector<std::uint8_t> body;
    std::string headers;
    // True when the transfer ended cleanly (every byte announced was received).
    bool completed = false;
    // Why a request failed, for the debug output: libcurl's account, the loader's (dlerror) or
    // the client's own. Empty when the transfer completed and, for a download, the file was put
    // in place (a status other than 200 then says the rest).
    std::string error;
};

// HTTPS only, with the peer's certificate and host name checked against the system's CA store
// and redirects followed only to HTTPS. Every request is bounded in time, so a silent server
// cannot hold the caller forever. A libcurl too old for these options, or one that refuses any
// of them, makes every request fail as one without a connection. Requests block the calling
// thread; run them on a worker.
class CHttpClient : public CEventSender {
public:
    static constexpr long TIME_CONNECT_SECONDS = 10;
    static constexpr long TIME_REQUEST_SECONDS = 30;
    // A download may take long, but not while nothing arrives.
    static constexpr long TIME_STALL_SECONDS = 30;
    static constexpr long COUNT_MAX_REDIRECTS = 5;
    static constexpr std::size_t SIZE_MAX_GET_BODY = 1 << 20;

    CHttpClient();
    ~CHttpClient() override;
    CHttpClient(const CHttpClient&) = delete;
    CHttpClient& operator=(const CHttpClient&) = delete;

    // GET of the address; follows redirects, the final response counts.
    CHttpResponse Get(const std::string& url);
    // HEAD for the length, then a GET whose body goes to the file. The file is replaced only by
    // a complete transfer answered with 200; returns that status, else the final status of a
    // complete transfer, else 0. With maxBytes above 0, a body announced or received longer than
    // that ends the transfer as a broken one, so an endless body never fills the disk.
    int DownloadToFile(const std::string& url, const std::string& path, std::int64_t maxBytes = 0);
    // The response of the last request (for a download: without its body).
    const CHttpResponse& GetLastResponse() const { return m_last; }

    // Ends a running request from any thread; it and every later request of this client fail.
    // The owner calls it before it waits for the thread that uses the client.
    void Cancel();
    bool IsCancelled() const { return m_cancelled.load(); }

protected:
    CEventSource& GetEventSource() const override { return m_events; }

private:
    struct CTransfer;
    static int OnTransferInfo(void* data, std::int64_t dlTotal, std::int64_t dlNow,
                              std::int64_t ulTotal, std::int64_t ulNow);
    void* OpenHandle(const std::string& url, CTransfer& transfer) const;

    mutable CEventSource m_events;
    CHttpResponse m_last;
    std::atomic<bool> m_cancelled{false};
};

// Routes connections for "host:port" to "127.0.0.1:port2" (libcurl's connect-to form
// "host:port:127.0.0.1:port2") and trusts the CA file instead of the system's store: a local
// server standing in for a host. The address, Host header and certificate check stay as they
// are. Empty texts restore the normal route.
void SetHttpRoute(const std::string& connectTo, const std::string& caFile);
