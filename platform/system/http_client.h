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

// How a request ended.
enum class CHttpOutcome {
    // A whole transfer answered with 200 (a download: the file is in place).
    OK,
    // A whole transfer answered with another status.
    HTTP_STATUS,
    // No whole answer: the connection, the certificate, a protocol other than HTTPS, the bound
    // of a download, the disk.
    TRANSPORT,
    // libcurl cannot keep the transfer safe (it cannot be opened, is too old, or refused an
    // option): no connection was made.
    OPTION_REFUSED,
    // Cancel ended it, or it was asked of a cancelled client.
    CANCELLED,
};

// The result of one request. Only a whole transfer has a status; a broken one keeps no body.
struct CHttpResponse {
    CHttpOutcome outcome = CHttpOutcome::TRANSPORT;
    int status = 0;
    std::vector<std::uint8_t> body;
    std::string headers;
    // Why it is not OK, for the debug output: libcurl's account, the loader's (dlerror), the
    // client's own, or the status. Empty when OK.
    std::string reason;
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
    // HEAD for the length, then a GET whose body goes to the file (the response holds no body).
    // The file is replaced only by a whole transfer answered with 200. With maxBytes above 0, a
    // body announced or received longer than that ends the transfer as a broken one, so an
    // endless body never fills the disk.
    CHttpResponse DownloadToFile(const std::string& url, const std::string& path,
                                 std::int64_t maxBytes = 0);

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
    std::atomic<bool> m_cancelled{false};
};
