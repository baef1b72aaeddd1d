#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace testenv {

// Makes SQLite's default file system one that adds up the pauses a busy wait asks for and
// returns at once, so a test reads how long a connection would have stalled on a lock without
// waiting for it. Connections opened while the meter lives use it; a meter must outlive them.
class CSqliteWaitMeter {
public:
    CSqliteWaitMeter() {
        sqlite3_initialize();
        m_base = sqlite3_vfs_find(nullptr);
        std::memcpy(&m_vfs, m_base, sizeof(m_vfs));
        m_vfs.zName = "plumvane-wait-meter";
        m_vfs.xSleep = &CSqliteWaitMeter::Sleep;
        s_active = this;
        sqlite3_vfs_register(&m_vfs, 1);
    }
    ~CSqliteWaitMeter() {
        sqlite3_vfs_unregister(&m_vfs);
        sqlite3_vfs_register(m_base, 1);
        s_active = nullptr;
    }
    CSqliteWaitMeter(const CSqliteWaitMeter&) = delete;
    CSqliteWaitMeter& operator=(const CSqliteWaitMeter&) = delete;

    // The pauses asked for since the last reset, in milliseconds.
    std::int64_t GetWaitedMs() const { return m_waitedUs / 1000; }
    void Reset() { m_waitedUs = 0; }

private:
    static int Sleep(sqlite3_vfs*, int microseconds) {
        if (s_active)
            s_active->m_waitedUs += microseconds;
        return microseconds;
    }

    static inline CSqliteWaitMeter* s_active = nullptr;
    sqlite3_vfs* m_base = nullptr;
    sqlite3_vfs m_vfs{};
    std::int64_t m_waitedUs = 0;
};

// Another program's connection to the same file that holds its write lock (a database browser
// with an unfinished write) until it is released or destroyed.
class CSqliteLockHolder {
public:
    explicit CSqliteLockHolder(const std::string& path) {
        sqlite3_open_v2(path.c_str(), &m_handle, SQLITE_OPEN_READWRITE, nullptr);
    }
    ~CSqliteLockHolder() {
        Release();
        sqlite3_close_v2(m_handle);
    }
    CSqliteLockHolder(const CSqliteLockHolder&) = delete;
    CSqliteLockHolder& operator=(const CSqliteLockHolder&) = delete;

    // BEGIN EXCLUSIVE: from then on every other connection's read and write is refused.
    bool Lock() {
        return sqlite3_exec(m_handle, "BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    void Release() {
        if (m_handle && !sqlite3_get_autocommit(m_handle))
            sqlite3_exec(m_handle, "ROLLBACK;", nullptr, nullptr, nullptr);
    }

private:
    sqlite3* m_handle = nullptr;
};

} // namespace testenv
