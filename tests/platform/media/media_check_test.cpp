#include "platform/media/engine/media_check.h"
#include "platform/media/playable_check.h"
#include "platform/testing/platform_test.h"
#include "support/media_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using testenv::CMediaFile;

namespace {

class MediaCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() /
                ("plumvane_media_check_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    std::string Make(CMediaFile kind, const std::string& name) const {
        const std::string path = (m_dir / name).string();
        EXPECT_TRUE(testenv::MakeMediaFile(kind, path)) << name;
        return path;
    }
    std::string Write(const std::string& name, const std::string& bytes) const {
        const std::string path = (m_dir / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    fs::path m_dir;
};

// Each file the streamer may pick as a video is tried as a player would play it, and one that
// cannot play is told apart by what its container holds.
TEST_F(MediaCheckTest, AVideoIsTriedUpToItsFirstPictureAndAFailureSaysWhy) {
    struct CCase {
        const char* name;
        std::optional<CMediaFile> made;
        const char* bytes;
        CMediaFault fault;
    };
    const CCase cases[] = {
        {"plays.mp4", CMediaFile::VIDEO, "", CMediaFault::NONE},
        // Pictures that need a key frame from before the cut come first: the rest plays.
        {"cut-mid-group.ts", CMediaFile::MID_GROUP_TS, "", CMediaFault::NONE},
        {"cut.mp4", CMediaFile::CUT_VIDEO, "", CMediaFault::UNFINISHED},
        {"sound.mp4", CMediaFile::SOUND_ONLY, "", CMediaFault::SOUND_ONLY},
        {"cover.mp4", CMediaFile::COVER_ONLY, "", CMediaFault::COVER_ONLY},
        {"text.mp4", std::nullopt, "not a video at all, only words", CMediaFault::NOT_MEDIA},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = c.made ? Make(*c.made, c.name) : Write(c.name, c.bytes);
        const CMediaCheck check = CheckVideoFile(path);
        EXPECT_EQ(check.fault, c.fault) << check.detail;
        if (c.fault == CMediaFault::NONE) {
            EXPECT_EQ(check.frameWidth, 64);
            EXPECT_EQ(check.frameHeight, 36);
        }
    }
    EXPECT_EQ(CheckVideoFile((m_dir / "gone.mp4").string()).fault, CMediaFault::UNREADABLE);
    // A pipe with no writer would hold the first read for good.
    const std::string pipe = (m_dir / "pipe.mp4").string();
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_EQ(CheckVideoFile(pipe).fault, CMediaFault::UNREADABLE);
}

// A sound is tried as the emoticon's voice plays it: a WAV only, whatever its name says.
TEST_F(MediaCheckTest, ASoundUnderAWavNameIsToldByWhatItHolds) {
    struct CCase {
        const char* name;
        CMediaFile made;
        CMediaFault fault;
        const char* format;
    };
    const CCase cases[] = {
        {"tone.wav", CMediaFile::WAV, CMediaFault::NONE, ""},
        {"song.wav", CMediaFile::MP3_AS_WAV, CMediaFault::NOT_WAV, "mp3"},
        {"voice.wav", CMediaFile::AAC_AS_WAV, CMediaFault::NOT_WAV, "aac"},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        const CMediaCheck check = CheckSoundFile(Make(c.made, c.name));
        EXPECT_EQ(check.fault, c.fault);
        EXPECT_EQ(check.detail, c.format);
    }
    // A WAV whose header promises sound that is not there.
    const std::string empty = Write(
        "empty.wav", std::string("RIFF\x24\0\0\0WAVEfmt ", 16) +
                         std::string("\x10\0\0\0\x01\0\x01\0\x80\xbb\0\0\0\x77\x01\0\x02\0\x10\0"
                                     "data\0\0\0\0",
                                     28));
    EXPECT_EQ(CheckSoundFile(empty).fault, CMediaFault::NO_SOUND);
    EXPECT_EQ(CheckSoundFile((m_dir / "gone.wav").string()).fault, CMediaFault::UNREADABLE);
}

// The platform's check opens the module off the UI thread and answers each file on it.
TEST_F(MediaCheckTest, ThePlatformsCheckAnswersOnTheUiThreadThroughTheModule) {
    const std::string video = Make(CMediaFile::VIDEO, "plays.mp4");
    const std::string cut = Make(CMediaFile::CUT_VIDEO, "cut.mp4");
    std::vector<CMediaFault> answers;
    CheckVideoPlayable(
        video, [&](const CMediaCheck& check) { answers.push_back(check.fault); });
    CheckVideoPlayable(cut, [&](const CMediaCheck& check) { answers.push_back(check.fault); });
    ASSERT_TRUE(ptest::WaitForPlayableChecks());
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_NE(std::find(answers.begin(), answers.end(), CMediaFault::NONE), answers.end());
    EXPECT_NE(std::find(answers.begin(), answers.end(), CMediaFault::UNFINISHED), answers.end());
}

} // namespace
