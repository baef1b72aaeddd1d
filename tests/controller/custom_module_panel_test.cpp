/*
 * Tests the custom module panel, a control that builds a text, picture or video module and raises
 * add and clear events for it. Each test hosts a fresh panel in a 900 x 400 form and drives it
 * through simulated clicks, typing, spins and dialogs answered in advance. It then reads the
 * panel's child controls through a probe and checks the events caught in m_added and m_clears.
 * SetUp switches to the fake media backend and gives each test its own temporary folder holding a
 * still BMP and a playable video. TearDown undoes this in reverse order.
 */
#include "controller/custom_module_panel.h"

#include "platform/forms/win_form.h"
#include "platform/media/media_player.h"
#include "platform/testing/fake_media.h"
#include "platform/testing/platform_test.h"
#include "support/custom_module_panel_probe.h"
#include "support/media_files.h"
#include "util/font_text.h"
#include "widgets/auto_layout.h"
#include "widgets/file_choosers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A solid grey 24-bit BMP, 4 x 2 pixels.
std::vector<char> MakeBmp() {
    std::vector<char> out = {'B', 'M', 78, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0,  0,
                             4,   0,   0,  0, 2, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0,  0, 24, 0,
                             0,   0,   0,  0, 0, 0, 0, 0, 0, 0, 0,  0, 0, 0, 0,  0, 0,  0};
    // The pixel data follows the header: 4 x 2 pixels at three bytes each is 24 bytes, all set to
    // 0x80.
    out.resize(out.size() + 24, static_cast<char>(0x80));
    return out;
}

class CustomModulePanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The fake backend is chosen before any file or control is made, and TearDown switches
        // back to the module backend only after the panel and host are gone.
        ptest::UseFakeMediaBackend();
        // The process id and the test name together give every test run a folder of its own;
        // remove_all clears whatever an earlier run left there.
        m_dir = fs::temp_directory_path() /
                ("plumvane_custom_module_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        const std::vector<char> bmp = MakeBmp();
        std::ofstream(m_dir / "still.bmp", std::ios::binary).write(bmp.data(), bmp.size());
        // clip.mp4 is the playable video that the video tests pick through the answered open-file
        // dialog.
        ASSERT_TRUE(testenv::MakeMediaFile(testenv::CMediaFile::VIDEO, Path("clip.mp4")));
        // The host must report a nonzero result from Open before the panel is created inside it.
        ASSERT_NE(m_host.Open(), 0);
        m_host.Move(0, 0, 900, 400);
        m_panel = std::make_unique<CCustomModulePanel>();
        // The add handler keeps a copy of each module raised, so tests can compare the fields of
        // successive adds.
        m_panel->Bind(EVT_CUSTOM_MODULE_ADD,
                      [this](CObjectBase&, int, const CCustomModule& module) {
                          m_added.push_back(module);
                          return 0;
                      });
        m_panel->Bind(EVT_CUSTOM_MODULES_CLEAR, [this](CObjectBase&, int) {
            ++m_clears;
            return 0;
        });
        // The panel is created at 15, 10 with a 1 x 1 size, and the first test checks that it then
        // sizes itself from its own controls.
        ASSERT_TRUE(m_panel->Create(m_host, 15, 10, 1, 1));
    }
    void TearDown() override {
        // The panel goes before its host, and the idle run lets any queued notices finish before
        // the backend is switched back and the folder is removed.
        m_panel.reset();
        m_host.Destroy();
        ptest::RunUntilIdle();
        ptest::UseModuleMediaBackend();
        fs::remove_all(m_dir);
    }

    std::string Path(const std::string& name) const { return (m_dir / name).string(); }

    // Which of text edit, font, colour, preview, picture, video, width, height are visible.
    std::string Visible() const {
        std::string flags;
        CCustomModulePanel& p = *m_panel;
        for (const CWinControl* control : std::initializer_list<const CWinControl*>{
                 &CCustomModulePanelProbe(p).GetTextEdit(),
                 &CCustomModulePanelProbe(p).GetFontButton(),
                 &CCustomModulePanelProbe(p).GetColorButton(),
                 &CCustomModulePanelProbe(p).GetPreview(),
                 &CCustomModulePanelProbe(p).GetPictureButton(),
                 &CCustomModulePanelProbe(p).GetVideoButton(),
                 &CCustomModulePanelProbe(p).GetWidthEdit(),
                 &CCustomModulePanelProbe(p).GetHeightEdit()})
            flags += control->IsVisible() ? '1' : '0';
        return flags;
    }
    // Returns one character each for the text, picture and video radios; "100" means only the text
    // radio is checked.
    std::string Checked() const {
        std::string flags;
        for (const CRadioButton* radio : {&CCustomModulePanelProbe(*m_panel).GetTextRadio(),
                                          &CCustomModulePanelProbe(*m_panel).GetPictureRadio(),
                                          &CCustomModulePanelProbe(*m_panel).GetVideoRadio()})
            flags += radio->IsChecked() ? '1' : '0';
        return flags;
    }

    fs::path m_dir;
    CWinForm m_host;
    std::unique_ptr<CCustomModulePanel> m_panel;
    std::vector<CCustomModule> m_added;
    int m_clears = 0;
};

// A fresh panel is a text module: only the text radio is checked, and the size edits read 320 by
// 180.
TEST_F(CustomModulePanelTest, CreationStartsAsATextModuleOfSixteenByNine) {
    CCustomModulePanel& panel = *m_panel;
    EXPECT_EQ(CCustomModulePanelProbe(panel).GetCaptionLabel().GetText(), "自\r\n定\r\n义\r\n区");
    EXPECT_EQ(Checked(), "100");
    EXPECT_EQ(Visible(), "11100000");
    EXPECT_EQ(CCustomModulePanelProbe(panel).GetWidthEdit().GetText(), "320");
    EXPECT_EQ(CCustomModulePanelProbe(panel).GetHeightEdit().GetText(), "180");
    EXPECT_EQ(CCustomModulePanelProbe(panel).GetModule().type, CCustomModule::TYPE_TEXT);
    EXPECT_EQ(CCustomModulePanelProbe(panel).GetModule().width, 320);
    EXPECT_EQ(CCustomModulePanelProbe(panel).GetModule().height, 180);
    EXPECT_EQ(CCustomModulePanelProbe(panel).GetTextEdit().GetMaxLength(), 100);
    EXPECT_EQ(CCustomModulePanelProbe(panel).GetTextEdit().GetToolTip(),
              "最大文本长度100字符，含符号");
    EXPECT_EQ(CCustomModulePanelProbe(panel).GetWidthEdit().GetToolTip(), "图片或视频摆放的宽度");
    EXPECT_EQ(CCustomModulePanelProbe(panel).GetHeightEdit().GetToolTip(), "图片或视频摆放的高度");
    EXPECT_EQ(g_layoutTop, 15) << "the custom area sets the shared layout metrics";

    // Layout: the content area is 16 : 9 and spans the three radios; the panel ends 5 right of
    // the buttons and 10 below the last radio.
    const int areaHeight = CCustomModulePanelProbe(panel).GetVideoRadio().GetTop() +
                           CCustomModulePanelProbe(panel).GetVideoRadio().GetHeight() -
                           CCustomModulePanelProbe(panel).GetTextRadio().GetTop();
    EXPECT_EQ(CCustomModulePanelProbe(panel).GetTextEdit().GetHeight(), areaHeight);
    // The division comes first, so the width is a whole multiple of 16: an area 95 high gives 95 /
    // 9 = 10, and a width of 160.
    EXPECT_EQ(CCustomModulePanelProbe(panel).GetTextEdit().GetWidth(), areaHeight / 9 * 16);
    EXPECT_EQ(CCustomModulePanelProbe(panel).GetPreview().GetWidth(),
              CCustomModulePanelProbe(panel).GetTextEdit().GetWidth());
    EXPECT_GT(CCustomModulePanelProbe(panel).GetTextEdit().GetLeft(),
              CCustomModulePanelProbe(panel).GetTextRadio().GetLeft() +
                  CCustomModulePanelProbe(panel).GetTextRadio().GetWidth());
    // The width ends 5 past the cancel button and the height 10 below the video radio.
    EXPECT_EQ(panel.GetWidth(), CCustomModulePanelProbe(panel).GetCancelButton().GetLeft() +
                                    CCustomModulePanelProbe(panel).GetCancelButton().GetWidth() +
                                    5);
    EXPECT_EQ(panel.GetHeight(), CCustomModulePanelProbe(panel).GetVideoRadio().GetTop() +
                                     CCustomModulePanelProbe(panel).GetVideoRadio().GetHeight() +
                                     10);
    // The three buttons stack from top to bottom as add, cancel, clear.
    EXPECT_LT(CCustomModulePanelProbe(panel).GetAddButton().GetTop(),
              CCustomModulePanelProbe(panel).GetCancelButton().GetTop());
    EXPECT_LT(CCustomModulePanelProbe(panel).GetCancelButton().GetTop(),
              CCustomModulePanelProbe(panel).GetClearButton().GetTop());
}

// Text is the last case, so the test also checks the way back from video to the text controls.
TEST_F(CustomModulePanelTest, EachTypeShowsItsOwnControls) {
    struct Case {
        CRadioButton& radio;
        int type;
        const char* checked;
        const char* visible;
    } cases[] = {
        {CCustomModulePanelProbe(*m_panel).GetPictureRadio(), 2, "010", "00011011"},
        {CCustomModulePanelProbe(*m_panel).GetVideoRadio(), 3, "001", "00010111"},
        {CCustomModulePanelProbe(*m_panel).GetTextRadio(), 1, "100", "11100000"},
    };
    for (const Case& c : cases) {
        ptest::UserClick(c.radio);
        EXPECT_EQ(CCustomModulePanelProbe(*m_panel).GetModule().type, c.type);
        EXPECT_EQ(Checked(), c.checked) << c.type;
        EXPECT_EQ(Visible(), c.visible) << c.type;
    }
    // Type 4 is no known type, so after the text case the module stays of type 1.
    m_panel->SetModuleType(4);
    EXPECT_EQ(CCustomModulePanelProbe(*m_panel).GetModule().type, 1)
        << "an unknown type does nothing";
}

// Each case starts from the sizes the case before left, with one spin step taken as one unit.
TEST_F(CustomModulePanelTest, SizesFollowEachOtherAtSixteenByNine) {
    struct Case {
        bool width; // which edit the streamer changes
        int steps;
        const char* width_text;
        const char* height_text;
    } cases[] = {
        {true, 80, "400", "225"},   // 400 x 9 / 16
        {true, -300, "100", "56"},  // 56.25
        {false, 44, "177", "100"},  // 100 / 9 x 16 = 177.8
        {false, 350, "800", "450"}, // beyond the spin range, kept as computed
    };
    // The size edits show for a picture or a video module only.
    ptest::UserClick(CCustomModulePanelProbe(*m_panel).GetPictureRadio());
    for (const Case& c : cases) {
        ptest::UserSpin(c.width ? CCustomModulePanelProbe(*m_panel).GetWidthEdit()
                                : CCustomModulePanelProbe(*m_panel).GetHeightEdit(),
                        c.steps);
        EXPECT_EQ(CCustomModulePanelProbe(*m_panel).GetWidthEdit().GetText(), c.width_text);
        EXPECT_EQ(CCustomModulePanelProbe(*m_panel).GetHeightEdit().GetText(), c.height_text);
    }
    // "加入" reads both edits again, out-of-range width included.
    ptest::AnswerOpenFile(Path("still.bmp"));
    ptest::UserClick(CCustomModulePanelProbe(*m_panel).GetPictureButton());
    ptest::UserClick(CCustomModulePanelProbe(*m_panel).GetAddButton());
    ASSERT_EQ(m_added.size(), 1u);
    EXPECT_EQ(m_added[0].width, 800);
    EXPECT_EQ(m_added[0].height, 450);
}

// Text made only of spaces and a line break counts as empty: no module is raised, and a balloon
// points at the text edit.
TEST_F(CustomModulePanelTest, TextModulesNeedTextAndKeepTheirEntries) {
    CCustomModulePanel& panel = *m_panel;
    ptest::UserType(CCustomModulePanelProbe(panel).GetTextEdit(), " \r\n  ");
    ptest::UserClick(CCustomModulePanelProbe(panel).GetAddButton());
    EXPECT_TRUE(m_added.empty());
    ASSERT_EQ(ptest::GetBalloons().size(), 1u);
    EXPECT_EQ(ptest::GetBalloons()[0].control,
              CCustomModulePanelProbe(panel).GetTextEdit().GetHandle());
    EXPECT_EQ(ptest::GetBalloons()[0].title, "提示:");
    EXPECT_EQ(ptest::GetBalloons()[0].text, "请输入展示文本");

    // The font and colour dialogs are answered before their buttons are clicked, so each click
    // takes the answer at once.
    ptest::AnswerFont({"黑体", 24, true, false, false, false});
    ptest::UserClick(CCustomModulePanelProbe(panel).GetFontButton());
    ptest::AnswerColor(0x0000FF);
    ptest::UserClick(CCustomModulePanelProbe(panel).GetColorButton());
    ptest::UserType(CCustomModulePanelProbe(panel).GetTextEdit(), "  欢迎来到直播间 ");
    ptest::UserClick(CCustomModulePanelProbe(panel).GetAddButton());
    ptest::UserClick(CCustomModulePanelProbe(panel).GetAddButton());
    // The add button does not reset the panel after an add, so a second click raises an equal
    // module.
    ASSERT_EQ(m_added.size(), 2u) << "the same module can be added again";
    EXPECT_EQ(m_added[0], m_added[1]);
    EXPECT_EQ(m_added[0].type, CCustomModule::TYPE_TEXT);
    // Spaces at both ends of the typed text are trimmed before the module is raised.
    EXPECT_EQ(m_added[0].text, "欢迎来到直播间");
    EXPECT_EQ(m_added[0].fontText, "黑体,24,1,0,0,0,0");
    EXPECT_EQ(m_added[0].color, 0x0000FF);
    EXPECT_EQ(CCustomModulePanelProbe(panel).GetTextEdit().GetFont(), "黑体,24,1,0,0,0,0");

    // Choosing no colour sets the colour to -1.
    ptest::AnswerNoColor();
    ptest::UserClick(CCustomModulePanelProbe(panel).GetColorButton());
    EXPECT_EQ(CCustomModulePanelProbe(panel).GetModule().color, -1);
    ptest::CancelFont();
    ptest::UserClick(CCustomModulePanelProbe(panel).GetFontButton());
    EXPECT_EQ(CCustomModulePanelProbe(panel).GetModule().fontText, "黑体,24,1,0,0,0,0")
        << "a cancelled dialog keeps the font chosen before";
    EXPECT_EQ(CCustomModulePanelProbe(panel).GetTextEdit().GetFont(), "黑体,24,1,0,0,0,0");
    // The cancelled font dialog was opened with a preset face of 宋体, not the font chosen before.
    EXPECT_EQ(ptest::GetLastModalCall().presetFont.face, "宋体");
}

TEST_F(CustomModulePanelTest, PictureAndVideoModulesNeedAFile) {
    CCustomModulePanel& panel = *m_panel;
    // Adding a picture or video module with no file chosen shows an information box naming the
    // button to use, and raises nothing.
    ptest::UserClick(CCustomModulePanelProbe(panel).GetPictureRadio());
    ptest::AnswerMessageBox(IDOK);
    ptest::UserClick(CCustomModulePanelProbe(panel).GetAddButton());
    ASSERT_EQ(ptest::GetModalCalls().size(), 1u);
    EXPECT_EQ(ptest::GetModalCalls()[0].text, "请单击“选图片”按钮指定图片");
    EXPECT_EQ(ptest::GetModalCalls()[0].caption, "信息:");

    ptest::UserClick(CCustomModulePanelProbe(panel).GetVideoRadio());
    ptest::AnswerMessageBox(IDOK);
    ptest::UserClick(CCustomModulePanelProbe(panel).GetAddButton());
    ASSERT_EQ(ptest::GetModalCalls().size(), 2u);
    EXPECT_EQ(ptest::GetModalCalls()[1].text, "请单击“选视频”按钮指定加载的视频文件");
    EXPECT_EQ(ptest::GetModalCalls()[1].caption, "信息:");
    EXPECT_TRUE(m_added.empty());

    ptest::AnswerOpenFile(Path("clip.mp4"));
    ptest::UserClick(CCustomModulePanelProbe(panel).GetVideoButton());
    // The picked video is checked for playback apart from the click, so the test waits for that
    // check before it reads the preview.
    ASSERT_TRUE(ptest::WaitForPlayableChecks());
    EXPECT_EQ(ptest::GetModalCalls()[2].filter, FILTER_VIDEOS);
    EXPECT_EQ(CCustomModulePanelProbe(panel).GetPreview().GetFile(), Path("clip.mp4"));
    ptest::UserClick(CCustomModulePanelProbe(panel).GetAddButton());
    ASSERT_EQ(m_added.size(), 1u);
    EXPECT_EQ(m_added[0].type, CCustomModule::TYPE_VIDEO);
    EXPECT_EQ(m_added[0].videoPath, Path("clip.mp4"));
    // The video module keeps the default 320 by 180 size, since neither size edit was touched.
    EXPECT_EQ(m_added[0].width, 320);
    EXPECT_EQ(m_added[0].height, 180);
}

// The streamer picks again before the first pick has been tried: only the last pick counts, and
// the first says nothing, whether it would have been refused or taken.
TEST_F(CustomModulePanelTest, APickMadeWhileTheOneBeforeIsTriedReplacesIt) {
    CCustomModulePanel& panel = *m_panel;
    // cut.mp4 is a video the check refuses, as the box naming it below shows.
    ASSERT_TRUE(testenv::MakeMediaFile(testenv::CMediaFile::CUT_VIDEO, Path("cut.mp4")));
    ptest::UserClick(CCustomModulePanelProbe(panel).GetVideoRadio());
    // All three picks are made before any check has finished.
    for (const char* name : {"cut.mp4", "clip.mp4", "cut.mp4"}) {
        ptest::AnswerOpenFile(Path(name));
        ptest::UserClick(CCustomModulePanelProbe(panel).GetVideoButton());
    }
    ptest::AnswerMessageBox(IDOK);
    ASSERT_TRUE(ptest::WaitForPlayableChecks());
    // Three file dialogs and one box: only the last cut.mp4 pick reported a refusal, and it left
    // no video path.
    ASSERT_EQ(ptest::GetModalCalls().size(), 4u);
    EXPECT_NE(ptest::GetModalCalls()[3].text.find(Path("cut.mp4")), std::string::npos);
    EXPECT_EQ(CCustomModulePanelProbe(panel).GetModule().videoPath, "");

    ptest::AnswerOpenFile(Path("cut.mp4"));
    ptest::UserClick(CCustomModulePanelProbe(panel).GetVideoButton());
    ptest::AnswerOpenFile(Path("clip.mp4"));
    ptest::UserClick(CCustomModulePanelProbe(panel).GetVideoButton());
    ASSERT_TRUE(ptest::WaitForPlayableChecks());
    // Two more file dialogs and no box: the replaced cut.mp4 pick stayed silent, and clip.mp4 was
    // taken.
    EXPECT_EQ(ptest::GetModalCalls().size(), 6u) << "the replaced pick showed a box";
    EXPECT_EQ(CCustomModulePanelProbe(panel).GetModule().videoPath, Path("clip.mp4"));
    EXPECT_EQ(CCustomModulePanelProbe(panel).GetPreview().GetFile(), Path("clip.mp4"));
}

// Cancel returns the panel to text and empties the text edit and the preview, but the picked
// picture path is kept for the picture type.
TEST_F(CustomModulePanelTest, CancelReturnsToTextButKeepsTheChosenFiles) {
    CCustomModulePanel& panel = *m_panel;
    ptest::UserType(CCustomModulePanelProbe(panel).GetTextEdit(), "一段文字");
    ptest::UserClick(CCustomModulePanelProbe(panel).GetPictureRadio());
    ptest::AnswerOpenFile(Path("still.bmp"));
    ptest::UserClick(CCustomModulePanelProbe(panel).GetPictureButton());
    EXPECT_EQ(ptest::GetModalCalls()[0].filter, FILTER_ALL_PICTURES);
    EXPECT_EQ(CCustomModulePanelProbe(panel).GetPreview().GetFile(), Path("still.bmp"));

    ptest::UserClick(CCustomModulePanelProbe(panel).GetCancelButton());
    EXPECT_EQ(Checked(), "100");
    EXPECT_EQ(Visible(), "11100000");
    EXPECT_EQ(CCustomModulePanelProbe(panel).GetTextEdit().GetText(), "");
    EXPECT_EQ(CCustomModulePanelProbe(panel).GetPreview().GetFile(), "");

    ptest::UserClick(CCustomModulePanelProbe(panel).GetPictureRadio());
    // No new file was picked, yet the add raises a picture module with still.bmp.
    ptest::UserClick(CCustomModulePanelProbe(panel).GetAddButton());
    ASSERT_EQ(m_added.size(), 1u);
    EXPECT_EQ(m_added[0].type, CCustomModule::TYPE_PICTURE);
    EXPECT_EQ(m_added[0].picturePath, Path("still.bmp"));
}

// Clear asks a yes or no question first, and only a yes raises the clear event.
TEST_F(CustomModulePanelTest, ClearAsksFirst) {
    ptest::AnswerMessageBox(IDNO);
    ptest::UserClick(CCustomModulePanelProbe(*m_panel).GetClearButton());
    EXPECT_EQ(m_clears, 0);
    ASSERT_EQ(ptest::GetModalCalls().size(), 1u);
    EXPECT_EQ(ptest::GetModalCalls()[0].text, "是否清当前已创建的自定义模块?");
    EXPECT_EQ(ptest::GetModalCalls()[0].caption, "询问:");
    EXPECT_EQ(ptest::GetModalCalls()[0].type, MB_YESNO | MB_ICONQUESTION);
    ptest::AnswerMessageBox(IDYES);
    ptest::UserClick(CCustomModulePanelProbe(*m_panel).GetClearButton());
    EXPECT_EQ(m_clears, 1);
}

// Width and height compare with a tolerance: a difference of 0.0000005 still counts as equal,
// while one of 0.01 does not.
TEST(CustomModuleTest, EqualityComparesEveryFieldAndSizesWithinAMillionth) {
    CCustomModule a;
    a.type = 2;
    a.picturePath = "/p.png";
    a.width = 320;
    a.height = 180;
    CCustomModule b = a;
    EXPECT_EQ(a, b);
    b.height = 180.0000005;
    EXPECT_EQ(a, b);
    b.height = 180.01;
    EXPECT_FALSE(a == b);
    b = a;
    // Every other field, the colour included, must match exactly.
    b.color = -1;
    EXPECT_FALSE(a == b);
}

} // namespace
