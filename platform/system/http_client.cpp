#include "platform/system/http_client.h"

#include "platform/core/message_loop.h"
#include "platform/hooks/platform_hooks.h"
#include "platform/system/shared_library.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <mutex>

namespace {

struct CHttpRoute {
    std::mutex lock;
    std::string connectTo;
    std::string caFile;
};

CHttpRoute& Route() {
    static CHttpRoute route;
    return route;
}

// libcurl brings some thirty libraries of its own (TLS, Kerberos, LDAP, SSH...) whose loading
// and relocation would weigh on every start, while only the update check transfers anything,
// and that after the start, off the UI thread. So it is opened when the first transfer begins;
// the program does not link it (the build links with --as-needed).
constexpr const char* CURL_LIBRARY_FILE = "libcurl.so.4"; // the ABI libcurl has kept since 7.16

struct CCurlLibrary {
    decltype(&::curl_global_init) globalInit = nullptr;
    decltype(&::curl_easy_init) easyInit = nullptr;
    decltype(&::curl_easy_setopt) setopt = nullptr;
    decltype(&::curl_easy_perform) perform = nullptr;
    decltype(&::curl_easy_getinfo) getinfo = nullptr;
    decltype(&::curl_easy_cleanup) cleanup = nullptr;
    decltype(&::curl_slist_append) slistAppend = nullptr;
    decltype(&::curl_slist_free_all) slistFreeAll = nullptr;
};

// The library, opened and initialised once; null where it cannot be (every transfer then fails
// as one without a connection).
const CCurlLibrary* LoadCurl() {
    static const CCurlLibrary* const loaded = []() -> const CCurlLibrary* {
        // Kept open for the rest of the run, as libcurl's global state asks.
        static CSharedLibrary library(CURL_LIBRARY_FILE);
        if (!library.IsOpen())
            return nullptr;
        static CCurlLibrary curl;
        const bool bound = library.Bind("curl_global_init", curl.globalInit) &&
                           library.Bind("curl_easy_init", curl.easyInit) &&
                           library.Bind("curl_easy_setopt", curl.setopt) &&
                           library.Bind("curl_easy_perform", curl.perform) &&
                           library.Bind("curl_easy_getinfo", curl.getinfo) &&
                           library.Bind("curl_easy_cleanup", curl.cleanup) &&
                           library.Bind("curl_slist_append", curl.slistAppend) &&
                           library.Bind("curl_slist_free_all", curl.slistFreeAll);
        if (!bound || curl.globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
            library.Close();
            return nullptr;
        }
        return &curl;
    }();
    return loaded;
}

size_t CollectHeader(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

} // namespace

struct CHttpClient::CTransfer {
    CHttpClient* client = nullptr;
    CHttpResponse* response = nullptr;
    int fd = -1;
    bool failedWrite = false;
    // Length announced by the HEAD request, used while the GET has not announced its own.
    std::int64_t knownTotal = 0;
    bool reporting = false;
    std::int64_t lastNow = -1;
    int lastPercent = -1;
    std::chrono::steady_clock::time_point lastReport{};
    curl_slist* connectTo = nullptr;
};

CHttpClient::CHttpClient() = default;

CHttpClient::~CHttpClient() = default;

void CHttpClient::Cancel() {
    m_cancelled.store(true);
}

int CHttpClient::OnTransferInfo(void* data, std::int64_t dlTotal, std::int64_t dlNow,
                                std::int64_t ulTotal, std::int64_t ulNow) {
    auto& transfer = *static_cast<CTransfer*>(data);
    CHttpClient& client = *transfer.client;
    if (client.m_cancelled.load())
        return 1;
    if (!transfer.reporting || dlNow <= 0 || dlNow == transfer.lastNow ||
        !client.IsBound(EVT_HTTP_PROGRESS))
        return 0;
    const std::int64_t total = dlTotal > 0 ? dlTotal : transfer.knownTotal;
    // libcurl calls back for every chunk; the UI needs a step per percent or a few a second.
    const int percent = total > 0 ? static_cast<int>(dlNow * 100 / total) : -1;
    const auto now = std::chrono::steady_clock::now();
    const bool last = total > 0 && dlNow >= total;
    if (!last && percent == transfer.lastPercent &&
        now - transfer.lastReport < std::chrono::milliseconds(100))
        return 0;
    transfer.lastNow = dlNow;
    transfer.lastPercent = percent;
    transfer.lastReport = now;
    const bool delivered =
        RunOnUiThread([&] { client.Raise(EVT_HTTP_PROGRESS, total, dlNow, ulTotal, ulNow); });
    // Dropped because the program is ending: the transfer ends with it.
    if (!delivered || client.m_cancelled.load())
        return 1;
    return 0;
}

void* CHttpClient::OpenHandle(const std::string& url, CTransfer& transfer) const {
    {
        // Under the test seams only a server a test routed to is ever reached, never the
        // real network (a room test that lets the update timer fire must stay offline).
        auto& route = Route();
        std::lock_guard guard(route.lock);
        if (GetPlatformHooks().offline && route.connectTo.empty())
            return nullptr;
    }
    const CCurlLibrary* library = LoadCurl();
    if (library == nullptr)
        return nullptr;
    CURL* curl = library->easyInit();
    if (!curl)
        return nullptr;
    library->setopt(curl, CURLOPT_URL, url.c_str());
    library->setopt(curl, CURLOPT_NOSIGNAL, 1L);
    library->setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    library->setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    library->setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    library->setopt(curl, CURLOPT_MAXREDIRS, COUNT_MAX_REDIRECTS);
    library->setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    library->setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    library->setopt(curl, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    library->setopt(curl, CURLOPT_CONNECTTIMEOUT, TIME_CONNECT_SECONDS);
    library->setopt(curl, CURLOPT_HEADERFUNCTION, &CollectHeader);
    library->setopt(curl, CURLOPT_HEADERDATA, &transfer.response->headers);
    library->setopt(curl, CURLOPT_NOPROGRESS, 0L);
    library->setopt(curl, CURLOPT_XFERINFOFUNCTION, &CHttpClient::OnTransferInfo);
    library->setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    {
        auto& route = Route();
        std::lock_guard guard(route.lock);
        if (!route.connectTo.empty()) {
            transfer.connectTo = library->slistAppend(nullptr, route.connectTo.c_str());
            library->setopt(curl, CURLOPT_CONNECT_TO, transfer.connectTo);
            library->setopt(curl, CURLOPT_NOPROXY, "*");
        }
        if (!route.caFile.empty())
            library->setopt(curl, CURLOPT_CAINFO, route.caFile.c_str());
    }
    return curl;
}

namespace {

// Only handles OpenHandle made, so the library is loaded.
void CloseHandle(CURL* curl, curl_slist*& connectTo) {
    const CCurlLibrary& library = *LoadCurl();
    if (curl)
        library.cleanup(curl);
    library.slistFreeAll(connectTo);
    connectTo = nullptr;
}

size_t CollectBody(char* data, size_t size, size_t count, void* user) {
    auto& body = *static_cast<std::vector<std::uint8_t>*>(user);
    const size_t bytes = size * count;
    // Returning less than offered ends the transfer with an error.
    if (body.size() + bytes > CHttpClient::SIZE_MAX_GET_BODY)
        return 0;
    body.insert(body.end(), data, data + bytes);
    return bytes;
}

// The file a download writes, and the most it may take (0: no bound).
struct CFileSink {
    int fd = -1;
    std::int64_t written = 0;
    std::int64_t maxBytes = 0;
};

size_t WriteToFile(char* data, size_t size, size_t count, void* user) {
    auto& sink = *static_cast<CFileSink*>(user);
    const size_t bytes = size * count;
    // A body without a length (or longer than it said) is cut here, before the disk fills.
    if (sink.maxBytes > 0 && sink.written + static_cast<std::int64_t>(bytes) > sink.maxBytes)
        return 0;
    size_t written = 0;
    while (written < bytes) {
        const ssize_t n = ::write(sink.fd, data + written, bytes - written);
        if (n <= 0)
            return 0;
        written += static_cast<size_t>(n);
    }
    sink.written += static_cast<std::int64_t>(bytes);
    return bytes;
}

} // namespace

CHttpResponse CHttpClient::Get(const std::string& url) {
    m_last = CHttpResponse{};
    CTransfer transfer;
    transfer.client = this;
    transfer.response = &m_last;
    if (m_cancelled.load())
        return m_last;
    CURL* curl = static_cast<CURL*>(OpenHandle(url, transfer));
    if (!curl)
        return m_last;
    const CCurlLibrary* library = LoadCurl();
    library->setopt(curl, CURLOPT_HTTPGET, 1L);
    library->setopt(curl, CURLOPT_TIMEOUT, TIME_REQUEST_SECONDS);
    transfer.reporting = true;
    library->setopt(curl, CURLOPT_WRITEFUNCTION, &CollectBody);
    library->setopt(curl, CURLOPT_WRITEDATA, &m_last.body);
    const CURLcode code = library->perform(curl);
    long status = 0;
    if (code == CURLE_OK) {
        library->getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        m_last.status = static_cast<int>(status);
        m_last.completed = true;
    } else {
        // A broken transfer has no trustworthy answer.
        m_last.body.clear();
    }
    CloseHandle(curl, transfer.connectTo);
    return m_last;
}

int CHttpClient::DownloadToFile(const std::string& url, const std::string& path,
                                std::int64_t maxBytes) {
    m_last = CHttpResponse{};
    if (m_cancelled.load() || path.empty())
        return 0;
    CTransfer transfer;
    transfer.client = this;
    transfer.response = &m_last;
    CFileSink sink;
    sink.maxBytes = maxBytes > 0 ? maxBytes : 0;

    // The length first, so progress has a total even when the GET does not announce one.
    if (CURL* head = static_cast<CURL*>(OpenHandle(url, transfer))) {
        const CCurlLibrary* library = LoadCurl();
        library->setopt(head, CURLOPT_NOBODY, 1L);
        library->setopt(head, CURLOPT_TIMEOUT, TIME_REQUEST_SECONDS);
        if (library->perform(head) == CURLE_OK) {
            long status = 0;
            curl_off_t length = -1;
            library->getinfo(head, CURLINFO_RESPONSE_CODE, &status);
            library->getinfo(head, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
            if (status == 200 && length > 0)
                transfer.knownTotal = length;
        }
        CloseHandle(head, transfer.connectTo);
    }
    // Announced longer than allowed: not even started.
    if (m_cancelled.load() || (sink.maxBytes > 0 && transfer.knownTotal > sink.maxBytes))
        return 0;
    m_last.headers.clear();

    // Written beside the target under a name of its own and moved over it only when whole, so
    // a broken transfer never leaves a half file where the installer is expected.
    const std::string partPath = path + ".part";
    ::unlink(partPath.c_str());
    int fd = ::open(partPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return 0;
    sink.fd = fd;
    CURL* curl = static_cast<CURL*>(OpenHandle(url, transfer));
    if (!curl) {
        ::close(fd);
        ::unlink(partPath.c_str());
        return 0;
    }
    const CCurlLibrary* library = LoadCurl();
    // The GET's own Content-Length above the bound ends it before any body arrives.
    if (sink.maxBytes > 0)
        library->setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(sink.maxBytes));
    library->setopt(curl, CURLOPT_HTTPGET, 1L);
    library->setopt(curl, CURLOPT_FAILONERROR, 1L);
    transfer.reporting = true;
    library->setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    library->setopt(curl, CURLOPT_LOW_SPEED_TIME, TIME_STALL_SECONDS);
    library->setopt(curl, CURLOPT_WRITEFUNCTION, &WriteToFile);
    library->setopt(curl, CURLOPT_WRITEDATA, &sink);
    const CURLcode code = library->perform(curl);
    long status = 0;
    library->getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    CloseHandle(curl, transfer.connectTo);
    const bool flushed = ::fsync(fd) == 0;
    ::close(fd);

    m_last.status = static_cast<int>(status);
    m_last.completed = code == CURLE_OK;
    if (m_last.completed && flushed && status == 200 &&
        ::rename(partPath.c_str(), path.c_str()) == 0)
        return 200;
    ::unlink(partPath.c_str());
    if (m_last.completed || code == CURLE_HTTP_RETURNED_ERROR)
        return status == 200 ? 0 : static_cast<int>(status);
    return 0;
}

void SetHttpRoute(const std::string& connectTo, const std::string& caFile) {
    auto& route = Route();
    std::lock_guard guard(route.lock);
    route.connectTo = connectTo;
    route.caFile = caFile;
}
