#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// File-system services of the platform. Paths are UTF-8 with "/" separators; folders returned
// here always end with "/" when they are not empty.

// Folder of the running executable (config.ini and src/data/live.db live there). Empty when it
// cannot be found.
std::string GetExecutableFolder();

// The per-user application-data folder: $XDG_CONFIG_HOME when it is an absolute path, otherwise
// $HOME/.config. Empty when neither can be found.
std::string GetUserConfigFolder();

// Whether a file or folder exists at the path.
bool FileExists(const std::string& path);

// Whether the path names a regular file this process may read, told without opening it.
bool IsReadableFile(const std::string& path);

// Creates the folder with every missing parent; true when the folder exists afterwards.
bool CreateDirectoryTree(const std::string& path);

// Largest picture or sound file the program reads: far above any picture or sound a live room
// shows, far below what would exhaust memory when a path names something huge.
inline constexpr std::size_t LIMIT_MEDIA_FILE_BYTES = 64u * 1024 * 1024;

// Reads a whole file: the one reader of every picture and sound path, which come from settings,
// the database and the user. False, with `bytes` emptied, when the path is empty, names anything
// but a regular file (a named pipe, a device, a folder), holds more than `limit` bytes, or cannot
// be read. The file is opened without blocking, so a path naming a pipe with no writer returns at
// once instead of freezing the caller.
bool ReadFileBytes(const std::string& path, std::vector<std::uint8_t>& bytes,
                   std::size_t limit = LIMIT_MEDIA_FILE_BYTES);

enum class EFileRead { OK, MISSING, REFUSED };

// What tells one state of a file from another without reading it: any change of its content
// gives it a new size, a new change time or a new inode.
struct CFileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedNs = 0;
    std::int64_t changedNs = 0; // set by the kernel on every change, never by a program

    bool operator==(const CFileStamp&) const = default;
};

// ReadFileBytes for a text file, telling a file that does not exist (MISSING) from one that
// exists and cannot be read within the bound (REFUSED). The stamp, when asked for, is the one of
// the file as it was opened.
EFileRead ReadFileText(const std::string& path, std::string& text, std::size_t limit,
                       CFileStamp* stamp = nullptr);
// The stamp of the file a path names (a link's target); false when there is none.
bool ReadFileStamp(const std::string& path, CFileStamp& stamp);

// A file held open and exclusively locked for as long as the object lives; the single-instance
// lock stands on it. The file is opened without truncation and only sized to 4096 zero bytes
// after the lock is held, so an instance that fails to lock never damages the holder's file.
// The lock is advisory (flock): it keeps out other instances, not other programs.
class CMappedFile {
public:
    static constexpr std::int64_t SIZE_LOCK_FILE = 4096;

    CMappedFile() = default;
    CMappedFile(const CMappedFile&) = delete;
    CMappedFile& operator=(const CMappedFile&) = delete;
    CMappedFile(CMappedFile&& other) noexcept;
    CMappedFile& operator=(CMappedFile&& other) noexcept;
    ~CMappedFile();

    // Opens (creating when missing) and locks the file. False when it cannot be opened, or when
    // another holder has it locked; the object then holds nothing. Opening again first closes.
    bool Open(const std::string& path);
    // Releases the lock and closes the file.
    void Close();
    bool IsOpen() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};
