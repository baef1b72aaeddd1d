/*
 * Wraps dlopen, dlsym and dlclose around one handle, keeping the loader's text for the last failed
 * open or lookup so a caller can report it later.
 */
#include "platform/system/shared_library.h"

#include <dlfcn.h>

// RTLD_NOW resolves every symbol at open, so a missing dependency fails here, not at a first call.
CSharedLibrary::CSharedLibrary(const char* file) : m_handle(::dlopen(file, RTLD_NOW | RTLD_LOCAL)) {
    if (m_handle == nullptr)
        KeepLoaderError();
}

void CSharedLibrary::Close() {
    if (m_handle != nullptr)
        ::dlclose(m_handle);
    m_handle = nullptr;
}

void* CSharedLibrary::FindSymbol(const char* name) {
    if (m_handle == nullptr)
        return nullptr;
    ::dlerror(); // a null symbol is told from a missing one only by the loader's error
    void* symbol = ::dlsym(m_handle, name);
    if (symbol == nullptr)
        KeepLoaderError();
    return symbol;
}

void CSharedLibrary::KeepLoaderError() {
    const char* reason = ::dlerror();
    m_error = reason != nullptr ? reason : "unknown loader error";
}
