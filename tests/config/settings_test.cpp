/*
 * Exercises the settings functions against a real config.ini in a fresh temporary folder. The
 * fixture's CAssistantAppBase is given the file path, and ReadConfigText, ReadConfigInt,
 * WriteConfigText and WriteConfigInt reach that path through the application object, which
 * registers itself in g_app for its lifetime; so an object with a path must exist before any call.
 * WriteRaw bypasses the functions to put exact bytes in the file, both to set up stored values and
 * to edit the file between reads.
 */
#include "config/app_config.h"
#include "config/settings.h"
#include "util/utf16.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "settings_test_XXXXXX").string();
        // mkdtemp fills the XXXXXX in place, so the pattern becomes the folder's real name;
        // config.ini itself is not created here.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        m_path = (m_dir / "config.ini").string();
        m_app.SetConfigPath(m_path);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    void WriteRaw(const std::string& content) const {
        // Binary mode keeps the "\n" line ends exactly as given, and each call replaces the whole
        // file.
        std::ofstream(m_path, std::ios::binary) << content;
    }

    fs::path m_dir;
    std::string m_path;
    CAssistantAppBase m_app;
};

// Stored values parse by the leading-number rule: leading whitespace and one sign are skipped,
// parsing stops at the first non-digit, no digits gives 0, and out-of-range values clamp to
// INT_MIN or INT_MAX; the default text is parsed the same way but only when the key is absent.
TEST_F(SettingsTest, ReadConfigIntFollowsTheLeadingNumberRule) {
    struct Case {
        const char* stored; // nullptr: key missing
        const char* defaultText;
        int expected;
    } cases[] = {
        {"12abc", "0", 12},
        {"abc", "5", 0},
        {" -7", "0", -7},
        {"\t 42", "0", 42},
        {"+5", "0", 5},
        {"- 5", "0", 0},
        {"3.9", "0", 3},
        {"0x10", "0", 0},
        {"", "100", 0}, // present but empty: the default does not apply
        {nullptr, "100", 100},
        {nullptr, "-100", -100},
        {nullptr, "", 0},
        {nullptr, " 9px", 9},
        {"2147483647", "0", INT_MAX},
        {"-2147483648", "0", INT_MIN},
        {"2147483648", "0", INT_MAX},
        {"-2147483649", "0", INT_MIN},
        {"99999999999999999999999", "0", INT_MAX},
    };
    for (const Case& c : cases) {
        // Each case rewrites the file with just the [sys] section, so nothing carries over from
        // the case before.
        WriteRaw(c.stored ? std::string("[sys]\nkey=") + c.stored + "\n" : "[sys]\n");
        EXPECT_EQ(ReadConfigInt("key", c.defaultText), c.expected)
            << "stored " << (c.stored ? c.stored : "(missing)") << ", default " << c.defaultText;
    }
}

TEST_F(SettingsTest, ReadConfigTextTellsMissingFromEmpty) {
    EXPECT_EQ(ReadConfigText("bg_image", "none"), "none") << "no file yet";
    // A read of a missing file gives the default and must not create the file.
    EXPECT_FALSE(fs::exists(m_path)) << "reading creates nothing";
    ASSERT_TRUE(WriteConfigText("bg_image", ""));
    // An empty stored value comes back as it is; only a missing key falls back to the default.
    EXPECT_EQ(ReadConfigText("bg_image", "none"), "");
    EXPECT_EQ(ReadConfigText("bg_gif", "none"), "none");
}

TEST_F(SettingsTest, WritesAreVisibleAtOnceAndReadsNeverCache) {
    ASSERT_TRUE(WriteConfigText("model", "5"));
    EXPECT_EQ(ReadConfigText("model", "0"), "5");
    ASSERT_TRUE(WriteConfigInt("time_x", -100));
    EXPECT_EQ(ReadConfigText("time_x", ""), "-100");
    EXPECT_EQ(ReadConfigInt("time_x", "0"), -100);
    // Someone edits the file between two reads: the next read sees it.
    WriteRaw("[sys]\nmodel=3\n");
    EXPECT_EQ(ReadConfigText("model", "0"), "3");
    EXPECT_EQ(ReadConfigInt("time_x", "7"), 7);
}

TEST_F(SettingsTest, TextsRoundTripWithCaseInsensitiveKeys) {
    const std::string font = "宋体,13,0,0,0,0,0";
    const std::string path = "/home/主播/直播/背景 图.png";
    ASSERT_TRUE(WriteConfigText("time_font", font));
    ASSERT_TRUE(WriteConfigText("bg_image", path));
    ASSERT_TRUE(WriteConfigText("_x", "12")); // dragged sprite without a name
    EXPECT_EQ(ReadConfigText("TIME_FONT", ""), font);
    EXPECT_EQ(ReadConfigText("Bg_Image", ""), path);
    EXPECT_EQ(ReadConfigInt("_x", "0"), 12);
    // Keys match regardless of case, so this second write replaces the first instead of adding a
    // key, and any spelling reads it.
    ASSERT_TRUE(WriteConfigInt("IsRotate", 0));
    ASSERT_TRUE(WriteConfigInt("isRotate", 1));
    EXPECT_EQ(ReadConfigInt("ISROTATE", "0"), 1);
}

// The limit is CONFIG_MAX_VALUE_UNITS in UTF-16 units, not bytes: 4000 Chinese characters are
// 12000 bytes yet kept whole; 6000 emoji are 12000 units, and because 10239 is odd the cut keeps
// 5119 pairs (10238 units) rather than half a pair.
TEST_F(SettingsTest, LongValuesAreCutAt10239Utf16Units) {
    const std::string han = "字";           // one UTF-16 unit, three UTF-8 bytes
    const std::string emoji = "\U0001F600"; // a surrogate pair
    auto repeat = [](const std::string& piece, size_t n) {
        std::string text;
        for (size_t i = 0; i < n; ++i)
            text += piece;
        return text;
    };
    struct Case {
        const char* name;
        std::string value;
        std::string expected;
    } cases[] = {
        {"ascii at the limit", std::string(10239, 'a'), std::string(10239, 'a')},
        {"ascii one over", std::string(10240, 'a'), std::string(10239, 'a')},
        {"chinese counts one unit each", repeat(han, 12000), repeat(han, 10239)},
        {"a pair is not split", repeat(emoji, 6000), repeat(emoji, 5119)},
        {"bytes over the limit, units under it", repeat(han, 4000), repeat(han, 4000)},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(WriteConfigText("sq_text", c.value)) << c.name;
        std::string read = ReadConfigText("sq_text", "");
        EXPECT_EQ(read, c.expected) << c.name;
        EXPECT_LE(CountUtf16Units(read), CONFIG_MAX_VALUE_UNITS) << c.name;
    }
    // A missing key's default goes through the same cut as a stored value.
    EXPECT_EQ(ReadConfigText("missing", std::string(10300, 'd')), std::string(10239, 'd'))
        << "a default is cut like a value";
}

TEST_F(SettingsTest, WithoutAConfigPathReadsGiveDefaultsAndWritesFail) {
    m_app.SetConfigPath("");
    EXPECT_FALSE(WriteConfigText("model", "1"));
    EXPECT_FALSE(WriteConfigInt("model", 1));
    EXPECT_EQ(ReadConfigText("model", "0"), "0");
    EXPECT_EQ(ReadConfigInt("big_y", "100"), 100);
    // With an empty path nothing at all is written into the folder.
    EXPECT_TRUE(fs::is_empty(m_dir));
}

TEST_F(SettingsTest, AFailedWriteKeepsTheOldValue) {
    ASSERT_TRUE(WriteConfigText("model", "2"));
    // Point the settings at a folder that is not there, as with a missing program folder.
    m_app.SetConfigPath((m_dir / "gone" / "config.ini").string());
    EXPECT_FALSE(WriteConfigText("model", "4"));
    EXPECT_EQ(ReadConfigText("model", "0"), "0");
    m_app.SetConfigPath(m_path);
    EXPECT_EQ(ReadConfigText("model", "0"), "2");
}

TEST(AppConfigTest, TheApplicationObjectRegistersItselfForItsLifetime) {
    // Outside any CAssistantAppBase lifetime g_app is null, and then reads give defaults and
    // writes fail.
    EXPECT_EQ(g_app, nullptr);
    {
        CAssistantAppBase app;
        EXPECT_EQ(g_app, &app);
        EXPECT_TRUE(app.GetConfigPath().empty());
    }
    EXPECT_EQ(g_app, nullptr);
    EXPECT_EQ(ReadConfigText("model", "0"), "0");
    EXPECT_FALSE(WriteConfigText("model", "1"));
}

} // namespace
