#include "platform/system/shared_library.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(SharedLibraryTest, OpenedLibraryHandsOutItsFunctionsAndSaysWhichItLacks) {
    CSharedLibrary library(PLUMVANE_TEST_LIBRARY);
    ASSERT_TRUE(library.IsOpen()) << library.GetError();
    EXPECT_EQ(library.GetError(), "");
    int (*addOne)(int) = nullptr;
    ASSERT_TRUE(library.Bind("plumvane_test_add_one", addOne));
    EXPECT_EQ(addOne(41), 42);

    int (*absent)(int) = nullptr;
    EXPECT_FALSE(library.Bind("plumvane_test_absent", absent));
    EXPECT_EQ(absent, nullptr);
    EXPECT_NE(library.GetError().find("plumvane_test_absent"), std::string::npos)
        << library.GetError();

    library.Close();
    EXPECT_FALSE(library.IsOpen());
    EXPECT_FALSE(library.Bind("plumvane_test_add_one", addOne));
    EXPECT_EQ(addOne, nullptr);
}

// A library that calls a function no library defines is refused when opened, with the loader's
// reason, rather than opened and then ending the program at the first call of that function.
TEST(SharedLibraryTest, LibrariesThatCannotBeUsedWholeAreRefusedWithTheReason) {
    const struct {
        const char* file;
        const char* reason;
    } cases[] = {
        {PLUMVANE_TEST_UNRESOLVED_LIBRARY, "plumvane_test_nowhere"},
        {"libplumvane-not-installed.so.1", "libplumvane-not-installed.so.1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        CSharedLibrary library(c.file);
        EXPECT_FALSE(library.IsOpen());
        EXPECT_NE(library.GetError().find(c.reason), std::string::npos) << library.GetError();
        int (*addOne)(int) = nullptr;
        EXPECT_FALSE(library.Bind("plumvane_test_add_one", addOne));
        EXPECT_EQ(addOne, nullptr);
    }
}

} // namespace
