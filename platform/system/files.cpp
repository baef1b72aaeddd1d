/*
 * Provides POSIX file services: locating the executable and per-user config folders, existence
 * checks, folder creation, bounded whole-file reads with a stat-based stamp, and an exclusively
 * locked file. ReadFileBytes and ReadFileText share ReadBoundedFile, which opens without blocking
 * and refuses anything but a regular file of at most `limit` bytes. It also keeps reading past the
 * stat size in case the file grew. CMappedFile owns one descriptor; Open closes any earlier one,
 * and Close or destruction releases the flock with it.
 */
#include "platform/system/files.h"

#include "platform/hooks/platform_hooks.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// An empty folder stays empty, so callers can still tell "not found".
std::string WithTrailingSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

std::string ReadEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// readlink does not say how long the target is, so grow the buffer until it fits.
std::string ReadExecutablePath() {
    // The buffer doubles from 256 bytes until readlink returns fewer bytes than it holds, since a
    // result that fills the buffer may be cut short; it gives up at 1 MiB.
    std::string buffer(256, '\0');
    for (;;) {
        const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0)
            return {};
        if (static_cast<std::size_t>(n) < buffer.size())
            return buffer.substr(0, static_cast<std::size_t>(n));
        if (buffer.size() >= (1u << 20))
            return {};
        buffer.resize(buffer.size() * 2);
    }
}

std::string ReadHomeFolder() {
    std::string home = ReadEnvironment("HOME");
    if (!home.empty())
        return home;
    // When HOME is unset or empty, the home folder comes from the user's passwd entry instead.
    const struct passwd* entry = ::getpwuid(::getuid());
    return entry && entry->pw_dir ? std::string(entry->pw_dir) : std::string();
}

} // namespace

std::string GetExecutableFolder() {
    // A non-empty folder from the platform hook takes precedence over the executable's real
    // location.
    if (const auto& folder = GetPlatformHooks().programFolder) {
        const std::string sandbox = folder();
        if (!sandbox.empty())
            return WithTrailingSlash(sandbox);
    }
    const std::string path = ReadExecutablePath();
    // For "/usr/bin/app" this keeps "/usr/bin/"; a path without a slash yields empty.
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {};
    return path.substr(0, slash + 1);
}

std::string GetUserConfigFolder() {
    const std::string config = ReadEnvironment("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored, as the XDG base-directory rules require.
    if (!config.empty() && config.front() == '/')
        return WithTrailingSlash(config);
    const std::string home = ReadHomeFolder();
    if (home.empty())
        return {};
    return WithTrailingSlash(home) + ".config/";
}

bool FileExists(const std::string& path) {
    struct stat info {};
    // stat follows links, so a dangling link counts as absent.
    return !path.empty() && ::stat(path.c_str(), &info) == 0;
}

bool IsReadableFile(const std::string& path) {
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           ::access(path.c_str(), R_OK) == 0;
}

bool CreateDirectoryTree(const std::string& path) {
    if (path.empty())
        return false;
    std::error_code error;
    // The error_code overloads throw nothing; success is judged by is_directory, so a folder that
    // already existed also gives true.
    std::filesystem::create_directories(std::filesystem::u8path(path), error);
    return std::filesystem::is_directory(std::filesystem::u8path(path), error);
}

namespace {

CFileStamp MakeStamp(const struct stat& info) {
    CFileStamp stamp;
    stamp.device = static_cast<std::uint64_t>(info.st_dev);
    stamp.inode = static_cast<std::uint64_t>(info.st_ino);
    stamp.size = static_cast<std::int64_t>(info.st_size);
    stamp.modifiedNs =
        static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    stamp.changedNs =
        static_cast<std::int64_t>(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec;
    return stamp;
}

// The one bounded reader behind ReadFileBytes and ReadFileText.
template <class TBuffer>
EFileRead ReadBoundedFile(const std::string& path, TBuffer& out, std::size_t limit,
                          CFileStamp* stamp) {
    out.clear();
    if (path.empty())
        return EFileRead::MISSING;
    // O_NONBLOCK: opening a pipe without a writer would otherwise wait for one for ever.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? EFileRead::MISSING : EFileRead::REFUSED;
    struct stat info {};
    // The size is checked against `limit` before anything is read.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0 ||
        static_cast<std::uint64_t>(info.st_size) > limit) {
        ::close(fd);
        return EFileRead::REFUSED;
    }
    if (stamp != nullptr)
        *stamp = MakeStamp(info);
    // The file may grow or shrink while it is read: read until its end, never past the limit.
    out.resize(static_cast<std::size_t>(info.st_size));
    std::size_t filled = 0;
    bool failed = false;
    while (!failed) {
        // The first phase fills the buffer sized from stat; a read of 0 here means the file
        // shrank, and the final resize trims the buffer.
        if (filled < out.size()) {
            const ssize_t n = ::read(fd, out.data() + filled, out.size() - filled);
            if (n > 0)
                filled += static_cast<std::size_t>(n);
            else if (n == 0)
                break;
            else
                failed = errno != EINTR;
            continue;
        }
        // Once the buffer is full, reads continue in 4096-element chunks to detect growth: with a
        // limit of 10 and a 10-byte file that gains 3 bytes, `filled` reaches 13 and the read is
        // refused.
        typename TBuffer::value_type more[4096];
        const ssize_t n = ::read(fd, more, sizeof more);
        if (n == 0)
            break;
        if (n < 0) {
            failed = errno != EINTR;
            continue;
        }
        filled += static_cast<std::size_t>(n);
        failed = filled > limit;
        out.insert(out.end(), more, more + n);
    }
    ::close(fd);
    if (failed || filled > limit) {
        out.clear();
        // shrink_to_fit also frees the memory of a large partial read.
        out.shrink_to_fit();
        return EFileRead::REFUSED;
    }
    out.resize(filled);
    return EFileRead::OK;
}

} // namespace

bool ReadFileBytes(const std::string& path, std::vector<std::uint8_t>& bytes, std::size_t limit) {
    return ReadBoundedFile(path, bytes, limit, nullptr) == EFileRead::OK;
}

EFileRead ReadFileText(const std::string& path, std::string& text, std::size_t limit,
                       CFileStamp* stamp) {
    return ReadBoundedFile(path, text, limit, stamp);
}

bool ReadFileStamp(const std::string& path, CFileStamp& stamp) {
    struct stat info {};
    // stat, not lstat, so a link reports its target's stamp.
    if (::stat(path.c_str(), &info) != 0)
        return false;
    stamp = MakeStamp(info);
    return true;
}

// The moved-from object keeps -1, so its destructor closes nothing.
CMappedFile::CMappedFile(CMappedFile&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}

CMappedFile& CMappedFile::operator=(CMappedFile&& other) noexcept {
    if (this != &other) {
        Close();
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

CMappedFile::~CMappedFile() {
    Close();
}

bool CMappedFile::Open(const std::string& path) {
    Close();
    if (path.empty())
        return false;
    // No O_TRUNC: truncating before the lock is held would wipe the running instance's file.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    int locked = 0;
    do {
        // LOCK_NB returns at once when another process holds the lock; only an interrupted call is
        // retried.
        locked = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        ::close(fd);
        return false;
    }
    // A stale file left by a crashed run may hold anything: start again from zero bytes.
    if (::ftruncate(fd, 0) != 0 || ::ftruncate(fd, SIZE_LOCK_FILE) != 0) {
        ::close(fd);
        return false;
    }
    // The descriptor is stored only after every step has succeeded, so a failed Open leaves IsOpen
    // false.
    m_fd = fd;
    return true;
}

void CMappedFile::Close() {
    if (m_fd >= 0) {
        ::close(m_fd); // closing the last descriptor releases the flock
        m_fd = -1;
    }
}
