// A stand-in for libcurl under its file name (libcurl.so.4), for the HTTP client's tests: put on
// the library path of a process of their own, it is what the client opens. It reports the
// version in PLUMVANE_FAKE_CURL_VERSION (hexadecimal, as LIBCURL_VERSION_NUM; 7.88.1 without
// it), refuses the option numbered PLUMVANE_FAKE_CURL_REFUSE, and answers every transfer that
// runs with status 200 without touching the network, so a transfer that should not have run
// shows as one that worked.

#include <curl/curl.h>

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace {

struct CFakeHandle {
    long status = 0;
};

long ReadNumber(const char* name, long otherwise) {
    const char* text = std::getenv(name);
    return text != nullptr && *text != '\0' ? std::strtol(text, nullptr, 0) : otherwise;
}

} // namespace

extern "C" {

curl_version_info_data* curl_version_info(CURLversion) {
    static curl_version_info_data data{};
    static std::string text;
    const auto number = static_cast<unsigned>(ReadNumber("PLUMVANE_FAKE_CURL_VERSION", 0x075801));
    text = std::to_string(number >> 16) + "." + std::to_string((number >> 8) & 0xff) + "." +
           std::to_string(number & 0xff);
    data.age = CURLVERSION_NOW;
    data.version = text.c_str();
    data.version_num = number;
    data.features = CURL_VERSION_SSL;
    return &data;
}

CURLcode curl_global_init(long) {
    return CURLE_OK;
}

CURL* curl_easy_init() {
    return new (std::nothrow) CFakeHandle;
}

CURLcode curl_easy_setopt(CURL*, CURLoption option, ...) {
    if (static_cast<long>(option) == ReadNumber("PLUMVANE_FAKE_CURL_REFUSE", -1))
        return CURLE_UNKNOWN_OPTION;
    return CURLE_OK;
}

CURLcode curl_easy_perform(CURL* curl) {
    static_cast<CFakeHandle*>(curl)->status = 200;
    return CURLE_OK;
}

CURLcode curl_easy_getinfo(CURL* curl, CURLINFO info, ...) {
    va_list arguments;
    va_start(arguments, info);
    if (info == CURLINFO_RESPONSE_CODE)
        *va_arg(arguments, long*) = static_cast<CFakeHandle*>(curl)->status;
    else if (info == CURLINFO_CONTENT_LENGTH_DOWNLOAD_T)
        *va_arg(arguments, curl_off_t*) = -1;
    va_end(arguments);
    return CURLE_OK;
}

void curl_easy_cleanup(CURL* curl) {
    delete static_cast<CFakeHandle*>(curl);
}

const char* curl_easy_strerror(CURLcode code) {
    return code == CURLE_UNKNOWN_OPTION ? "An unknown option was passed in to libcurl"
                                        : "fake libcurl error";
}

curl_slist* curl_slist_append(curl_slist* list, const char*) {
    // The client only hands the list back to libcurl and frees it; no entry is ever read.
    return list != nullptr ? list : static_cast<curl_slist*>(std::calloc(1, sizeof(curl_slist)));
}

void curl_slist_free_all(curl_slist* list) {
    std::free(list);
}

} // extern "C"
