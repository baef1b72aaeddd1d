#include "platform/core/message_loop.h"
#include "platform/media/engine/media_check.h"
#include "platform/media/playable_check.h"
#include "platform/testing/platform_test.h"
#include "support/media_files.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <thread>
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
    const auto first = CheckVideoPlayable(
        video, [&](const CMediaCheck& check) { answers.push_back(check.fault); });
    const auto second =
        CheckVideoPlayable(cut, [&](const CMediaCheck& check) { answers.push_back(check.fault); });
    ASSERT_TRUE(ptest::WaitForPlayableChecks());
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_NE(std::find(answers.begin(), answers.end(), CMediaFault::NONE), answers.end());
    EXPECT_NE(std::find(answers.begin(), answers.end(), CMediaFault::UNFINISHED), answers.end());
}

bool TurnWhile(const std::function<bool()>& busy, int limitMs = 20000) {
    return ptest::WaitWhile(busy, limitMs);
}

// The checker's process, stopped as soon as it runs: as one whose read on a stalled network
// share never returns, it never answers.
class CStoppedChecker {
public:
    CStoppedChecker() {
        ptest::WatchPlayableCheckProcesses([this](std::int64_t process) {
            m_process = static_cast<pid_t>(process);
            ::kill(m_process, SIGSTOP);
        });
    }
    ~CStoppedChecker() {
        ptest::WatchPlayableCheckProcesses(nullptr);
        GoOn();
    }
    CStoppedChecker(const CStoppedChecker&) = delete;
    CStoppedChecker& operator=(const CStoppedChecker&) = delete;

    bool WaitForProcess() {
        return TurnWhile([this] { return m_process.load() == 0; });
    }
    void GoOn() {
        if (m_process != 0)
            ::kill(m_process, SIGCONT);
    }
    // Whether the process is gone, reaped as well (a zombie still takes signals).
    bool IsGone() const { return ::kill(m_process, 0) != 0 && errno == ESRCH; }

private:
    std::atomic<pid_t> m_process{0};
};

int CountThreads() {
    return static_cast<int>(
        std::distance(fs::directory_iterator("/proc/self/task"), fs::directory_iterator()));
}

// A file that does not answer (the check's process never gets past its read) is refused once
// the check's time is up, as one that does not answer; its process is ended and reaped, and no
// thread of the program is left. A check called off (a newer pick, the picker closed) ends its
// process the same way and answers nothing.
TEST_F(MediaCheckTest, AFileThatNeverAnswersIsRefusedInTimeAndLeavesNothingBehind) {
    const std::string video = Make(CMediaFile::VIDEO, "plays.mp4");
    const int threads = CountThreads();
    {
        CStoppedChecker stopped;
        ptest::EnableVirtualTime(CLocalDateTime{2026, 12, 14, 3, 0, 0, 0, 1});
        std::vector<CMediaCheck> answers;
        const auto check = CheckVideoPlayable(
            video, [&](const CMediaCheck& answer) { answers.push_back(answer); });
        ASSERT_TRUE(stopped.WaitForProcess());
        ptest::AdvanceVirtualTime(LIMIT_CHECK_MS - 100);
        EXPECT_TRUE(answers.empty());
        ptest::AdvanceVirtualTime(200);
        ptest::DisableVirtualTime();
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0].fault, CMediaFault::NO_ANSWER);
        EXPECT_TRUE(TurnWhile([&] { return !stopped.IsGone(); }));
    }
    {
        CStoppedChecker stopped;
        bool answered = false;
        auto check = CheckVideoPlayable(video, [&](const CMediaCheck&) { answered = true; });
        ASSERT_TRUE(stopped.WaitForProcess());
        check.reset();
        EXPECT_TRUE(TurnWhile([&] { return !stopped.IsGone(); }));
        EXPECT_FALSE(answered);
    }
    EXPECT_TRUE(ptest::WaitForPlayableChecks());
    EXPECT_EQ(CountThreads(), threads);
}

// The check never holds the UI thread: while the file is being tried, the loop goes on.
TEST_F(MediaCheckTest, TheLoopTurnsWhileAFileIsChecked) {
    const std::string video = Make(CMediaFile::VIDEO, "plays.mp4");
    CStoppedChecker stopped;
    // A hang guard: a check that held the UI thread would hold it until the process goes on.
    std::promise<void> done;
    std::thread guard([&stopped, over = done.get_future()] {
        if (over.wait_for(std::chrono::seconds(20)) != std::future_status::ready)
            stopped.GoOn();
    });
    std::vector<CMediaFault> answers;
    bool turned = false;
    const auto check = CheckVideoPlayable(
        video, [&](const CMediaCheck& answer) { answers.push_back(answer.fault); });
    PostToUiThread([&] { turned = true; });
    EXPECT_TRUE(TurnWhile([&] { return !turned && answers.empty(); }));
    EXPECT_TRUE(turned);
    EXPECT_TRUE(answers.empty()) << "answered before the loop turned";
    stopped.GoOn();
    EXPECT_TRUE(ptest::WaitForPlayableChecks());
    EXPECT_EQ(answers, std::vector<CMediaFault>{CMediaFault::NONE});
    done.set_value();
    guard.join();
}

} // namespace
