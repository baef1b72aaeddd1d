#include "platform/system/shared_library.h"

#include <dlfcn.h>

CSharedLibrary::CSharedLibrary(const char* file)
    : m_handle(::dlopen(file, RTLD_NOW | RTLD_LOCAL)) {}

void CSharedLibrary::Close() {
    if (m_handle != nullptr)
        ::dlclose(m_handle);
    m_handle = nullptr;
}

void* CSharedLibrary::FindSymbol(const char* name) const {
    return m_handle != nullptr ? ::dlsym(m_handle, name) : nullptr;
}
