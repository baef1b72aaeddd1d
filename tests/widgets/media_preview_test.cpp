/*
 * Tests the media preview, which shows a file as a still picture, an animated GIF or a video in
 * one of three stacked child controls, and plays a video again whenever it stops. SetUp installs a
 * fake media backend, writes a small sample of each kind into a per-test folder and creates a
 * preview on an open form. TearDown destroys the preview and the form before restoring the module
 * backend. The probe reaches the preview's children, the fake engine records opened URLs and play
 * calls and emits player events, and screen grabs taken after RunUntilIdle check what is drawn.
 */
#include "widgets/media_preview.h"

#include "platform/forms/win_form.h"
#include "platform/testing/fake_media.h"
#include "platform/testing/platform_test.h"
#include "support/media_preview_probe.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A 2 x 2 grey GIF with two frames, written byte by byte.
const std::vector<std::uint8_t> GIF_TWO_FRAMES = {
    'G',  'I',  'F',  '8',  '9',  'a',  0x02, 0x00, 0x02, 0x00, 0x80, 0x00, 0x00, // header
    0x80, 0x80, 0x80, 0x00, 0x00, 0x00,                                           // palette
    0x21, 0xF9, 0x04, 0x00, 0x0A, 0x00, 0x00, 0x00,                               // 100 ms
    0x2C, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x02, 0x00, 0x00,                   // frame 1
    0x02, 0x02, 0x84, 0x51, 0x00,                                                 //
    0x21, 0xF9, 0x04, 0x00, 0x0A, 0x00, 0x00, 0x00,                               // 100 ms
    0x2C, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x02, 0x00, 0x00,                   // frame 2
    0x02, 0x02, 0x84, 0x51, 0x00,                                                 //
    0x3B};

// A solid 24-bit BMP, 4 x 2 pixels, of one colour (0xRRGGBB; grey by default).
std::vector<std::uint8_t> MakeBmp(std::uint32_t rgb = 0x808080) {
    // The header describes a 4 by 2 image at 24 bits. Each row is 4 * 3 = 12 bytes, already a
    // multiple of 4, so eight pixels follow with no padding.
    std::vector<std::uint8_t> out = {'B', 'M', 78, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0,  0,
                                     4,   0,   0,  0, 2, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0,  0, 24, 0,
                                     0,   0,   0,  0, 0, 0, 0, 0, 0, 0, 0,  0, 0, 0, 0,  0, 0,  0};
    for (int pixel = 0; pixel < 8; ++pixel) {
        // Each pixel is written lowest byte first, so 0xFF0000 becomes 0x00, 0x00, 0xFF, in blue,
        // green, red order.
        out.push_back(static_cast<std::uint8_t>(rgb));
        out.push_back(static_cast<std::uint8_t>(rgb >> 8));
        out.push_back(static_cast<std::uint8_t>(rgb >> 16));
    }
    return out;
}

// The colour of an empty preview, the same as the picture panel's background checked in the first
// test.
constexpr std::uint32_t GREY_EMPTY = 0x808080;

void WriteFile(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

enum class CShown { PICTURE, GIF, PLAYER };

class MediaPreviewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The fake backend must be installed before the preview is created, so that the engine its
        // player makes is a fake.
        ptest::UseFakeMediaBackend();
        // Tests run in parallel processes: each gets a folder of its own.
        m_dir = fs::temp_directory_path() /
                ("plumvane_preview_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        WriteFile(m_dir / "still.bmp", MakeBmp());
        WriteFile(m_dir / "red.bmp", MakeBmp(0xFF0000));
        // blue.gif is the two-frame GIF with its first palette entry changed, so its frames differ
        // from the grey of an empty preview.
        std::vector<std::uint8_t> blue = GIF_TWO_FRAMES;
        blue[13] = 0x00; // the first palette entry, which every pixel uses
        blue[14] = 0x00;
        blue[15] = 0xFF;
        WriteFile(m_dir / "blue.gif", blue);
        WriteFile(m_dir / "anim.GIF", GIF_TWO_FRAMES);
        // Every video file holds the same eight bytes and differs only in name, so the kind these
        // files get is decided by the extension, in capitals too.
        for (const char* video : {"clip.mp4", "clip.mov", "clip.webm", "clip.ts", "00001.MTS"})
            WriteFile(m_dir / video, {0, 0, 0, 0x18, 'f', 't', 'y', 'p'});
        // BMP bytes under a .jpeg name, showing that pictures are decoded by their content.
        WriteFile(m_dir / "photo.jpeg", MakeBmp());
        // 8 x 4 red, lossy, as an encoder writes it.
        WriteFile(m_dir / "red.webp",
                  {0x52, 0x49, 0x46, 0x46, 0x3c, 0x00, 0x00, 0x00, 0x57, 0x45, 0x42, 0x50,
                   0x56, 0x50, 0x38, 0x20, 0x30, 0x00, 0x00, 0x00, 0xd0, 0x01, 0x00, 0x9d,
                   0x01, 0x2a, 0x08, 0x00, 0x04, 0x00, 0x02, 0x00, 0x34, 0x25, 0xa0, 0x02,
                   0x74, 0xba, 0x01, 0xf8, 0x00, 0x03, 0xb0, 0x00, 0xfe, 0xf0, 0xe8, 0xf7,
                   0xff, 0x20, 0xb9, 0x61, 0x75, 0xc8, 0xd7, 0xff, 0x20, 0x3f, 0xe4, 0x07,
                   0xfc, 0x80, 0xff, 0xf8, 0xf2, 0x00, 0x00, 0x00});
        // Two bytes of text, which no decoder takes as a picture.
        WriteFile(m_dir / "notes.txt", {'h', 'i'});
        ASSERT_NE(m_form.Open(), 0);
        m_preview = std::make_unique<CMediaPreview>();
        ASSERT_TRUE(m_preview->Create(m_form, 10, 10, 160, 90));
    }
    void TearDown() override {
        // The preview is destroyed first, while its form and the fake backend still exist.
        m_preview.reset();
        m_form.Destroy();
        ptest::UseModuleMediaBackend();
        fs::remove_all(m_dir);
    }

    std::string PathOf(const std::string& name) const { return (m_dir / name).string(); }
    // Finds the fake engine behind the preview's player. If there is none, the expectation fails
    // and a static spare is returned, so reads through the result stay defined and the test goes
    // on.
    ptest::CFakeMediaBackend& Fake() {
        ptest::CFakeMediaBackend* fake =
            ptest::FindFakeMediaBackend(CMediaPreviewProbe(*m_preview).GetPlayer());
        EXPECT_NE(fake, nullptr);
        static ptest::CFakeMediaBackend none;
        return fake ? *fake : none;
    }

    // Exactly one of the three children should be visible, and each is checked against the
    // expected kind.
    void ExpectShown(CShown shown) {
        EXPECT_EQ(CMediaPreviewProbe(*m_preview).GetPicturePanel().IsVisible(),
                  shown == CShown::PICTURE);
        EXPECT_EQ(CMediaPreviewProbe(*m_preview).GetGifView().IsVisible(), shown == CShown::GIF);
        EXPECT_EQ(CMediaPreviewProbe(*m_preview).GetPlayer().IsVisible(), shown == CShown::PLAYER);
    }

    fs::path m_dir;
    CWinForm m_form;
    std::unique_ptr<CMediaPreview> m_preview;
};

} // namespace

// A new preview shows the empty grey panel, and its player is in UI mode none, muted, at volume 0,
// set to start on its own and disabled until a video arrives.
TEST_F(MediaPreviewTest, StartsEmptyWithAMutedDisabledPlayer) {
    ExpectShown(CShown::PICTURE);
    EXPECT_FALSE(CMediaPreviewProbe(*m_preview).GetPicturePanel().HasBackgroundPicture());
    EXPECT_EQ(CMediaPreviewProbe(*m_preview).GetPicturePanel().GetBackgroundColor(), 0x808080u);
    EXPECT_TRUE(CMediaPreviewProbe(*m_preview).GetPicturePanel().IsBackgroundStretch());
    const CMediaPlayer& player = CMediaPreviewProbe(*m_preview).GetPlayer();
    EXPECT_EQ(player.GetUiMode(), "none");
    EXPECT_TRUE(player.IsStretchToFit());
    EXPECT_TRUE(player.IsMute());
    EXPECT_EQ(player.GetVolume(), 0);
    EXPECT_TRUE(player.IsAutoStart());
    EXPECT_TRUE(player.IsDisabled());
    EXPECT_EQ(m_preview->GetFile(), "");
    // Its engine comes with the first video, silent.
    EXPECT_EQ(ptest::FindFakeMediaBackend(player), nullptr);
    m_preview->ShowFile(PathOf("clip.mp4"));
    // The engine made for the first video takes over the player's mute setting and zero volume.
    EXPECT_TRUE(Fake().muted);
    EXPECT_EQ(Fake().volume, 0);
}

TEST_F(MediaPreviewTest, ShowsEachFileByItsType) {
    struct CCase {
        const char* name;
        std::string file;
        CShown shown;
        bool picture;    // the picture panel holds a picture
        bool gif;        // the GIF view holds frames
        std::string url; // the player's URL afterwards
    };
    // A .GIF in capitals goes to the GIF view alone, leaving the picture panel empty. A missing or
    // undecodable file still shows the picture panel, with no picture in it.
    const CCase cases[] = {
        {"picture", "still.bmp", CShown::PICTURE, true, false, ""},
        {"GIF in capitals, though also a picture", "anim.GIF", CShown::GIF, false, true, ""},
        {"video", "clip.mp4", CShown::PLAYER, false, false, "clip.mp4"},
        // Typed by name or picked: every container the room's players play.
        {"QuickTime", "clip.mov", CShown::PLAYER, false, false, "clip.mov"},
        {"WebM", "clip.webm", CShown::PLAYER, false, false, "clip.webm"},
        {"transport stream", "clip.ts", CShown::PLAYER, false, false, "clip.ts"},
        {"a camcorder's, in capitals", "00001.MTS", CShown::PLAYER, false, false, "00001.MTS"},
        // Shown as the room shows a picture it is given: decoded by its bytes, whatever its name.
        {"a picture named .jpeg", "photo.jpeg", CShown::PICTURE, true, false, ""},
        {"WebP", "red.webp", CShown::PICTURE, true, false, ""},
        {"text file", "notes.txt", CShown::PICTURE, false, false, ""},
        {"missing picture keeps its path", "gone.png", CShown::PICTURE, false, false, ""},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = PathOf(c.file);
        m_preview->ShowFile(path);
        ExpectShown(c.shown);
        // GetFile returns the path as given, even for a file that does not exist or shows nothing.
        EXPECT_EQ(m_preview->GetFile(), path);
        EXPECT_EQ(CMediaPreviewProbe(*m_preview).GetPicturePanel().HasBackgroundPicture(),
                  c.picture);
        if (c.shown == CShown::GIF) {
            // Braced: the assertion macro ends in an else of its own.
            EXPECT_EQ(CMediaPreviewProbe(*m_preview).GetGifView().GetFrameCount(), 2);
        }
        if (c.shown == CShown::PLAYER) {
            EXPECT_EQ(CMediaPreviewProbe(*m_preview).GetPlayer().GetUrl(), path);
            // The fake engine was asked to open the same full path.
            EXPECT_EQ(Fake().openedUrl, path);
        }
        // Clear after each case closes the player, so the next case starts with an empty URL.
        m_preview->Clear();
        EXPECT_EQ(CMediaPreviewProbe(*m_preview).GetPlayer().GetUrl(), "");
    }

    // The empty path and an unknown type also close the player and empty the GIF view.
    m_preview->ShowFile(PathOf("clip.mp4"));
    m_preview->ShowFile(PathOf("anim.GIF"));
    m_preview->ShowFile("");
    ExpectShown(CShown::PICTURE);
    EXPECT_EQ(CMediaPreviewProbe(*m_preview).GetPlayer().GetUrl(), "");
    EXPECT_FALSE(CMediaPreviewProbe(*m_preview).GetGifView().HasPicture());
    EXPECT_EQ(m_preview->GetFile(), "");
}

// Clear undoes what the last ShowFile put up: after a video it closes the engine's file, and after
// a GIF it empties the GIF view.
TEST_F(MediaPreviewTest, ClearEmptiesWhatTheStoredPathShows) {
    m_preview->ShowFile(PathOf("clip.mp4"));
    m_preview->Clear();
    ExpectShown(CShown::PICTURE);
    EXPECT_EQ(m_preview->GetFile(), "");
    EXPECT_EQ(CMediaPreviewProbe(*m_preview).GetPlayer().GetUrl(), "");
    EXPECT_EQ(Fake().openedUrl, "");

    m_preview->ShowFile(PathOf("anim.GIF"));
    m_preview->Clear();
    ExpectShown(CShown::PICTURE);
    EXPECT_FALSE(CMediaPreviewProbe(*m_preview).GetGifView().HasPicture());

    // A picture's Clear removes the picture only: a video shown before goes on behind it.
    m_preview->ShowFile(PathOf("clip.mp4"));
    m_preview->ShowFile(PathOf("still.bmp"));
    m_preview->Clear();
    ExpectShown(CShown::PICTURE);
    EXPECT_FALSE(CMediaPreviewProbe(*m_preview).GetPicturePanel().HasBackgroundPicture());
    // Only the picture is cleared; the video stays open behind it, even though the stored path is
    // now empty.
    EXPECT_EQ(CMediaPreviewProbe(*m_preview).GetPlayer().GetUrl(), PathOf("clip.mp4"));
    EXPECT_EQ(m_preview->GetFile(), "");
}

// Each engine event passes through the player's state mapping. The preview calls play again on
// opening, at the end of the media and on a stop, but not while playing or paused.
TEST_F(MediaPreviewTest, VideoPlaysAgainWheneverItStops) {
    m_preview->ShowFile(PathOf("clip.mp4"));
    ptest::CFakeMediaBackend& fake = Fake();
    struct CStep {
        const char* name;
        CMediaEvent event;
        int expectedState;
        bool playsAgain;
    };
    // The player turns engine events into its play states: opened 9, playing 3, ended 8 then 1.
    const CStep steps[] = {
        {"media opened", CMediaEvent::LOADED, PLAYSTATE_TRANSITIONING, true},
        {"playing", CMediaEvent::PLAYING, PLAYSTATE_PLAYING, false},
        {"paused", CMediaEvent::PAUSED, PLAYSTATE_PAUSED, false},
        {"end of the media", CMediaEvent::ENDED, PLAYSTATE_STOPPED, true},
        {"playing again", CMediaEvent::PLAYING, PLAYSTATE_PLAYING, false},
        {"stopped", CMediaEvent::STOPPED, PLAYSTATE_STOPPED, true},
    };
    for (const CStep& step : steps) {
        SCOPED_TRACE(step.name);
        const int before = fake.playCount;
        fake.Emit(step.event);
        EXPECT_EQ(CMediaPreviewProbe(*m_preview).GetPlayer().GetPlayState(), step.expectedState);
        // playCount counts the fake's play calls, so this difference is the restart caused by this
        // step alone.
        EXPECT_EQ(fake.playCount - before, step.playsAgain ? 1 : 0);
    }

    // A cleared preview's player reports nothing more and never restarts.
    m_preview->Clear();
    const int before = fake.playCount;
    fake.Emit(CMediaEvent::STOPPED);
    EXPECT_EQ(fake.playCount, before);
}

TEST_F(MediaPreviewTest, ReadyStatePlaysToo) {
    // Ready (10) is reported when the media opens without auto start; the preview plays then.
    int played = 0;
    // OnPlayStateChange takes a mutable player, while the probe only gives a const one.
    CMediaPlayer& player = const_cast<CMediaPlayer&>(CMediaPreviewProbe(*m_preview).GetPlayer());
    for (int state : {PLAYSTATE_READY, PLAYSTATE_TRANSITIONING, PLAYSTATE_STOPPED}) {
        // Each state starts from a freshly shown video, so one play per state makes 3 in all.
        m_preview->ShowFile(PathOf("clip.mp4"));
        const int before = Fake().playCount;
        m_preview->OnPlayStateChange(player, 0, state);
        played += Fake().playCount - before;
    }
    EXPECT_EQ(played, 3);
    // Playing, paused and media ended cause no play when they reach the handler directly.
    for (int state : {PLAYSTATE_PLAYING, PLAYSTATE_PAUSED, PLAYSTATE_MEDIA_ENDED}) {
        const int before = Fake().playCount;
        m_preview->OnPlayStateChange(player, 0, state);
        EXPECT_EQ(Fake().playCount, before) << state;
    }
}

// Hidden children are laid out too, so whichever child is shown next already fills the preview:
// all three sit at 0, 0 with its full 240 by 135.
TEST_F(MediaPreviewTest, ResizingStretchesEveryChildAlsoHiddenOnes) {
    m_preview->ShowFile(PathOf("clip.mp4"));
    m_preview->Move(20, 30, 240, 135);
    for (const CWinControl* child :
         {static_cast<const CWinControl*>(&CMediaPreviewProbe(*m_preview).GetPicturePanel()),
          static_cast<const CWinControl*>(&CMediaPreviewProbe(*m_preview).GetGifView()),
          static_cast<const CWinControl*>(&CMediaPreviewProbe(*m_preview).GetPlayer())}) {
        EXPECT_EQ(child->GetLeft(), 0);
        EXPECT_EQ(child->GetTop(), 0);
        EXPECT_EQ(child->GetWidth(), 240);
        EXPECT_EQ(child->GetHeight(), 135);
    }
}

// A bordered preview keeps its thin line in view: what it shows sits one pixel inside it.
TEST_F(MediaPreviewTest, ChildrenLeaveTheBorderInView) {
    // With the border on, each child is inset by one pixel on every side: 240 - 2 = 238 wide and
    // 135 - 2 = 133 high.
    m_preview->SetBorder(true);
    m_preview->Move(20, 30, 240, 135);
    for (const CWinControl* child :
         {static_cast<const CWinControl*>(&CMediaPreviewProbe(*m_preview).GetPicturePanel()),
          static_cast<const CWinControl*>(&CMediaPreviewProbe(*m_preview).GetGifView()),
          static_cast<const CWinControl*>(&CMediaPreviewProbe(*m_preview).GetPlayer())}) {
        EXPECT_EQ(child->GetLeft(), 1);
        EXPECT_EQ(child->GetTop(), 1);
        EXPECT_EQ(child->GetWidth(), 238);
        EXPECT_EQ(child->GetHeight(), 133);
    }
    // Empty, the preview is grey inside a line that stands out from it.
    EXPECT_EQ(ptest::GrabPixel(*m_preview, 5, 5), CMediaPreview::COLOR_PREVIEW_BACKGROUND);
    // The corners at 0, 0 and 239, 134 lie on the border line, which must differ from the
    // background.
    EXPECT_NE(ptest::GrabPixel(*m_preview, 0, 0), CMediaPreview::COLOR_PREVIEW_BACKGROUND);
    EXPECT_NE(ptest::GrabPixel(*m_preview, 239, 134), CMediaPreview::COLOR_PREVIEW_BACKGROUND);
}

// A copy of the player shares its core, so the fake engine outlives the preview, and any events it
// raises afterwards must not start playback again.
TEST_F(MediaPreviewTest, LatePlayerEventAfterDestructionReachesNothing) {
    m_preview->ShowFile(PathOf("clip.mp4"));
    const CMediaPlayer player =
        CMediaPreviewProbe(*m_preview).GetPlayer(); // keeps the player core alive
    ptest::CFakeMediaBackend* fake = ptest::FindFakeMediaBackend(player);
    ASSERT_NE(fake, nullptr);
    fake->Emit(CMediaEvent::LOADED);
    const int before = fake->playCount;
    // Destroying the preview while the copied player still holds the core is the case under test.
    m_preview.reset();
    fake->Emit(CMediaEvent::PLAYING);
    fake->Emit(CMediaEvent::ENDED);
    EXPECT_EQ(fake->playCount, before);
}

// A video path that does not exist still switches to the player and stores the path, but no engine
// is made and the preview is black.
TEST_F(MediaPreviewTest, MissingVideoGivesAnEmptyPlayerThatNeverPlays) {
    const std::string path = PathOf("gone.mp4");
    m_preview->ShowFile(path);
    ExpectShown(CShown::PLAYER);
    EXPECT_EQ(m_preview->GetFile(), path);
    EXPECT_EQ(CMediaPreviewProbe(*m_preview).GetPlayer().GetUrl(), path);
    // Nothing was handed to an engine; none was even made.
    EXPECT_EQ(ptest::FindFakeMediaBackend(CMediaPreviewProbe(*m_preview).GetPlayer()), nullptr);
    // The preview is black rather than the grey of an empty preview, because the player is now the
    // visible child.
    EXPECT_TRUE(ptest::GrabControl(*m_preview).IsAll(0x000000));

    // After a video that played, the engine of that video may still report and deliver frames:
    // the preview's loop never starts the missing file, and its player stays empty.
    m_preview->ShowFile(PathOf("clip.mp4"));
    ptest::CFakeMediaBackend& fake = Fake();
    fake.Emit(CMediaEvent::LOADED);
    // A red frame from the engine of the video that opened is drawn once RunUntilIdle runs.
    fake.DeliverFrame(0xFF0000);
    ptest::RunUntilIdle();
    ASSERT_TRUE(ptest::GrabControl(*m_preview).IsAll(0xFF0000));
    fake.DeliverFrame(0xFF0000);
    // Switching to the missing file closes the old engine's file, as openedUrl shows. After that,
    // its events and delivered frames must no longer reach the preview.
    m_preview->ShowFile(path);
    const int plays = fake.playCount;
    EXPECT_EQ(fake.openedUrl, "");
    fake.Emit(CMediaEvent::LOADED);
    fake.Emit(CMediaEvent::STOPPED);
    fake.DeliverFrame(0xFF0000);
    ptest::RunUntilIdle();
    EXPECT_EQ(fake.playCount, plays);
    // With no file loaded, the player's state stays undefined despite the events just emitted.
    EXPECT_EQ(CMediaPreviewProbe(*m_preview).GetPlayer().GetPlayState(), PLAYSTATE_UNDEFINED);
    EXPECT_TRUE(ptest::GrabControl(*m_preview).IsAll(0x000000));
}

// What the streamer sees after Clear, whatever was shown before: the empty grey panel, never
// a picture, GIF or video frame of an earlier file.
TEST_F(MediaPreviewTest, ClearedPreviewShowsNothingOfWhatCameBefore) {
    // Each case uses a fresh preview and, whenever an engine exists, a green frame from it, so any
    // trace of an earlier file that Clear leaves behind would be visible.
    const struct {
        const char* name;
        std::vector<std::string> shown;
    } cases[] = {
        {"picture", {"red.bmp"}},
        {"picture, then GIF", {"red.bmp", "blue.gif"}},
        {"picture, then video", {"red.bmp", "clip.mp4"}},
        {"picture, then missing video", {"red.bmp", "gone.mp4"}},
        {"picture, GIF, then video", {"red.bmp", "blue.gif", "clip.mp4"}},
        {"video, then picture", {"clip.mp4", "red.bmp"}},
        {"GIF", {"blue.gif"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Replacing the unique_ptr destroys the previous case's preview before the new one is
        // created.
        m_preview = std::make_unique<CMediaPreview>();
        ASSERT_TRUE(m_preview->Create(m_form, 10, 10, 160, 90));
        for (const std::string& name : c.shown) {
            m_preview->ShowFile(PathOf(name));
            // A frame goes only to a player that has an engine; a missing video has none.
            if (ptest::CFakeMediaBackend* engine =
                    ptest::FindFakeMediaBackend(CMediaPreviewProbe(*m_preview).GetPlayer()))
                engine->DeliverFrame(0x00FF00);
            ptest::RunUntilIdle();
        }
        // Something other than grey must be on screen before Clear; otherwise the check after it
        // would prove nothing.
        EXPECT_FALSE(ptest::GrabControl(*m_preview).IsAll(GREY_EMPTY));
        m_preview->Clear();
        ptest::RunUntilIdle();
        EXPECT_TRUE(ptest::GrabControl(*m_preview).IsAll(GREY_EMPTY));
    }
}
