#pragma once

// A system library opened by its file name when first needed, so that what only one feature
// uses (the update check's transfers and keys, for one) is not loaded at every start.

#include <string>

class CSharedLibrary {
public:
    // Opens the library now, resolving all its symbols; IsOpen tells whether that worked.
    explicit CSharedLibrary(const char* file);
    CSharedLibrary(const CSharedLibrary&) = delete;
    CSharedLibrary& operator=(const CSharedLibrary&) = delete;
    // Left open: what it handed out may be called until the process ends.
    ~CSharedLibrary() = default;

    bool IsOpen() const { return m_handle != nullptr; }
    // Points `function` at the library's symbol `name`; false (and null) where it has none.
    template <typename TFunction> bool Bind(const char* name, TFunction& function) {
        function = reinterpret_cast<TFunction>(FindSymbol(name));
        return function != nullptr;
    }
    // The loader's reason for the last open or bind that failed (dlerror); empty while all
    // worked. Kept so that a feature that cannot start can say why when asked to.
    const std::string& GetError() const { return m_error; }
    // Closes a library whose symbols did not all bind, before any of them was used.
    void Close();

private:
    void* FindSymbol(const char* name);
    void KeepLoaderError();

    void* m_handle = nullptr;
    std::string m_error;
};
