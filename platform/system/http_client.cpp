#include "platform/system/http_client.h"

#include "platform/core/message_loop.h"
#include "platform/hooks/platform_hooks.h"
#include "platform/system/shared_library.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace {

// libcurl brings some thirty libraries of its own (TLS, Kerberos, LDAP, SSH...) whose loading
// and relocation would weigh on every start, while only the update check transfers anything,
// and that after the start, off the UI thread. So it is opened when the first transfer begins;
// the program does not link it (the build links with --as-needed).
// The soname is libcurl's since 7.16, but the options that keep every transfer to HTTPS
// (CURLOPT_PROTOCOLS_STR, CURLOPT_REDIR_PROTOCOLS_STR) came only with 7.85: an older library
// under this name is refused, not used with every protocol allowed.
constexpr const char* CURL_LIBRARY_FILE = "libcurl.so.4";
constexpr unsigned CURL_VERSION_MIN = 0x075500;
constexpr const char* CURL_VERSION_MIN_TEXT = "7.85.0";

struct CCurlLibrary {
    decltype(&::curl_version_info) versionInfo = nullptr;
    decltype(&::curl_global_init) globalInit = nullptr;
    decltype(&::curl_easy_init) easyInit = nullptr;
    decltype(&::curl_easy_setopt) setopt = nullptr;
    decltype(&::curl_easy_perform) perform = nullptr;
    decltype(&::curl_easy_getinfo) getinfo = nullptr;
    decltype(&::curl_easy_cleanup) cleanup = nullptr;
    decltype(&::curl_easy_strerror) strerror = nullptr;
    decltype(&::curl_slist_append) slistAppend = nullptr;
    decltype(&::curl_slist_free_all) slistFreeAll = nullptr;
};

struct CCurlLoad {
    // Null where the library cannot be used (every transfer then fails as one without a
    // connection), and then why.
    const CCurlLibrary* library = nullptr;
    std::string reason;
};

// The library, opened, checked and initialised once.
const CCurlLoad& LoadCurl() {
    static const CCurlLoad loaded = [] {
        CCurlLoad load;
        // Kept open for the rest of the run, as libcurl's global state asks.
        static CSharedLibrary library(CURL_LIBRARY_FILE);
        if (!library.IsOpen()) {
            load.reason =
                "cannot open " + std::string(CURL_LIBRARY_FILE) + ": " + library.GetError();
            return load;
        }
        static CCurlLibrary curl;
        const bool bound = library.Bind("curl_version_info", curl.versionInfo) &&
                           library.Bind("curl_global_init", curl.globalInit) &&
                           library.Bind("curl_easy_init", curl.easyInit) &&
                           library.Bind("curl_easy_setopt", curl.setopt) &&
                           library.Bind("curl_easy_perform", curl.perform) &&
                           library.Bind("curl_easy_getinfo", curl.getinfo) &&
                           library.Bind("curl_easy_cleanup", curl.cleanup) &&
                           library.Bind("curl_easy_strerror", curl.strerror) &&
                           library.Bind("curl_slist_append", curl.slistAppend) &&
                           library.Bind("curl_slist_free_all", curl.slistFreeAll);
        if (!bound) {
            load.reason =
                std::string(CURL_LIBRARY_FILE) + " lacks a function: " + library.GetError();
            library.Close();
            return load;
        }
        const curl_version_info_data* version = curl.versionInfo(CURLVERSION_NOW);
        if (version == nullptr || version->version_num < CURL_VERSION_MIN) {
            load.reason =
                "libcurl " + std::string(version && version->version ? version->version : "?") +
                " is older than " + CURL_VERSION_MIN_TEXT + ", which the HTTPS-only options need";
            library.Close();
            return load;
        }
        const CURLcode initialised = curl.globalInit(CURL_GLOBAL_DEFAULT);
        if (initialised != CURLE_OK) {
            load.reason = std::string("libcurl cannot start: ") + curl.strerror(initialised);
            library.Close();
            return load;
        }
        load.library = &curl;
        return load;
    }();
    return loaded;
}

// Sets options in order until libcurl refuses one: the safety of a transfer rests on each of
// them, so a refused one means no transfer, never one without it.
class COptionSetter {
public:
    COptionSetter(const CCurlLibrary& library, CURL* curl) : m_library(library), m_curl(curl) {}

    template <typename TValue>
    COptionSetter& Set(CURLoption option, const char* name, TValue value) {
        if (!m_refusal.empty())
            return *this;
        const CURLcode code = m_library.setopt(m_curl, option, value);
        if (code != CURLE_OK)
            m_refusal = "libcurl refused " + std::string(name) + ": " + m_library.strerror(code);
        return *this;
    }
    // Empty while every option was taken.
    const std::string& GetRefusal() const { return m_refusal; }

private:
    const CCurlLibrary& m_library;
    CURL* m_curl;
    std::string m_refusal;
};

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
    // libcurl's own account of a failure, more precise than its code's text.
    char errorText[CURL_ERROR_SIZE] = {};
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
    CHttpResponse& response = *transfer.response;
    response.outcome = CHttpOutcome::OPTION_REFUSED;
    const CCurlLoad& load = LoadCurl();
    if (load.library == nullptr) {
        response.reason = load.reason;
        return nullptr;
    }
    const CCurlLibrary& library = *load.library;
    CURL* curl = library.easyInit();
    if (!curl) {
        response.reason = "libcurl cannot make a transfer";
        return nullptr;
    }
    transfer.errorText[0] = '\0';
    COptionSetter options(library, curl);
    options.Set(CURLOPT_ERRORBUFFER, "CURLOPT_ERRORBUFFER", transfer.errorText)
        .Set(CURLOPT_URL, "CURLOPT_URL", url.c_str())
        .Set(CURLOPT_NOSIGNAL, "CURLOPT_NOSIGNAL", 1L)
        .Set(CURLOPT_PROTOCOLS_STR, "CURLOPT_PROTOCOLS_STR", "https")
        .Set(CURLOPT_REDIR_PROTOCOLS_STR, "CURLOPT_REDIR_PROTOCOLS_STR", "https")
        .Set(CURLOPT_FOLLOWLOCATION, "CURLOPT_FOLLOWLOCATION", 1L)
        .Set(CURLOPT_MAXREDIRS, "CURLOPT_MAXREDIRS", COUNT_MAX_REDIRECTS)
        .Set(CURLOPT_SSL_VERIFYPEER, "CURLOPT_SSL_VERIFYPEER", 1L)
        .Set(CURLOPT_SSL_VERIFYHOST, "CURLOPT_SSL_VERIFYHOST", 2L)
        .Set(CURLOPT_SSLVERSION, "CURLOPT_SSLVERSION", static_cast<long>(CURL_SSLVERSION_TLSv1_2))
        .Set(CURLOPT_CONNECTTIMEOUT, "CURLOPT_CONNECTTIMEOUT", TIME_CONNECT_SECONDS)
        .Set(CURLOPT_HEADERFUNCTION, "CURLOPT_HEADERFUNCTION", &CollectHeader)
        .Set(CURLOPT_HEADERDATA, "CURLOPT_HEADERDATA", &transfer.response->headers)
        .Set(CURLOPT_NOPROGRESS, "CURLOPT_NOPROGRESS", 0L)
        .Set(CURLOPT_XFERINFOFUNCTION, "CURLOPT_XFERINFOFUNCTION", &CHttpClient::OnTransferInfo)
        .Set(CURLOPT_XFERINFODATA, "CURLOPT_XFERINFODATA", &transfer);
    std::string connectTo, caFile;
    if (const auto& route = GetPlatformHooks().httpRoute)
        route(connectTo, caFile);
    if (!connectTo.empty()) {
        transfer.connectTo = library.slistAppend(nullptr, connectTo.c_str());
        options.Set(CURLOPT_CONNECT_TO, "CURLOPT_CONNECT_TO", transfer.connectTo)
            .Set(CURLOPT_NOPROXY, "CURLOPT_NOPROXY", "*");
    }
    if (!caFile.empty())
        options.Set(CURLOPT_CAINFO, "CURLOPT_CAINFO", caFile.c_str());
    if (!options.GetRefusal().empty()) {
        response.reason = options.GetRefusal();
        library.cleanup(curl);
        library.slistFreeAll(transfer.connectTo);
        transfer.connectTo = nullptr;
        return nullptr;
    }
    response.outcome = CHttpOutcome::TRANSPORT;
    return curl;
}

namespace {

// Only handles OpenHandle made, so the library is loaded.
void CloseHandle(CURL* curl, curl_slist*& connectTo) {
    const CCurlLibrary& library = *LoadCurl().library;
    if (curl)
        library.cleanup(curl);
    library.slistFreeAll(connectTo);
    connectTo = nullptr;
}

// Why a transfer failed: libcurl's own account where it gave one, else its code's text.
std::string DescribeFailure(CURLcode code, const char* errorText) {
    if (errorText[0] != '\0')
        return errorText;
    return LoadCurl().library->strerror(code);
}

std::string DescribeErrno(const std::string& what) {
    return what + ": " + std::strerror(errno);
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
    bool overBound = false;
};

size_t WriteToFile(char* data, size_t size, size_t count, void* user) {
    auto& sink = *static_cast<CFileSink*>(user);
    const size_t bytes = size * count;
    // A body without a length (or longer than it said) is cut here, before the disk fills.
    if (sink.maxBytes > 0 && sink.written + static_cast<std::int64_t>(bytes) > sink.maxBytes) {
        sink.overBound = true;
        return 0;
    }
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

namespace {

// The outcome of a transfer that came back whole with the status.
void SetStatus(CHttpResponse& response, long status) {
    response.status = static_cast<int>(status);
    response.outcome = status == 200 ? CHttpOutcome::OK : CHttpOutcome::HTTP_STATUS;
    response.reason = status == 200 ? std::string() : "status " + std::to_string(status);
}

CHttpResponse Cancelled() {
    CHttpResponse response;
    response.outcome = CHttpOutcome::CANCELLED;
    response.reason = "cancelled";
    return response;
}

} // namespace

CHttpResponse CHttpClient::Get(const std::string& url) {
    if (m_cancelled.load())
        return Cancelled();
    CHttpResponse response;
    CTransfer transfer;
    transfer.client = this;
    transfer.response = &response;
    CURL* curl = static_cast<CURL*>(OpenHandle(url, transfer));
    if (!curl)
        return response;
    const CCurlLibrary& library = *LoadCurl().library;
    COptionSetter options(library, curl);
    options.Set(CURLOPT_HTTPGET, "CURLOPT_HTTPGET", 1L)
        .Set(CURLOPT_TIMEOUT, "CURLOPT_TIMEOUT", TIME_REQUEST_SECONDS)
        .Set(CURLOPT_WRITEFUNCTION, "CURLOPT_WRITEFUNCTION", &CollectBody)
        .Set(CURLOPT_WRITEDATA, "CURLOPT_WRITEDATA", &response.body);
    if (!options.GetRefusal().empty()) {
        response.outcome = CHttpOutcome::OPTION_REFUSED;
        response.reason = options.GetRefusal();
        CloseHandle(curl, transfer.connectTo);
        return response;
    }
    transfer.reporting = true;
    const CURLcode code = library.perform(curl);
    if (code == CURLE_OK) {
        long status = 0;
        library.getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        SetStatus(response, status);
    } else if (m_cancelled.load()) {
        response = Cancelled();
    } else {
        // A broken transfer has no trustworthy answer.
        response.body.clear();
        response.reason = DescribeFailure(code, transfer.errorText);
    }
    CloseHandle(curl, transfer.connectTo);
    return response;
}

CHttpResponse CHttpClient::DownloadToFile(const std::string& url, const std::string& path,
                                          std::int64_t maxBytes) {
    if (m_cancelled.load())
        return Cancelled();
    CHttpResponse response;
    if (path.empty()) {
        response.reason = "no file to download to";
        return response;
    }
    CTransfer transfer;
    transfer.client = this;
    transfer.response = &response;
    CFileSink sink;
    sink.maxBytes = maxBytes > 0 ? maxBytes : 0;

    // The length first, so progress has a total even when the GET does not announce one.
    if (CURL* head = static_cast<CURL*>(OpenHandle(url, transfer))) {
        const CCurlLibrary& library = *LoadCurl().library;
        COptionSetter options(library, head);
        options.Set(CURLOPT_NOBODY, "CURLOPT_NOBODY", 1L)
            .Set(CURLOPT_TIMEOUT, "CURLOPT_TIMEOUT", TIME_REQUEST_SECONDS);
        if (options.GetRefusal().empty() && library.perform(head) == CURLE_OK) {
            long status = 0;
            curl_off_t length = -1;
            library.getinfo(head, CURLINFO_RESPONSE_CODE, &status);
            library.getinfo(head, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
            if (status == 200 && length > 0)
                transfer.knownTotal = length;
        }
        CloseHandle(head, transfer.connectTo);
    }
    if (m_cancelled.load())
        return Cancelled();
    response = CHttpResponse{};
    // Announced longer than allowed: not even started.
    if (sink.maxBytes > 0 && transfer.knownTotal > sink.maxBytes) {
        response.reason = "announced " + std::to_string(transfer.knownTotal) +
                          " bytes, more than the " + std::to_string(sink.maxBytes) + " expected";
        return response;
    }

    // Written beside the target under a name of its own and moved over it only when whole, so
    // a broken transfer never leaves a half file where the installer is expected. One left by
    // an interrupted run goes first: the exclusive create below would fail on it for ever.
    const std::string partPath = path + ".part";
    ::unlink(partPath.c_str());
    int fd = ::open(partPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        response.reason = DescribeErrno("cannot create " + partPath);
        return response;
    }
    sink.fd = fd;
    CURL* curl = static_cast<CURL*>(OpenHandle(url, transfer));
    if (!curl) {
        ::close(fd);
        ::unlink(partPath.c_str());
        return response;
    }
    const CCurlLibrary& library = *LoadCurl().library;
    COptionSetter options(library, curl);
    // The GET's own Content-Length above the bound ends it before any body arrives.
    if (sink.maxBytes > 0)
        options.Set(CURLOPT_MAXFILESIZE_LARGE, "CURLOPT_MAXFILESIZE_LARGE",
                    static_cast<curl_off_t>(sink.maxBytes));
    options.Set(CURLOPT_HTTPGET, "CURLOPT_HTTPGET", 1L)
        .Set(CURLOPT_FAILONERROR, "CURLOPT_FAILONERROR", 1L)
        .Set(CURLOPT_LOW_SPEED_LIMIT, "CURLOPT_LOW_SPEED_LIMIT", 1L)
        .Set(CURLOPT_LOW_SPEED_TIME, "CURLOPT_LOW_SPEED_TIME", TIME_STALL_SECONDS)
        .Set(CURLOPT_WRITEFUNCTION, "CURLOPT_WRITEFUNCTION", &WriteToFile)
        .Set(CURLOPT_WRITEDATA, "CURLOPT_WRITEDATA", &sink);
    if (!options.GetRefusal().empty()) {
        response.outcome = CHttpOutcome::OPTION_REFUSED;
        response.reason = options.GetRefusal();
        CloseHandle(curl, transfer.connectTo);
        ::close(fd);
        ::unlink(partPath.c_str());
        return response;
    }
    transfer.reporting = true;
    const CURLcode code = library.perform(curl);
    long status = 0;
    library.getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    CloseHandle(curl, transfer.connectTo);
    const bool flushed = ::fsync(fd) == 0;
    const std::string unflushed = flushed ? "" : DescribeErrno("cannot write " + partPath);
    ::close(fd);

    if (code == CURLE_OK || code == CURLE_HTTP_RETURNED_ERROR) {
        // The status came whole (an error status ends the transfer before its body).
        SetStatus(response, status);
    } else if (m_cancelled.load()) {
        response = Cancelled();
    } else if (sink.overBound || code == CURLE_FILESIZE_EXCEEDED) {
        response.reason = "more than the " + std::to_string(sink.maxBytes) + " bytes expected";
    } else {
        response.reason = DescribeFailure(code, transfer.errorText);
    }
    if (response.outcome == CHttpOutcome::OK) {
        if (!flushed) {
            response.outcome = CHttpOutcome::TRANSPORT;
            response.reason = unflushed;
        } else if (::rename(partPath.c_str(), path.c_str()) != 0) {
            response.outcome = CHttpOutcome::TRANSPORT;
            response.reason = DescribeErrno("cannot move the download to " + path);
        } else {
            return response;
        }
    }
    ::unlink(partPath.c_str());
    return response;
}
