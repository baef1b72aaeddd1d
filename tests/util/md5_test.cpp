/*
 * Checks ComputeMd5Hex on byte vectors and ComputeFileMd5Hex on files against fixed pairs of input
 * and expected upper-case hex digest. Both tests share one list of pairs. The file test writes
 * each input to the same file in a fresh temporary directory, truncating it each time, and removes
 * the directory at the end.
 */
#include "util/md5.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct CMd5Vector {
    std::string text;
    const char* hex;
};

// RFC 1321's test suite in the update document's upper case, and a million "a"s, which
// the file reader takes in several chunks.
std::vector<CMd5Vector> KnownVectors() {
    return {
        {"", "D41D8CD98F00B204E9800998ECF8427E"},
        {"a", "0CC175B9C0F1B6A831C399E269772661"},
        {"abc", "900150983CD24FB0D6963F7D28E17F72"},
        {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
        {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "D174AB98D277D9F5A5611C2C9F419D9F"},
        {"1234567890123456789012345678901234567890123456789012345678901234567890123456789"
         "0",
         "57EDF4A22BE3C955AC49DA2E2107B67A"},
        {std::string(1000000, 'a'), "7707D6AE4E027C70EEA2A935C2296F21"},
    };
}

TEST(Md5Test, BytesGiveTheKnownFingerprints) {
    for (const CMd5Vector& vector : KnownVectors()) {
        // Long inputs are traced by their first 64 characters only.
        SCOPED_TRACE(vector.text.substr(0, 64));
        EXPECT_EQ(ComputeMd5Hex(std::vector<std::uint8_t>(vector.text.begin(), vector.text.end())),
                  vector.hex);
    }
}

TEST(Md5Test, FilesGiveTheKnownFingerprints) {
    std::string pattern = (fs::temp_directory_path() / "plumvane-md5-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path root = pattern;
    for (const CMd5Vector& vector : KnownVectors()) {
        SCOPED_TRACE(vector.text.substr(0, 64));
        const fs::path path = root / "installer.run";
        // Binary mode and truncation make the file hold exactly the input bytes, replacing the
        // previous case's longer content. The temporary stream is closed and flushed at the end of
        // this statement, before the hash is read.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << vector.text;
        EXPECT_EQ(ComputeFileMd5Hex(path.string()), vector.hex);
    }
    std::error_code error;
    // The non-throwing overload keeps cleanup from failing the test.
    fs::remove_all(root, error);
}

} // namespace
