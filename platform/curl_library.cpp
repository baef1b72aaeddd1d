// libcurl is loaded when the program first makes a request, not when it starts. With the two dozen
// libraries it brings (TLS, Kerberos, LDAP, SSH, IDN...) it cost the start-up a tenth of its time
// and 4 MiB, only for the update check a quarter of a minute later. The program defines the few
// libcurl functions it calls; each loads the library on first use and hands the call on.

#include <curl/curl.h>
#include <dlfcn.h>

#include <atomic>
#include <cstdarg>
#include <mutex>

namespace {

struct CCurlLibrary {
    CURLcode (*globalInit)(long) = nullptr;
    CURL* (*easyInit)() = nullptr;
    CURLcode (*easySetopt)(CURL*, CURLoption, ...) = nullptr;
    CURLcode (*easyPerform)(CURL*) = nullptr;
    CURLcode (*easyGetinfo)(CURL*, CURLINFO, ...) = nullptr;
    void (*easyCleanup)(CURL*) = nullptr;
    curl_slist* (*slistAppend)(curl_slist*, const char*) = nullptr;
    void (*slistFreeAll)(curl_slist*) = nullptr;
    bool usable = false;
};

std::atomic<long> s_initFlags{CURL_GLOBAL_DEFAULT};
std::atomic<bool> s_loaded{false};

template <class F> void Find(void* library, const char* name, F& function) {
    function = reinterpret_cast<F>(dlsym(library, name));
}

// Loaded once, by whichever thread asks first, and kept to the end of the process: handles and
// the TLS library's state outlive any one request. The global set-up runs here, with the flags
// the program gave, before any handle is made.
const CCurlLibrary& Library() {
    static CCurlLibrary library;
    static std::once_flag once;
    std::call_once(once, [] {
        void* handle = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr)
            return;
        Find(handle, "curl_global_init", library.globalInit);
        Find(handle, "curl_easy_init", library.easyInit);
        Find(handle, "curl_easy_setopt", library.easySetopt);
        Find(handle, "curl_easy_perform", library.easyPerform);
        Find(handle, "curl_easy_getinfo", library.easyGetinfo);
        Find(handle, "curl_easy_cleanup", library.easyCleanup);
        Find(handle, "curl_slist_append", library.slistAppend);
        Find(handle, "curl_slist_free_all", library.slistFreeAll);
        library.usable = library.globalInit && library.easyInit && library.easySetopt &&
                         library.easyPerform && library.easyGetinfo && library.easyCleanup &&
                         library.slistAppend && library.slistFreeAll &&
                         library.globalInit(s_initFlags.load()) == CURLE_OK;
        s_loaded.store(true);
    });
    return library;
}

} // namespace

extern "C" {

CURLcode curl_global_init(long flags) {
    // Before the library is needed only the flags are kept; the set-up runs when it loads.
    if (!s_loaded.load()) {
        s_initFlags.store(flags);
        return CURLE_OK;
    }
    const CCurlLibrary& library = Library();
    return library.usable ? library.globalInit(flags) : CURLE_FAILED_INIT;
}

CURL* curl_easy_init() {
    const CCurlLibrary& library = Library();
    return library.usable ? library.easyInit() : nullptr;
}

CURLcode curl_easy_setopt(CURL* curl, CURLoption option, ...) {
    const CCurlLibrary& library = Library();
    if (!library.usable)
        return CURLE_FAILED_INIT;
    // The option's number tells its argument's type, as libcurl itself reads it.
    va_list args;
    va_start(args, option);
    CURLcode result = CURLE_OK;
    if (option < CURLOPTTYPE_OBJECTPOINT)
        result = library.easySetopt(curl, option, va_arg(args, long));
    else if (option < CURLOPTTYPE_FUNCTIONPOINT)
        result = library.easySetopt(curl, option, va_arg(args, void*));
    else if (option < CURLOPTTYPE_OFF_T)
        result = library.easySetopt(curl, option, va_arg(args, curl_write_callback));
    else if (option < CURLOPTTYPE_BLOB)
        result = library.easySetopt(curl, option, va_arg(args, curl_off_t));
    else
        result = library.easySetopt(curl, option, va_arg(args, void*));
    va_end(args);
    return result;
}

CURLcode curl_easy_perform(CURL* curl) {
    const CCurlLibrary& library = Library();
    return library.usable ? library.easyPerform(curl) : CURLE_FAILED_INIT;
}

CURLcode curl_easy_getinfo(CURL* curl, CURLINFO info, ...) {
    const CCurlLibrary& library = Library();
    if (!library.usable)
        return CURLE_FAILED_INIT;
    // Every piece of information is written through a pointer.
    va_list args;
    va_start(args, info);
    const CURLcode result = library.easyGetinfo(curl, info, va_arg(args, void*));
    va_end(args);
    return result;
}

void curl_easy_cleanup(CURL* curl) {
    const CCurlLibrary& library = Library();
    if (library.usable)
        library.easyCleanup(curl);
}

curl_slist* curl_slist_append(curl_slist* list, const char* text) {
    const CCurlLibrary& library = Library();
    return library.usable ? library.slistAppend(list, text) : nullptr;
}

void curl_slist_free_all(curl_slist* list) {
    // Nothing was ever made when the library cannot load; no need to load it for nothing.
    if (list == nullptr)
        return;
    const CCurlLibrary& library = Library();
    if (library.usable)
        library.slistFreeAll(list);
}

} // extern "C"
