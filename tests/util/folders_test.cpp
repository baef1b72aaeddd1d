/*
 * Checks the folder helpers against a fresh temporary root and a controlled environment. SetUp
 * makes the root, TearDown removes it, and the guard member restores every variable a test set
 * once the fixture is destroyed. Every folder string compared here ends in a slash. The program
 * folder comes from the running binary unless the test seam overrides it. The app-data folder
 * comes from XDG_CONFIG_HOME or HOME, and EnsureAppDataFilePath returns the file path whether or
 * not it could create the folder.
 */
#include "util/folders.h"

#include "platform/system/files.h"
#include "platform/testing/platform_test.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace fs = std::filesystem;

namespace {

// Sets environment variables for one test and puts the old values back afterwards.
class CEnvironmentGuard {
public:
    // Restores in reverse order, so a variable set twice in one test ends with the value saved by
    // its first Set, which is the one it had before the test.
    ~CEnvironmentGuard() {
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it)
            if (it->second)
                ::setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                ::unsetenv(it->first.c_str());
    }
    // Records the current value, or its absence, before changing it; a null value unsets the
    // variable instead of setting it to an empty string.
    void Set(const std::string& name, const std::optional<std::string>& value) {
        const char* old = std::getenv(name.c_str());
        m_saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

class FoldersTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the trailing XXXXXX in place, so the pattern string itself becomes the
        // created directory's path.
        std::string pattern = (fs::temp_directory_path() / "plumvane-folders-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
    }
    void TearDown() override {
        std::error_code error;
        // The error_code overload keeps a failed removal from throwing out of TearDown.
        fs::remove_all(m_root, error);
    }

    fs::path m_root;
    // The guard's destructor runs after every test, so no variable set in one test leaks into the
    // next.
    CEnvironmentGuard m_environment;
};

// The shipped program takes its folder from where its executable lies, whatever the
// environment says; only the tests' own seam moves it.
TEST_F(FoldersTest, ProgramFolderIsTheExecutablesFolderUnlessATestMovesIt) {
    // The expected folder is the running test binary's directory with a trailing slash, read
    // through the /proc link.
    const std::string exeFolder = fs::read_symlink("/proc/self/exe").parent_path().string() + "/";
    m_environment.Set("PLUMVANE_HOME", m_root.string());
    EXPECT_EQ(GetProgramFolder(), exeFolder);
    EXPECT_EQ(GetProgramSrcFolder(), exeFolder + "src/");

    // Setting the folder with or without a trailing slash gives the same slash-terminated result,
    // and setting the empty string brings back the executable's folder.
    ptest::SetProgramFolder(m_root.string());
    EXPECT_EQ(GetProgramFolder(), m_root.string() + "/");
    ptest::SetProgramFolder(m_root.string() + "/");
    EXPECT_EQ(GetProgramSrcFolder(), m_root.string() + "/src/");
    ptest::SetProgramFolder("");
    EXPECT_EQ(GetProgramFolder(), exeFolder);
}

TEST_F(FoldersTest, AppDataFolderFollowsXdgWithHomeFallback) {
    const std::string home = (m_root / "home").string();
    m_environment.Set("HOME", home);
    struct CCase {
        const char* name;
        std::optional<std::string> xdg;
        std::string folder;
    };
    // Only an absolute XDG_CONFIG_HOME is used; unset, empty or relative values all fall back to
    // HOME/.config, and a trailing slash on the variable does not double the separator.
    const CCase cases[] = {
        {"set", (m_root / "cfg").string(), (m_root / "cfg").string() + "/Plumvane/"},
        {"set with slash", (m_root / "cfg").string() + "/",
         (m_root / "cfg").string() + "/Plumvane/"},
        {"unset", std::nullopt, home + "/.config/Plumvane/"},
        {"empty", "", home + "/.config/Plumvane/"},
        {"relative is ignored", "cfg", home + "/.config/Plumvane/"},
    };
    for (const auto& c : cases) {
        m_environment.Set("XDG_CONFIG_HOME", c.xdg);
        EXPECT_EQ(GetAppDataSubfolder("Plumvane"), c.folder) << c.name;
    }
}

TEST_F(FoldersTest, EnsureAppDataFilePathCreatesMissingParentsOnce) {
    const fs::path config = m_root / "deep" / "config";
    m_environment.Set("XDG_CONFIG_HOME", config.string());
    const std::string expected = config.string() + "/Plumvane/sys.kq";

    // The first call creates both missing levels under the root plus the app subfolder; the second
    // call must return the same path without clearing the file written in between.
    EXPECT_EQ(EnsureAppDataFilePath("Plumvane", "sys.kq"), expected);
    EXPECT_TRUE(fs::is_directory(config / "Plumvane"));
    std::ofstream(config / "Plumvane" / "keep.txt") << "x";
    EXPECT_EQ(EnsureAppDataFilePath("Plumvane", "sys.kq"), expected);
    EXPECT_TRUE(fs::exists(config / "Plumvane" / "keep.txt"));
}

TEST_F(FoldersTest, EnsureAppDataFilePathGivesThePathWhenTheFolderCannotBeMade) {
    // A regular file where the config root should be makes folder creation fail; the path is still
    // returned, and the file is left as it was.
    std::ofstream(m_root / "blocker") << "a regular file where a folder should be";
    m_environment.Set("XDG_CONFIG_HOME", (m_root / "blocker").string());
    EXPECT_EQ(EnsureAppDataFilePath("Plumvane", "sys.kq"),
              (m_root / "blocker").string() + "/Plumvane/sys.kq");
    EXPECT_TRUE(fs::is_regular_file(m_root / "blocker"));
}

} // namespace
