/*
 * Picks videos for a custom module through the open-file dialog, the way the streamer does. A
 * playable file becomes the preview and can be added to the room, and the only modal call is the
 * dialog itself. Each unplayable kind raises a warning box that names the file and gives its
 * reason. After such a refusal the preview, the preview's player and the room's players all still
 * hold the earlier good file.
 */
#include "controller_fixture.h"
#include "support/custom_module_panel_probe.h"
#include "support/live_controller_form_probe.h"
#include "support/live_room_form_probe.h"
#include "support/media_files.h"
#include "support/media_preview_probe.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using testenv::CMediaFile;

class CUnplayablePickTest : public controllertest::CControllerFixture {
protected:
    // A failed write is only a non-fatal expectation, so the path is still returned and the test
    // goes on.
    std::string Make(CMediaFile kind, const std::string& name) const {
        const std::string path = (m_root / name).string();
        EXPECT_TRUE(testenv::MakeMediaFile(kind, path)) << name;
        return path;
    }

    // Returns the URLs of the room's custom players in probe order; each "加入" press on a video
    // module adds one entry.
    std::vector<std::string> RoomVideos() {
        std::vector<std::string> urls;
        for (const auto& player : CLiveRoomFormProbe(m_room).GetCustomPlayers())
            urls.push_back(player->GetUrl());
        return urls;
    }
};

// The streamer picks a video for a custom module as a user does, through the dialog. One that
// plays goes on air without a word; one that cannot play is refused in a box that says why, and
// neither the preview nor the room changes: "加入" still adds the video that plays.
TEST_F(CUnplayablePickTest, AVideoThatCannotPlayIsRefusedWithItsReasonAndNothingGoesOnAir) {
    const std::string good = Make(CMediaFile::VIDEO, "good.mp4");
    OpenController();
    CCustomModulePanelProbe panel(CLiveControllerFormProbe(Controller()).GetCustomModulePanel());
    ptest::UserClick(panel.GetVideoRadio());
    ptest::AnswerOpenFile(good);
    ptest::UserClick(panel.GetVideoButton());
    // The preview is read only after the pending playable checks report that they finished.
    ASSERT_TRUE(ptest::WaitForPlayableChecks());
    EXPECT_EQ(panel.GetPreview().GetFile(), good);
    ptest::UserClick(panel.GetAddButton());
    ASSERT_EQ(RoomVideos(), std::vector<std::string>{good});
    // The single modal call of a good pick is the file dialog, answered by AnswerOpenFile.
    const std::size_t modalsOfThePick = ptest::GetModalCalls().size();
    EXPECT_EQ(modalsOfThePick, 1u) << "a video that plays is taken without a box";

    struct CCase {
        CMediaFile kind;
        const char* name;
        const char* why;
    };
    const CCase cases[] = {
        {CMediaFile::CUT_VIDEO, "cut.mp4", "文件不完整：缺少MP4的索引信息，通常是录制时被中断"},
        {CMediaFile::SOUND_ONLY, "sound.mp4", "文件中只有声音，没有视频画面。"},
        {CMediaFile::COVER_ONLY, "cover.mp4", "文件中只有一张封面图片，没有视频画面。"},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bad = Make(c.kind, c.name);
        // Both answers are queued before the click: the file path for the dialog and IDOK for the
        // warning box that follows.
        ptest::AnswerOpenFile(bad);
        ptest::AnswerMessageBox(IDOK);
        ptest::UserClick(panel.GetVideoButton());
        ASSERT_TRUE(ptest::WaitForPlayableChecks());
        const ptest::CModalCall& box = ptest::GetLastModalCall();
        EXPECT_EQ(box.kind, ptest::CModalCallKind::MESSAGE_BOX);
        EXPECT_EQ(box.caption, "信息:");
        EXPECT_EQ(box.type, MB_OK | MB_ICONWARNING);
        EXPECT_NE(box.text.find("无法播放所选的视频文件:\n" + bad + "\n"), std::string::npos)
            << box.text;
        EXPECT_NE(box.text.find(c.why), std::string::npos) << box.text;
        EXPECT_EQ(panel.GetPreview().GetFile(), good);
        EXPECT_EQ(CMediaPreviewProbe(panel.GetPreview()).GetPlayer().GetUrl(), good);
        EXPECT_EQ(RoomVideos(), std::vector<std::string>{good});
    }
    // The final add appends a second copy of the good file, which shows the refused picks never
    // replaced what the panel held.
    ptest::UserClick(panel.GetAddButton());
    EXPECT_EQ(RoomVideos(), (std::vector<std::string>{good, good}));
}

} // namespace
