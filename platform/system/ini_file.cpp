#include "platform/system/ini_file.h"

#include "platform/hooks/platform_hooks.h"
#include "platform/system/files.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::string_view TEXT_UTF8_BOM = "\xEF\xBB\xBF";

enum class ELineKind { BLANK, COMMENT, SECTION, KEY, OTHER };

struct CIniLine {
    ELineKind kind = ELineKind::OTHER;
    std::string_view name;  // section or key name, trimmed
    std::string_view value; // raw text after "=", key lines only
};

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
            return false;
    return true;
}

bool IsQuote(char c) {
    return c == '"' || c == '\'';
}

bool HasMatchingQuotes(std::string_view text) {
    return text.size() >= 2 && IsQuote(text.front()) && text.front() == text.back();
}

// The value as a reader sees it: trimmed, then one pair of matching quotes removed.
std::string_view DecodeValue(std::string_view raw) {
    std::string_view value = TrimBlanks(raw);
    if (HasMatchingQuotes(value))
        value = value.substr(1, value.size() - 2);
    return value;
}

// Quotes exactly the values that the reader would otherwise trim or unquote.
std::string EncodeValue(std::string_view value) {
    if (value.empty())
        return {};
    bool altered = IsBlank(value.front()) || IsBlank(value.back()) || HasMatchingQuotes(value);
    if (!altered)
        return std::string(value);
    std::string quoted;
    quoted.reserve(value.size() + 2);
    quoted += '"';
    quoted += value;
    quoted += '"';
    return quoted;
}

bool HasLineBreakOrNul(std::string_view text) {
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

CIniLine ClassifyLine(std::string_view line, bool first) {
    if (first && line.substr(0, TEXT_UTF8_BOM.size()) == TEXT_UTF8_BOM)
        line.remove_prefix(TEXT_UTF8_BOM.size());
    std::string_view text = TrimBlanks(line);
    CIniLine result;
    if (text.empty()) {
        result.kind = ELineKind::BLANK;
    } else if (text.front() == ';' || text.front() == '#') {
        result.kind = ELineKind::COMMENT;
    } else if (text.front() == '[') {
        size_t close = text.find(']');
        std::string_view inner =
            text.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1);
        result.kind = ELineKind::SECTION;
        result.name = TrimBlanks(inner);
    } else if (size_t eq = text.find('='); eq != std::string_view::npos) {
        result.kind = ELineKind::KEY;
        result.name = TrimBlanks(text.substr(0, eq));
        result.value = text.substr(eq + 1);
    }
    return result;
}

// Splits at "\n"; a "\r" before it stays with its line, so untouched lines are written back
// byte for byte.
std::vector<std::string_view> SplitLines(std::string_view content) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start < content.size()) {
        size_t end = content.find('\n', start);
        if (end == std::string_view::npos) {
            lines.push_back(content.substr(start));
            break;
        }
        lines.push_back(content.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// Far above any config.ini the program writes (a few dozen keys, the longest a base64 rule text
// of some kilobytes), and small enough that reading it whole stays quick and cheap.
constexpr std::size_t LIMIT_INI_FILE_BYTES = 4u * 1024 * 1024;

// A file whose last change is at least this old is settled: a later change gives it a change time
// after the moment it was read, which differs from the stamp kept. The margin covers the coarse
// clock the kernel stamps files with and file systems that keep whole seconds.
constexpr std::int64_t TIME_SETTLED_NS = 2'000'000'000;

std::int64_t GetWallClockNs() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// The content of the file last read, kept while its stamp stays the same, so the dozens of keys
// read at start-up and at each mode change cost one read of the file. Only a settled file is
// kept: a file changed in the same tick of the kernel's clock as it was read would keep its
// stamp.
struct CIniFileCache {
    std::mutex mutex;
    std::string path;
    CFileStamp stamp;
    std::string content;
};

CIniFileCache& GetCache() {
    static CIniFileCache cache;
    return cache;
}

EFileRead LoadIniFile(const std::string& path, std::string& content) {
    CIniFileCache& cache = GetCache();
    std::lock_guard lock(cache.mutex);
    CFileStamp now;
    if (!cache.path.empty() && cache.path == path && ReadFileStamp(path, now) &&
        now == cache.stamp) {
        content = cache.content;
        return EFileRead::OK;
    }
    cache.path.clear();
    const std::int64_t readAt = GetWallClockNs();
    CFileStamp stamp;
    const EFileRead result = ReadFileText(path, content, LIMIT_INI_FILE_BYTES, &stamp);
    if (const auto& told = GetPlatformHooks().iniFileRead)
        told(path);
    if (result == EFileRead::OK && stamp.changedNs < readAt - TIME_SETTLED_NS &&
        stamp.modifiedNs < readAt - TIME_SETTLED_NS) {
        cache.path = path;
        cache.stamp = stamp;
        cache.content = content;
    }
    return result;
}

bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// A symbolic link stays a link: the file it points to is the one replaced.
std::string ResolveTarget(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
        if (char* real = ::realpath(path.c_str(), nullptr)) {
            std::string target(real);
            std::free(real);
            return target;
        }
    }
    return path;
}

bool ReplaceFileAtomically(const std::string& path, std::string_view content) {
    static std::atomic<unsigned> s_counter{0};
    std::string tempPath;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        tempPath = path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(++s_counter);
        // 0666 lets the umask decide, as for any file the program creates.
        fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;
    struct stat info {};
    bool ok = true;
    if (::stat(path.c_str(), &info) == 0)
        ok = ::fchmod(fd, info.st_mode & 07777) == 0;
    // No fsync. The rename publishes only a complete file, so a crash of the program leaves the
    // old or the new settings, and the kernel still writes its cache out afterwards. Against a
    // power cut, ext4 with its default options (data=ordered, auto_da_alloc) writes a file's data
    // before committing a rename that replaces another file, which gives the same old-or-new
    // result. On file systems without that rule a power cut just after a write may cost the
    // settings (an empty file reads as defaults); a flush here would instead put a disk flush on
    // the UI thread twice for every mouse move of a sprite drag, which stalls the drag on air.
    ok = ok && WriteAll(fd, content);
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(tempPath.c_str(), path.c_str()) == 0;
    if (!ok)
        ::unlink(tempPath.c_str());
    return ok;
}

bool IsValidName(std::string_view name, bool isSection) {
    if (name.empty() || HasLineBreakOrNul(name) || name != TrimBlanks(name))
        return false;
    if (isSection)
        return name.find(']') == std::string_view::npos;
    return name.find('=') == std::string_view::npos && name.front() != '[' && name.front() != ';' &&
           name.front() != '#';
}

} // namespace

std::string ReadProfileString(const std::string& path, std::string_view section,
                              std::string_view key, const std::string& defaultValue) {
    std::string content;
    if (LoadIniFile(path, content) != EFileRead::OK)
        return defaultValue;
    section = TrimBlanks(section);
    key = TrimBlanks(key);
    std::vector<std::string_view> lines = SplitLines(content);
    bool inSection = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        CIniLine line = ClassifyLine(lines[i], i == 0);
        if (line.kind == ELineKind::SECTION) {
            if (inSection)
                break; // only the first section of that name counts, as for writes
            inSection = EqualsNoCase(line.name, section);
        } else if (inSection && line.kind == ELineKind::KEY && EqualsNoCase(line.name, key)) {
            return std::string(DecodeValue(line.value));
        }
    }
    return defaultValue;
}

bool WriteProfileString(const std::string& path, std::string_view section, std::string_view key,
                        std::string_view value) {
    section = TrimBlanks(section);
    key = TrimBlanks(key);
    if (!IsValidName(section, true) || !IsValidName(key, false) || HasLineBreakOrNul(value))
        return false;
    std::string target = ResolveTarget(path);
    std::string content;
    // A file that is there and cannot be read (a pipe, a device, one past the bound) is never
    // replaced: it may be the streamer's, and the defaults it reads as are no content of it.
    if (LoadIniFile(target, content) == EFileRead::REFUSED)
        return false;
    std::vector<std::string_view> lines = SplitLines(content);
    bool crlf = !lines.empty() && !lines[0].empty() && lines[0].back() == '\r';
    std::string newLine = std::string(key) + "=" + EncodeValue(value) + (crlf ? "\r" : "");

    std::optional<size_t> sectionLine;
    std::optional<size_t> keyLine;
    size_t insertAfter = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        CIniLine line = ClassifyLine(lines[i], i == 0);
        if (line.kind == ELineKind::SECTION) {
            if (sectionLine)
                break;
            if (EqualsNoCase(line.name, section)) {
                sectionLine = i;
                insertAfter = i;
            }
        } else if (sectionLine && line.kind == ELineKind::KEY) {
            if (EqualsNoCase(line.name, key)) {
                keyLine = i;
                break;
            }
            insertAfter = i;
        }
    }

    std::vector<std::string> added;
    size_t addAt = lines.size();
    if (keyLine)
        addAt = *keyLine;
    else if (sectionLine)
        addAt = insertAfter + 1;
    else {
        // Built piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on the chained form.
        std::string header = "[";
        header.append(section).append("]");
        if (crlf)
            header += '\r';
        added.push_back(std::move(header));
    }
    added.push_back(newLine);

    std::string output;
    output.reserve(content.size() + newLine.size() + section.size() + 8);
    for (size_t i = 0; i <= lines.size(); ++i) {
        if (i == addAt) {
            for (const std::string& line : added) {
                output += line;
                output += '\n';
            }
        }
        if (i < lines.size() && !(keyLine && i == *keyLine)) {
            output += lines[i];
            output += '\n';
        }
    }
    // A file past the bound would read as defaults from then on.
    if (output.size() > LIMIT_INI_FILE_BYTES)
        return false;
    return ReplaceFileAtomically(target, output);
}
