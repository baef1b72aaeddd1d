#include "platform/media/media_module.h"
#include "platform/system/shared_library.h"
#include "platform/testing/platform_test.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>

extern "C" CMediaModule* PlumvaneMediaModule(int version);

namespace {

// A module built with another interface would be called through the wrong table: the entry
// refuses every version but its own, and the program takes no module that refuses its version.
TEST(MediaModuleVersion, TheModuleServesOnlyItsOwnInterfaceVersion) {
    Dl_info info{};
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&PlumvaneMediaModule), &info), 0);
    ASSERT_NE(info.dli_fname, nullptr);
    CSharedLibrary library(info.dli_fname);
    ASSERT_TRUE(library.IsOpen()) << library.GetError();
    CMediaModuleEntry entry = nullptr;
    ASSERT_TRUE(library.Bind(MEDIA_MODULE_ENTRY, entry));
    EXPECT_NE(entry(MEDIA_MODULE_VERSION), nullptr);
    for (const int other : {MEDIA_MODULE_VERSION - 1, MEDIA_MODULE_VERSION + 1, 0, -1}) {
        SCOPED_TRACE(other);
        EXPECT_EQ(entry(other), nullptr);
    }
}

TEST(MediaModuleVersion, AModuleOfAnotherVersionIsNotTaken) {
    for (const char* standIn : {PLUMVANE_STANDIN_MEDIA_BELOW, PLUMVANE_STANDIN_MEDIA_ABOVE}) {
        SCOPED_TRACE(standIn);
        ptest::SetMediaModuleFile(standIn);
        const CMediaModuleResult result = LoadMediaModule();
        ptest::SetMediaModuleFile("");
        EXPECT_EQ(result.module, nullptr);
        EXPECT_NE(result.error.find(standIn), std::string::npos) << result.error;
        EXPECT_NE(result.error.find("refused this version"), std::string::npos) << result.error;
    }
}

} // namespace
