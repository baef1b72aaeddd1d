#pragma once

// Special files a test makes for itself. A case that feeds code an endless device must never
// hand it the machine's /dev/zero: code that wrongly writes through a link to it (a temporary
// file renamed over the target, as root) would replace the machine's device with a text file.
// With a device of the test's own, such a fault harms only the test's folder.

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <poll.h>
#include <sched.h>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace testfiles {

// The numbers of the zero device on Linux.
inline constexpr unsigned ZERO_MAJOR = 1;
inline constexpr unsigned ZERO_MINOR = 5;

// Whether the path (not what a link there points to) is a character device of the zero numbers.
inline bool IsZeroDevice(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISCHR(info.st_mode) &&
           major(info.st_rdev) == ZERO_MAJOR && minor(info.st_rdev) == ZERO_MINOR;
}

// Whether the device at the path opens and reads zeros.
inline bool ReadsZeros(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    char bytes[4] = {1, 1, 1, 1};
    const bool zeros = ::read(fd, bytes, sizeof bytes) == 4 && bytes[0] == 0 && bytes[3] == 0;
    ::close(fd);
    return zeros;
}

// An endless character device (the zero device) at a path of the test's folder. Where the test
// may make a device node there (root, a file system without nodev), it is a node of its own.
// Elsewhere the path is an empty file, and a forked child that calls PrepareInChild gets the
// machine's /dev/zero bind-mounted over it inside a user and mount namespace of the child's
// own, which end with the child: a rename over the path then fails as over any mount point.
class CTestZeroDevice {
public:
    explicit CTestZeroDevice(std::string path) : m_path(std::move(path)) {
        if (::mknod(m_path.c_str(), S_IFCHR | 0600, makedev(ZERO_MAJOR, ZERO_MINOR)) == 0) {
            if (ReadsZeros(m_path)) {
                m_ownNode = true;
                return;
            }
            m_whyNoNode = "a device node made in the test's folder does not open (nodev)";
            ::unlink(m_path.c_str());
        } else {
            m_whyNoNode = std::string("mknod: ") + std::strerror(errno);
        }
        const int fd = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            m_whyNot = "cannot make " + m_path + ": " + std::strerror(errno);
            return;
        }
        ::close(fd);
        // Tried once in a child of its own, so a case knows before it runs.
        const pid_t child = ::fork();
        if (child == 0)
            ::_exit(PrepareInChild() && ReadsZeros(m_path) ? 0 : 1);
        int status = 0;
        if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
            WEXITSTATUS(status) != 0)
            m_whyNot = "no device of the test's own: neither a node (" + m_whyNoNode +
                       ") nor a bind mount in a namespace of its own (unshare or mount refused)";
    }
    CTestZeroDevice(const CTestZeroDevice&) = delete;
    CTestZeroDevice& operator=(const CTestZeroDevice&) = delete;

    const std::string& GetPath() const { return m_path; }
    // Empty where the device can be had; else why not, for the test to skip with.
    const std::string& GetWhyNot() const { return m_whyNot; }

    // Called first in the forked child that runs the case (single-threaded, as unshare asks):
    // true when the path is the device from here on.
    bool PrepareInChild() const {
        if (m_ownNode)
            return true;
        const uid_t uid = ::geteuid();
        const gid_t gid = ::getegid();
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return false;
        if (!WriteText("/proc/self/setgroups", "deny") ||
            !WriteText("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
            !WriteText("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
            return false;
        // Nothing mounted here may reach the machine's namespace.
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return false;
        return ::mount("/dev/zero", m_path.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
               IsZeroDevice(m_path);
    }

private:
    static bool WriteText(const char* path, const std::string& text) {
        const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        const bool written =
            ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
        ::close(fd);
        return written;
    }

    std::string m_path;
    bool m_ownNode = false;
    std::string m_whyNoNode;
    std::string m_whyNot;
};

// Runs the work in a child process and returns what it wrote, or nothing when it did not end
// within the time: a read that blocks or never ends fails its test instead of hanging the suite.
inline std::optional<std::string> RunInChildWithin(int timeoutMs,
                                                   const std::function<std::string()>& work) {
    int fds[2];
    if (::pipe(fds) != 0)
        return std::nullopt;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
#if !defined(__SANITIZE_ADDRESS__)
        // A read that grows without end must not take the machine's memory with it.
        const rlimit memory{2048ull << 20, 2048ull << 20};
        ::setrlimit(RLIMIT_AS, &memory);
#endif
        const std::string result = work();
        [[maybe_unused]] const ssize_t written = ::write(fds[1], result.data(), result.size());
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string output;
    bool ended = false;
    pollfd readable{fds[0], POLLIN, 0};
    while (::poll(&readable, 1, timeoutMs) > 0) {
        char buffer[256];
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n <= 0) {
            ended = n == 0;
            break;
        }
        output.append(buffer, static_cast<size_t>(n));
    }
    ::close(fds[0]);
    if (!ended)
        ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!ended || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return output;
}

} // namespace testfiles
