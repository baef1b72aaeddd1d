/*
 * Tests the file helpers: the CMappedFile lock file, folder creation, existence checks, bounded
 * whole-file reads and the config and executable folders. SetUp gives each test a fresh folder
 * from mkdtemp and TearDown removes it, so no lock or file is shared between tests. The lock tests
 * expect Open to create the file or reset it to SIZE_LOCK_FILE zero bytes and to hold an flock
 * until Close. They also expect a failed Open to leave the holder's contents alone. The read tests
 * cover a fifo, a folder, a link, a size bound and a test device that never ends, read in a child
 * process.
 */
#include "platform/system/files.h"
#include "test_special_files.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X characters in place, so it needs the string's own writable
        // buffer.
        std::string pattern = (fs::temp_directory_path() / "plumvane-files-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        m_lockPath = (m_root / "sys.kq").string();
    }
    void TearDown() override {
        std::error_code error;
        // The error_code overload keeps teardown from throwing when the folder is already gone or
        // cannot be removed.
        fs::remove_all(m_root, error);
    }

    static std::string ReadAll(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    static void Overwrite(const std::string& path, const std::string& bytes) {
        // Opening with both in and out does not truncate, so the write replaces only the leading
        // bytes and the file length stays the same.
        std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    fs::path m_root;
    std::string m_lockPath;
};

TEST_F(FilesTest, LockFileIsCreatedAsZeroBytesAndHeldUntilClosed) {
    CMappedFile first;
    ASSERT_TRUE(first.Open(m_lockPath));
    EXPECT_TRUE(first.IsOpen());
    // Open leaves the file holding exactly SIZE_LOCK_FILE zero bytes.
    EXPECT_EQ(ReadAll(m_lockPath), std::string(CMappedFile::SIZE_LOCK_FILE, '\0'));

    // flock belongs to the open file, so a second open in the same process conflicts like a
    // second instance would.
    CMappedFile second;
    EXPECT_FALSE(second.Open(m_lockPath));
    EXPECT_FALSE(second.IsOpen());

    // Close releases the flock, and only then can another object open the lock.
    first.Close();
    EXPECT_TRUE(second.Open(m_lockPath));
}

TEST_F(FilesTest, FailedLockLeavesTheHoldersFileIntact) {
    CMappedFile holder;
    ASSERT_TRUE(holder.Open(m_lockPath));
    Overwrite(m_lockPath, "held");
    const std::string before = ReadAll(m_lockPath);

    CMappedFile intruder;
    EXPECT_FALSE(intruder.Open(m_lockPath));
    // The intruder's failed Open must not zero or resize the file, so the bytes written by the
    // holder stay.
    EXPECT_EQ(ReadAll(m_lockPath), before);
    EXPECT_EQ(fs::file_size(m_lockPath), static_cast<std::uintmax_t>(CMappedFile::SIZE_LOCK_FILE));
}

TEST_F(FilesTest, StaleFileFromACrashedRunDoesNotBlock) {
    // A 10000-byte leftover that no one holds is taken over and reset to SIZE_LOCK_FILE zero
    // bytes.
    std::ofstream(m_lockPath, std::ios::binary) << std::string(10000, 'x');
    CMappedFile lock;
    ASSERT_TRUE(lock.Open(m_lockPath));
    EXPECT_EQ(ReadAll(m_lockPath), std::string(CMappedFile::SIZE_LOCK_FILE, '\0'));
}

TEST_F(FilesTest, AnotherProcessCannotTakeTheLock) {
    CMappedFile holder;
    ASSERT_TRUE(holder.Open(m_lockPath));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Only async-signal-safe calls in the child of a threaded process.
        const int fd = ::open(m_lockPath.c_str(), O_RDWR | O_CLOEXEC);
        // The child exits 1 if it got the lock, so the expected 0 means another process was
        // refused.
        const bool locked = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        ::_exit(locked ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(FilesTest, LockFailsWhereNoFileCanBeMade) {
    CMappedFile lock;
    // Open does not create missing parent folders, and a failed Open leaves the object closed.
    EXPECT_FALSE(lock.Open((m_root / "missing" / "sys.kq").string()));
    EXPECT_FALSE(lock.Open(""));
    EXPECT_FALSE(lock.IsOpen());
}

TEST_F(FilesTest, FoldersAndWholeFiles) {
    const std::string nested = (m_root / "a" / "b" / "c").string();
    EXPECT_FALSE(FileExists(nested));
    EXPECT_TRUE(CreateDirectoryTree(nested));
    EXPECT_TRUE(FileExists(nested));
    // A trailing slash on an existing tree still counts as success.
    EXPECT_TRUE(CreateDirectoryTree(nested + "/"));
    EXPECT_FALSE(FileExists(""));

    const std::string file = (m_root / "a" / "data.bin").string();
    std::ofstream(file, std::ios::binary) << std::string("x\0y", 3);
    // A regular file inside the path stops the tree from being made.
    EXPECT_FALSE(CreateDirectoryTree(file + "/sub"));

    // The vector starts out non-empty to show that a read replaces its contents and that a failed
    // read leaves it empty.
    std::vector<std::uint8_t> bytes{1, 2};
    EXPECT_TRUE(ReadFileBytes(file, bytes));
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{'x', 0, 'y'}));
    EXPECT_FALSE(ReadFileBytes((m_root / "none").string(), bytes));
    EXPECT_TRUE(bytes.empty());
    EXPECT_FALSE(ReadFileBytes("", bytes));
    EXPECT_FALSE(ReadFileBytes(nested, bytes));
}

// Picture and sound paths come from settings and the database: whatever they name, the read
// returns at once and never holds more than its bound.
TEST_F(FilesTest, ReadsOnlyRegularFilesWithinTheBound) {
    const std::string pipe = (m_root / "pipe").string();
    // With no writer, opening a fifo for reading normally blocks, so this case checks that the
    // read refuses it at once.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::string folder = (m_root / "folder").string();
    ASSERT_TRUE(CreateDirectoryTree(folder));
    const std::string ten = (m_root / "ten.bin").string();
    std::ofstream(ten, std::ios::binary) << "0123456789";
    const std::string empty = (m_root / "empty.bin").string();
    std::ofstream(empty, std::ios::binary).flush();
    const std::string link = (m_root / "link.bin").string();
    ASSERT_EQ(::symlink(ten.c_str(), link.c_str()), 0);

    struct CCase {
        const char* name;
        std::string path;
        // The bound is inclusive: the ten-byte file fails with 9 and is read with 10.
        std::size_t limit;
        bool read;
        std::size_t size;
    };
    const CCase cases[] = {
        {"pipe without writer", pipe, LIMIT_MEDIA_FILE_BYTES, false, 0},
        {"folder", folder, LIMIT_MEDIA_FILE_BYTES, false, 0},
        {"one byte over the bound", ten, 9, false, 0},
        {"exactly at the bound", ten, 10, true, 10},
        {"link to a regular file", link, LIMIT_MEDIA_FILE_BYTES, true, 10},
        {"empty file", empty, LIMIT_MEDIA_FILE_BYTES, true, 0},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The single 7 shows whether a failed read cleared the vector (size 0) and whether a good
        // read replaced it.
        std::vector<std::uint8_t> bytes{7};
        EXPECT_EQ(ReadFileBytes(c.path, bytes, c.limit), c.read);
        EXPECT_EQ(bytes.size(), c.size);
    }

    // An endless device, the test's own, directly and through a link; read in a child bounded
    // in time, where a device bound in a namespace of its own lives.
    const testfiles::CTestZeroDevice zero((m_root / "zero").string());
    // When the device cannot be set up here, GetWhyNot gives the reason and the device part is
    // skipped.
    if (!zero.GetWhyNot().empty())
        GTEST_SKIP() << zero.GetWhyNot();
    const std::string zeroLink = (m_root / "zero-link").string();
    ASSERT_EQ(::symlink(zero.GetPath().c_str(), zeroLink.c_str()), 0);
    for (const std::string& path : {zero.GetPath(), zeroLink}) {
        SCOPED_TRACE(path);
        // Only the text "refused 0" passes. It means the read was refused, the vector was emptied
        // and the path still names the zero device. Any other outcome from the child fails the
        // comparison.
        const auto outcome = testfiles::RunInChildWithin(5000, [&zero, path] {
            if (!zero.PrepareInChild())
                return std::string("no device");
            std::vector<std::uint8_t> bytes{7};
            const bool read = ReadFileBytes(path, bytes, LIMIT_MEDIA_FILE_BYTES);
            return std::string(read ? "read " : "refused ") + std::to_string(bytes.size()) +
                   (testfiles::IsZeroDevice(zero.GetPath()) ? "" : " device replaced");
        });
        EXPECT_EQ(outcome, std::optional<std::string>("refused 0"));
    }
}

TEST_F(FilesTest, ConfigFolderEndsWithSlash) {
    const std::string folder = GetUserConfigFolder();
    ASSERT_FALSE(folder.empty());
    // Only the last character is checked, for both folders.
    EXPECT_EQ(folder.back(), '/');
    EXPECT_EQ(GetExecutableFolder().back(), '/');
}

} // namespace
