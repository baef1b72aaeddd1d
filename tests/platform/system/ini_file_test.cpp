#include "platform/hooks/platform_hooks.h"
#include "platform/system/ini_file.h"
#include "test_special_files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class IniFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "ini_file_test_XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        m_path = (m_dir / "config.ini").string();
    }
    void TearDown() override { fs::remove_all(m_dir); }

    void WriteRaw(const std::string& content) const {
        std::ofstream(m_path, std::ios::binary) << content;
    }
    std::string ReadRaw() const {
        std::ifstream in(m_path, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    std::string Read(const std::string& key, const std::string& def = "<default>") const {
        return ReadProfileString(m_path, "sys", key, def);
    }

    fs::path m_dir;
    std::string m_path;
};

TEST_F(IniFileTest, ValuesReadBackExactlyAsWritten) {
    struct Case {
        const char* key;
        std::string value;
    } cases[] = {
        {"plain", "abc"},
        {"bg_image", "/home/主播/图片/背景.png"},
        {"time_font", "宋体,13,0,0,0,0,0"},
        {"sq_font", "宋体, 13, 0, 0, 0, 0, 0"},
        {"empty", ""},
        {"punct", "a=b;c#d[e]"},
        {"blanks", "  padded\t "},
        {"leading_blank", " lead"},
        {"trailing_blank", "trail "},
        {"dquoted", "\"quoted\""},
        {"squoted", "'single'"},
        {"lone_quote", "\""},
        {"half_quoted", "\"open"},
        {"base64", "9HatZKdjNlJoVi0AUABsAHUAbQB2AGEAbgBlAA=="},
        {"negative", "-100"},
        {"_x", "17"},
    };
    for (const Case& c : cases)
        ASSERT_TRUE(WriteProfileString(m_path, "sys", c.key, c.value)) << c.key;
    // Read after all writes: a later write must not have disturbed an earlier key.
    for (const Case& c : cases)
        EXPECT_EQ(Read(c.key), c.value) << c.key;
    // Font texts are stored as they are, not as lists or escaped forms.
    EXPECT_NE(ReadRaw().find("\ntime_font=宋体,13,0,0,0,0,0\n"), std::string::npos);
}

TEST_F(IniFileTest, MissingDiffersFromPresentButEmpty) {
    EXPECT_EQ(Read("model", "0"), "0") << "no file";
    WriteRaw("[other]\nmodel=3\n");
    EXPECT_EQ(Read("model", "0"), "0") << "key only in another section";
    WriteRaw("[sys]\nbg_image=\nbg_gif=  \nisRotate\n");
    EXPECT_EQ(Read("bg_image"), "");
    EXPECT_EQ(Read("bg_gif"), "");
    EXPECT_EQ(Read("isRotate"), "<default>") << "a line without = holds no key";
    EXPECT_EQ(Read("model", "0"), "0");
}

TEST_F(IniFileTest, NamesMatchWithoutRegardToCase) {
    WriteRaw("\xEF\xBB\xBF[SYS]\r\n  IsRotate = 0 \r\nTIME_X=5\r\n");
    EXPECT_EQ(Read("isRotate"), "0");
    EXPECT_EQ(ReadProfileString(m_path, "Sys", "time_x", ""), "5");

    ASSERT_TRUE(WriteProfileString(m_path, "sys", "isrotate", "1"));
    EXPECT_EQ(Read("ISROTATE"), "1");
    std::string raw = ReadRaw();
    EXPECT_EQ(raw.find("IsRotate"), std::string::npos) << "the old line is replaced, not kept";
    EXPECT_EQ(raw.rfind("\xEF\xBB\xBF[SYS]\r\n", 0), 0u) << "BOM and header stay";
    EXPECT_NE(raw.find("isrotate=1\r\n"), std::string::npos) << "CR LF file stays CR LF";
}

TEST_F(IniFileTest, WriteKeepsEveryOtherLine) {
    const std::string before = "; hand-written\n"
                               "[view]\n"
                               "model=9\n"
                               "\n"
                               "[sys]\n"
                               "model=1\n"
                               "bg_image=/a.png\n"
                               "# note\n"
                               "\n"
                               "[tail]\n"
                               "x=1";
    WriteRaw(before);
    ASSERT_TRUE(WriteProfileString(m_path, "sys", "model", "5"));
    ASSERT_TRUE(WriteProfileString(m_path, "sys", "elf_x", "-3"));
    EXPECT_EQ(ReadRaw(), "; hand-written\n"
                         "[view]\n"
                         "model=9\n"
                         "\n"
                         "[sys]\n"
                         "model=5\n"
                         "bg_image=/a.png\n"
                         "elf_x=-3\n"
                         "# note\n"
                         "\n"
                         "[tail]\n"
                         "x=1\n");
    EXPECT_EQ(ReadProfileString(m_path, "view", "model", ""), "9");
    EXPECT_EQ(ReadProfileString(m_path, "tail", "x", ""), "1");
}

TEST_F(IniFileTest, FirstWriteCreatesFileAndSection) {
    ASSERT_TRUE(WriteProfileString(m_path, "sys", "model", "2"));
    EXPECT_EQ(ReadRaw(), "[sys]\nmodel=2\n");

    WriteRaw("[other]\na=1");
    ASSERT_TRUE(WriteProfileString(m_path, "sys", "model", "4"));
    EXPECT_EQ(ReadRaw(), "[other]\na=1\n[sys]\nmodel=4\n");
}

TEST_F(IniFileTest, UnstorableWritesFailAndLeaveTheFileAlone) {
    WriteRaw("[sys]\nmodel=1\n");
    struct Case {
        const char* name;
        std::string section, key, value;
    } cases[] = {
        {"line break in value", "sys", "model", "a\nb"},
        {"carriage return in value", "sys", "model", "a\rb"},
        {"nul in value", "sys", "model", std::string("a\0b", 3)},
        {"= in key", "sys", "a=b", "1"},
        {"empty key", "sys", "", "1"},
        {"blank key", "sys", "  ", "1"},
        {"key read as a header", "sys", "[x", "1"},
        {"empty section", "", "model", "1"},
        {"] in section", "s]s", "model", "1"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(WriteProfileString(m_path, c.section, c.key, c.value)) << c.name;
        EXPECT_EQ(ReadRaw(), "[sys]\nmodel=1\n") << c.name;
    }
}

TEST_F(IniFileTest, WriteFailsWhereTheFileCannotBeReplaced) {
    // A folder in place of the file, and a missing folder; permission bits do not stop root.
    fs::create_directory(m_path);
    EXPECT_FALSE(WriteProfileString(m_path, "sys", "model", "1"));
    EXPECT_EQ(ReadProfileString(m_path, "sys", "model", "0"), "0");
    const std::string nowhere = (m_dir / "missing" / "config.ini").string();
    EXPECT_FALSE(WriteProfileString(nowhere, "sys", "model", "1"));
    EXPECT_FALSE(fs::exists(nowhere));
}

TEST_F(IniFileTest, WriteReplacesTheFileInsteadOfRewritingItInPlace) {
    WriteRaw("[sys]\nmodel=1\n");
    ::chmod(m_path.c_str(), 0640);
    // A reader that opened the file before the write still sees the whole old file: the new
    // content went to a separate file that was renamed over it.
    std::ifstream oldReader(m_path, std::ios::binary);
    ASSERT_TRUE(WriteProfileString(m_path, "sys", "model", "2"));
    std::ostringstream oldContent;
    oldContent << oldReader.rdbuf();
    EXPECT_EQ(oldContent.str(), "[sys]\nmodel=1\n");
    EXPECT_EQ(ReadRaw(), "[sys]\nmodel=2\n");

    struct stat info {};
    ASSERT_EQ(::stat(m_path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u) << "the file keeps its permissions";
    size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(m_dir))
        ++entries;
    EXPECT_EQ(entries, 1u) << "no temporary file is left behind";
}

TEST_F(IniFileTest, SymbolicLinkStaysALink) {
    const fs::path real = m_dir / "real.ini";
    std::ofstream(real) << "[sys]\nmodel=1\n";
    fs::create_symlink(real, m_path);
    ASSERT_TRUE(WriteProfileString(m_path, "sys", "model", "3"));
    EXPECT_TRUE(fs::is_symlink(m_path));
    EXPECT_EQ(ReadProfileString(real.string(), "sys", "model", ""), "3");
}

TEST_F(IniFileTest, OnlyTheFirstSectionOfANameCounts) {
    WriteRaw("[sys]\na=1\n[x]\n[sys]\nb=2\n");
    EXPECT_EQ(Read("b"), "<default>");
    ASSERT_TRUE(WriteProfileString(m_path, "sys", "b", "3"));
    EXPECT_EQ(Read("b"), "3");
    EXPECT_EQ(ReadRaw(), "[sys]\na=1\nb=3\n[x]\n[sys]\nb=2\n");
}

// Things a config.ini path can name that are not a config file: each reads as a missing file
// and survives a write, and neither blocks nor reads without end. The endless device is the
// test's own: a writer that follows the link can harm nothing beyond this test's folder.
TEST_F(IniFileTest, AnythingButABoundedRegularFileReadsAsDefaultsAndIsKept) {
    const testfiles::CTestZeroDevice zero((m_dir / "zero").string());
    if (!zero.GetWhyNot().empty())
        GTEST_SKIP() << zero.GetWhyNot();
    const std::string zeroPath = zero.GetPath();
    struct Case {
        const char* name;
        std::function<void(const std::string& path)> make;
        std::function<bool(const std::string& path)> isKept;
    } cases[] = {
        {"named pipe without a writer",
         [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); },
         [](const std::string& path) { return fs::is_fifo(path); }},
        {"folder", [](const std::string& path) { fs::create_directory(path); },
         [](const std::string& path) { return fs::is_directory(path); }},
        {"file of 64 MiB behind a valid section",
         [](const std::string& path) {
             std::ofstream(path, std::ios::binary) << "[sys]\nmodel=3\n";
             fs::resize_file(path, 64u << 20); // sparse: no disk is spent
         },
         [](const std::string& path) {
             return fs::is_regular_file(path) && fs::file_size(path) == (64u << 20);
         }},
        // Last, as a writer that follows the link replaces the device the later cases check.
        {"link to an endless device",
         [&](const std::string& path) { fs::create_symlink(zeroPath, path); },
         [&](const std::string& path) {
             return fs::is_symlink(path) && fs::read_symlink(path) == zeroPath;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(m_path);
        c.make(m_path);
        const std::string path = m_path;
        const std::optional<std::string> outcome =
            testfiles::RunInChildWithin(5000, [&zero, path, zeroPath] {
                if (!zero.PrepareInChild())
                    return std::string("no device");
                const std::string value = ReadProfileString(path, "sys", "model", "default");
                const bool written = WriteProfileString(path, "sys", "model", "5");
                // Seen from inside the child, where a bound device lives.
                const bool deviceKept = testfiles::IsZeroDevice(zeroPath);
                return value + (written ? "|written" : "|refused") +
                       (deviceKept ? "" : "|device replaced");
            });
        EXPECT_EQ(outcome, std::optional<std::string>("default|refused"));
        EXPECT_TRUE(c.isKept(m_path));
    }
    // The machine's own device was never handed to the code; still, it is what it was.
    EXPECT_TRUE(testfiles::IsZeroDevice("/dev/zero"));
}

// A write that would take the file past the bound fails and leaves the file readable.
TEST_F(IniFileTest, WritePastTheBoundFailsAndKeepsTheFile) {
    WriteRaw("[sys]\nmodel=1\n");
    EXPECT_FALSE(WriteProfileString(m_path, "sys", "sq_text", std::string(64u << 20, 'A')));
    EXPECT_EQ(ReadRaw(), "[sys]\nmodel=1\n");
    EXPECT_EQ(Read("model"), "1");
}

// Another program rewrites the file in place, keeping its size, right after a read: the next
// read sees the new value.
TEST_F(IniFileTest, ChangeInPlaceIsSeenAtTheNextRead) {
    WriteRaw("[sys]\nmodel=1\n");
    EXPECT_EQ(Read("model"), "1");
    {
        std::fstream file(m_path, std::ios::binary | std::ios::in | std::ios::out);
        file.seekp(12);
        file << '2';
    }
    EXPECT_EQ(Read("model"), "2");
    ASSERT_TRUE(WriteProfileString(m_path, "sys", "model", "4"));
    EXPECT_EQ(Read("model"), "4");
}

// The content is kept only for a file settled before it was read, and only while the file's stamp
// stays the same: a file written just now is read again at every read, however quickly it
// changes, and a kept file changed in place is read again at once.
TEST_F(IniFileTest, OnlyASettledUnchangedFileIsServedFromTheKeptContent) {
    int reads = 0;
    GetPlatformHooks().iniFileRead = [&](const std::string& path) {
        if (path == m_path)
            ++reads;
    };
    struct CHookReset {
        ~CHookReset() { GetPlatformHooks().iniFileRead = nullptr; }
    } reset;

    WriteRaw("[sys]\nmodel=1\n");
    EXPECT_EQ(Read("model"), "1");
    EXPECT_EQ(Read("model"), "1");
    EXPECT_EQ(reads, 2);

    // The program keeps a file only once its last change is two seconds old; no clock of the
    // program's can stand in for the kernel's file times.
    std::this_thread::sleep_for(std::chrono::milliseconds(2200));
    EXPECT_EQ(Read("model"), "1");
    EXPECT_EQ(Read("model"), "1");
    EXPECT_EQ(Read("other"), "<default>");
    EXPECT_EQ(reads, 3);

    {
        std::fstream file(m_path, std::ios::binary | std::ios::in | std::ios::out);
        file.seekp(12);
        file << '2';
    }
    EXPECT_EQ(Read("model"), "2");
    EXPECT_EQ(Read("model"), "2");
    EXPECT_EQ(reads, 5);
}

} // namespace
