/*
 * Checks how the live controller window builds itself from the saved settings: which combo entries
 * and check boxes it selects, where its rows sit for the current layout metrics, which mode panel
 * shows, which saved layers appear on the room's canvas, and what closing it does to a playing
 * preview. Each test opens the controller through the fixture and inspects its children through
 * CLiveControllerFormProbe. Settings are written before OpenController because the assertions are
 * about what opening reads. Between cases the form is destroyed and the loop run until idle, so
 * every case starts from a newly created window.
 */
#include "controller_fixture.h"

#include "support/custom_module_panel_probe.h"
#include "support/emoticon_gallery_probe.h"
#include "support/live_controller_form_probe.h"
#include "support/media_files.h"
#include "support/media_preview_probe.h"
#include "widgets/auto_layout.h"

#include <filesystem>

namespace {

using controllertest::CControllerFixture;

// Bottom edge in the parent's coordinates: a control at top 40 with height 20 ends at 60.
int Bottom(const CWinControl& control) {
    return control.GetTop() + control.GetHeight();
}

// Fixture for the form tests, adding a snapshot of the controller's settings keys so a test can
// prove that opening changed none of them.
class CLiveControllerFormTest : public CControllerFixture {
protected:
    // Every key the controller's own rows write, "<none>" when missing.
    static std::vector<std::string> ReadControllerKeys() {
        std::vector<std::string> values;
        for (const char* key : {"model", "elf_site", "bg_image", "bg_gif", "elf_gif", "title_img",
                                "time_font", "time_color", "is_big", "show_elf", "show_time",
                                "show_title", "isBackgrop", "isRotate"})
            values.push_back(ReadConfigText(key, "<none>"));
        // The values keep the order of the key list, so two snapshots compare element by element.
        return values;
    }
};

// Each case starts from an empty settings file and writes only the keys it has. Missing or
// unusable values fall back: model "abc" or a missing model selects mode 0, elf_site "x" selects
// place 0, and a missing flag leaves both camera checks ticked. A model of "7" lies past the six
// entries and selects nothing (-1).
TEST_F(CLiveControllerFormTest, CreationReadsTheStatesFromSettingsWithoutWritingThem) {
    struct CCase {
        const char* model; // nullptr: key missing
        // Expected selection in the mode combo; only a value outside 0 to 5 gives -1.
        int index;
        const char* elfSite;
        // Expected selection in the elf place combo.
        int elfIndex;
        const char* flag; // isBackgrop and isRotate; nullptr: missing
        // Expected state of both camera checks, which share one stored value in every case.
        bool flagChecked;
    };
    const CCase cases[] = {
        {"0", 0, "4", 4, nullptr, true},   {"3", 3, "x", 0, "0", false},
        {"5", 5, nullptr, 0, "1", true},   {"7", -1, "2", 2, "0", false},
        {"abc", 0, "1", 1, nullptr, true}, {nullptr, 0, "0", 0, "1", true},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.model != nullptr ? c.model : "(missing)");
        // Removing the file keeps keys from the previous case out of a case that leaves them
        // missing.
        std::filesystem::remove(ConfigPath());
        WriteConfigText("update_day", "2026年12月9日");
        if (c.model != nullptr)
            WriteConfigText("model", c.model);
        if (c.elfSite != nullptr)
            WriteConfigText("elf_site", c.elfSite);
        if (c.flag != nullptr) {
            WriteConfigText("isBackgrop", c.flag);
            WriteConfigText("isRotate", c.flag);
        }
        // Taken before opening, so the comparison below catches any key that opening writes.
        const std::vector<std::string> before = ReadControllerKeys();

        OpenController();
        CLiveControllerForm& form = Controller();
        EXPECT_EQ(form.GetCaption(), "直播控制器-Plumvane");
        // Six entries give indexes 0 to 5, the range of the stored "model" values.
        EXPECT_EQ(CLiveControllerFormProbe(form).GetModeCombo().GetCount(), 6);
        EXPECT_EQ(CLiveControllerFormProbe(form).GetModeCombo().GetItemText(5), "带货模式");
        EXPECT_EQ(CLiveControllerFormProbe(form).GetModeCombo().GetSelectedIndex(), c.index);
        EXPECT_EQ(CLiveControllerFormProbe(form).GetElfPlaceCombo().GetSelectedIndex(), c.elfIndex);
        EXPECT_EQ(CLiveControllerFormProbe(form).GetCameraBackgroundCheck().IsChecked(),
                  c.flagChecked);
        EXPECT_EQ(CLiveControllerFormProbe(form).GetCameraRotateCheck().IsChecked(), c.flagChecked);
        // The camera check starts unticked whatever the settings hold.
        EXPECT_FALSE(CLiveControllerFormProbe(form).GetCameraCheck().IsChecked());
        // With nothing to show, opening writes none of the controller's keys: states set by
        // the program raise no handler.
        EXPECT_EQ(ReadControllerKeys(), before);
        // Opening raises no modal dialog in any case.
        EXPECT_TRUE(ptest::GetModalCalls().empty());
        // Destroying and running until idle lets this window's queued work finish before the next
        // case opens a new one.
        form.Destroy();
        ptest::RunUntilIdle();
    }
}

// Each row's position is rebuilt from the global metrics. Rows stack one line plus one gap apart:
// with gy 4 and h 20, row 1 is at 4, row2 at 28, row3 at 52 and row4 at 76.
TEST_F(CLiveControllerFormTest, SettingsRowsAreLaidOutFromTheLayoutMetrics) {
    OpenController();
    CLiveControllerForm& form = Controller();
    const int w = g_layoutCharWidth;
    const int h = g_layoutLineHeight;
    const int gx = g_layoutGapX;
    const int gy = g_layoutGapY;
    // Right edge in the parent's coordinates, used where a control is placed after another whose
    // width depends on its caption.
    auto right = [](const CWinControl& c) { return c.GetLeft() + c.GetWidth(); };
    struct CCase {
        const char* name;
        CWinControl& control;
        int left;
        int top;
        int width;
    };
    // A check box is never narrower than its mark and caption need.
    auto check = [](const CCheckBox& box, int width) {
        return std::max(width, box.GetCaptionFitWidth());
    };
    // Computed once because the title bar button's left depends on this width too.
    const int timeCheckWidth = check(CLiveControllerFormProbe(form).GetTimeCheck(), 5 * w);
    const int row2 = gy + h + gy;
    const int row3 = row2 + h + gy;
    const int row4 = row3 + h + gy;
    // Lefts either add up widths and gaps or start from another control's right edge. With gx 4
    // and w 8, the time check's left is 20 + 24 + 4 + 24 + 4 + 24 + 4 = 104.
    const CCase cases[] = {
        {"modeLabel", CLiveControllerFormProbe(form).GetModeLabel(), gx, gy, 6 * w},
        {"modeCombo", CLiveControllerFormProbe(form).GetModeCombo(), gx + 6 * w + gx, gy, 10 * w},
        {"bigScreenCheck", CLiveControllerFormProbe(form).GetBigScreenCheck(),
         right(CLiveControllerFormProbe(form).GetChangeBigScreenButton()) + gx, gy,
         check(CLiveControllerFormProbe(form).GetBigScreenCheck(), 5 * w)},
        {"changeElfButton", CLiveControllerFormProbe(form).GetChangeElfButton(), 5 * gx, row2,
         4 * w},
        {"elfPlaceCombo", CLiveControllerFormProbe(form).GetElfPlaceCombo(), 5 * gx + 4 * w + gx,
         row2, 4 * w},
        {"cameraRotateCheck", CLiveControllerFormProbe(form).GetCameraRotateCheck(),
         right(CLiveControllerFormProbe(form).GetCameraBackgroundCheck()) + gx, row2,
         check(CLiveControllerFormProbe(form).GetCameraRotateCheck(), 3 * w)},
        {"timeLabel", CLiveControllerFormProbe(form).GetTimeLabel(), 5 * gx, row3, 3 * w},
        {"timeColorButton", CLiveControllerFormProbe(form).GetTimeColorButton(),
         5 * gx + 3 * w + gx, row3, 3 * w},
        {"timeCheck", CLiveControllerFormProbe(form).GetTimeCheck(),
         5 * gx + 3 * w + gx + 3 * w + gx + 3 * w + gx, row3, timeCheckWidth},
        {"titleBarButton", CLiveControllerFormProbe(form).GetTitleBarButton(),
         5 * gx + 3 * w + gx + 3 * w + gx + 3 * w + gx + timeCheckWidth + gx, row3, 8 * w},
        {"themeLabel", CLiveControllerFormProbe(form).GetThemeLabel(), gx, row4, 4 * w},
        {"themePreview", CLiveControllerFormProbe(form).GetThemePreview(), gx + 4 * w + gx, row4,
         10 * w},
        {"clearAllButton", CLiveControllerFormProbe(form).GetClearAllButton(),
         right(CLiveControllerFormProbe(form).GetThemeCheck()) + gx, row4, 5 * w},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.control.GetLeft(), c.left);
        EXPECT_EQ(c.control.GetTop(), c.top);
        EXPECT_EQ(c.control.GetWidth(), c.width);
        // Every row control is exactly one line high.
        EXPECT_EQ(c.control.GetHeight(), h);
    }
    // The custom module panel sits six gaps right of the big screen check and two gaps from the
    // top.
    EXPECT_EQ(CLiveControllerFormProbe(form).GetCustomModulePanel().GetLeft(),
              right(CLiveControllerFormProbe(form).GetBigScreenCheck()) + 6 * gx);
    EXPECT_EQ(CLiveControllerFormProbe(form).GetCustomModulePanel().GetTop(), gy + gy);
    EXPECT_EQ(CLiveControllerFormProbe(form).GetChangeBackgroundButton().GetToolTip(),
              "选择图片文件更换背景图");
    EXPECT_EQ(CLiveControllerFormProbe(form).GetThemePreview().GetBackgroundColor(), 0xC0C0C0u);
}

// Mode -1 stores 7, a value outside the combo, and must behave like mode 0: no mode panel and no
// mode group.
TEST_F(CLiveControllerFormTest, OnlyTheCurrentModesPanelShowsAndTheEmoticonsFollowIt) {
    for (int mode = -1; mode <= 5; ++mode) {
        SCOPED_TRACE(mode);
        WriteConfigInt("model", mode < 0 ? 7 : mode);
        OpenController();
        CLiveControllerForm& form = Controller();
        const int t = g_layoutTop;
        // Exactly one mode panel is visible for modes 1 to 5 and none for the others.
        EXPECT_EQ(CLiveControllerFormProbe(form).GetMagicPanel().IsVisible(), mode == 1);
        EXPECT_EQ(CLiveControllerFormProbe(form).GetNineGridPanel().IsVisible(), mode == 2);
        EXPECT_EQ(CLiveControllerFormProbe(form).GetQuizPanel().IsVisible(), mode == 3);
        EXPECT_EQ(CLiveControllerFormProbe(form).GetCoursePanel().IsVisible(), mode == 4);
        EXPECT_EQ(CLiveControllerFormProbe(form).GetProductPanel().IsVisible(), mode == 5);
        EXPECT_EQ(CLiveControllerFormProbe(form).GetModeGroup().IsVisible(), mode > 0);
        // With a mode group, the stack is custom module panel, gap, mode group, then t before the
        // emoticons. Without one, the emoticons follow the theme row after t.
        if (mode > 0) {
            EXPECT_EQ(CLiveControllerFormProbe(form).GetModeGroup().GetTop(),
                      Bottom(CLiveControllerFormProbe(form).GetCustomModulePanel()) + g_layoutGapY);
            EXPECT_EQ(CLiveControllerFormProbe(form).GetEmoticonGroup().GetTop(),
                      Bottom(CLiveControllerFormProbe(form).GetModeGroup()) + t);
        } else {
            EXPECT_EQ(CLiveControllerFormProbe(form).GetEmoticonGroup().GetTop(),
                      Bottom(CLiveControllerFormProbe(form).GetThemeLabel()) + t);
        }
        // The form's width is the emoticon group's 56 characters plus a gap on each side and t.
        EXPECT_EQ(CLiveControllerFormProbe(form).GetEmoticonGroup().GetWidth(),
                  56 * g_layoutCharWidth);
        EXPECT_EQ(form.GetWidth(), 56 * g_layoutCharWidth + 2 * g_layoutGapX + t);
        // The height adds 2 * (gy + t) below the emoticons: a bottom of 400 with gy 4 and t 20
        // gives 448.
        EXPECT_EQ(form.GetHeight(), Bottom(CLiveControllerFormProbe(form).GetEmoticonGroup()) +
                                        2 * (g_layoutGapY + t));
        // Every control of the mode lies whole inside its parent and shows its caption whole.
        // The gallery's template tile waits above it, out of view, by design.
        EXPECT_EQ(
            ptest::FindControlsOutsideParents(
                form, {&CEmoticonGalleryProbe(CLiveControllerFormProbe(form).GetEmoticonGallery())
                            .GetTemplateTile()}),
            std::vector<std::string>());
        EXPECT_EQ(ptest::FindClippedCaptions(form), std::vector<std::string>());
        // The gallery starts one gap right of the emoticon editor.
        EXPECT_EQ(CLiveControllerFormProbe(form).GetEmoticonGallery().GetLeft(),
                  CLiveControllerFormProbe(form).GetEmoticonEditor().GetLeft() +
                      CLiveControllerFormProbe(form).GetEmoticonEditor().GetWidth() + g_layoutGapX);
        form.Destroy();
        ptest::RunUntilIdle();
    }
}

// Both the first and the second opening must show exactly one sprite per saved layer, so reopening
// may not add a duplicate.
TEST_F(CLiveControllerFormTest, FirstActivationShowsTheSavedLayersOnceEachAcrossReopening) {
    const std::string big = MakePicture("big.bmp", 90, 30);
    const std::string elf = MakePicture("elf.bmp", 40, 40);
    const std::string theme = MakePicture("theme.bmp", 200, 40);
    // Some flags are written as text and some as integers; both forms must be read as set.
    WriteConfigText("is_big", "1");
    WriteConfigText("bg_gif", big);
    WriteConfigText("show_elf", "1");
    WriteConfigText("elf_gif", elf);
    WriteConfigInt("show_time", 1);
    WriteConfigInt("show_title", 1);
    WriteConfigText("title_img", theme);

    // Until the controller is first opened the room shows its background only.
    EXPECT_TRUE(SpriteNames().empty());
    // The settings are not touched between the two openings, so both see the same stored state.
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening);
        OpenController();
        EXPECT_EQ(CountSprites("big"), 1);
        EXPECT_EQ(CountSprites("elf"), 1);
        EXPECT_EQ(CountSprites("time"), 1);
        EXPECT_EQ(CountSprites("title"), 1);
        // The check boxes mirror the stored flags on every opening.
        EXPECT_TRUE(CLiveControllerFormProbe(Controller()).GetBigScreenCheck().IsChecked());
        EXPECT_TRUE(CLiveControllerFormProbe(Controller()).GetElfCheck().IsChecked());
        EXPECT_TRUE(CLiveControllerFormProbe(Controller()).GetTimeCheck().IsChecked());
        EXPECT_TRUE(CLiveControllerFormProbe(Controller()).GetThemeCheck().IsChecked());
        EXPECT_TRUE(
            CLiveControllerFormProbe(Controller()).GetThemePreview().HasBackgroundPicture());
        Controller().Destroy();
        ptest::RunUntilIdle();
    }
    // Neither opening raises a modal dialog.
    EXPECT_TRUE(ptest::GetModalCalls().empty());
}

// The saved paths point under m_root at files that are never created.
TEST_F(CLiveControllerFormTest, MissingSavedPicturesAreForgottenSilently) {
    WriteConfigText("is_big", "1");
    WriteConfigText("bg_gif", (m_root / "gone.gif").string());
    WriteConfigInt("show_title", 1);
    WriteConfigText("title_img", (m_root / "gone.png").string());
    WriteConfigText("show_elf", "1");
    WriteConfigText("elf_gif", (m_root / "gone-elf.gif").string());
    OpenController();
    EXPECT_EQ(CountSprites("big"), 0);
    EXPECT_EQ(CountSprites("title"), 0);
    EXPECT_EQ(CountSprites("elf"), 0);
    // Read with "?" as the default, so an empty result proves the key was rewritten as empty, not
    // removed.
    EXPECT_EQ(ReadConfigText("bg_gif", "?"), "");
    EXPECT_EQ(ReadConfigText("title_img", "?"), "");
    // The elf's file is kept: only the big screen and the theme forget a missing picture.
    EXPECT_EQ(ReadConfigText("elf_gif", ""), (m_root / "gone-elf.gif").string());
    // The flag stays set and its check stays ticked although no sprite could be shown.
    EXPECT_EQ(ReadConfigText("is_big", ""), "1");
    EXPECT_TRUE(CLiveControllerFormProbe(Controller()).GetBigScreenCheck().IsChecked());
    EXPECT_TRUE(ptest::GetModalCalls().empty());
}

// A missing colour gives 0 on both the button and the clock. "255" gives 255 on both. "-1" gives
// COLOR_NONE on the button and 0xFFFFFFFF, which is -1 as an unsigned 32-bit value, on the clock.
TEST_F(CLiveControllerFormTest, TheClockTakesTheStoredColourAndNoColourAsMinusOne) {
    struct CCase {
        const char* color; // nullptr: missing
        std::uint32_t button;
        std::uint32_t clock;
    };
    const CCase cases[] = {
        {nullptr, 0u, 0u},
        {"255", 255u, 255u},
        {"-1", CColorButton::COLOR_NONE, 0xFFFFFFFFu},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.color != nullptr ? c.color : "(missing)");
        // The clock must be shown so that the "time" sprite exists.
        WriteConfigInt("show_time", 1);
        // The settings are not reset between cases: the missing case runs first while no colour is
        // stored, and "-1" overwrites "255".
        if (c.color != nullptr)
            WriteConfigText("time_color", c.color);
        OpenController();
        EXPECT_EQ(CLiveControllerFormProbe(Controller()).GetTimeColorButton().GetColor(), c.button);
        const int id = m_room.GetCanvas().FindSpriteByName("time");
        // Stops the case before FindSprite could be called with a negative id.
        ASSERT_GE(id, 0);
        EXPECT_EQ(m_room.GetCanvas().FindSprite(id)->textColor, c.clock);
        Controller().Destroy();
        ptest::RunUntilIdle();
    }
}

// The button's caption is chosen from the room's border style when the controller is activated: a
// borderless room gets one caption and a sizable frame the other.
TEST_F(CLiveControllerFormTest, TitleBarButtonFollowsTheRoomsFrameAtActivation) {
    m_room.SetBorderStyle(CWinForm::BORDER_NONE);
    OpenController();
    EXPECT_EQ(CLiveControllerFormProbe(Controller()).GetTitleBarButton().GetText(),
              "显示窗口标题栏");
    // The controller is reopened after the room's style changes, so the caption must come from the
    // new style.
    Controller().Destroy();
    m_room.SetBorderStyle(CWinForm::BORDER_SIZABLE);
    OpenController();
    EXPECT_EQ(CLiveControllerFormProbe(Controller()).GetTitleBarButton().GetText(),
              "隐藏窗口标题栏");
}

// The nine grid's display starts with an x origin of 20 pixels.
TEST_F(CLiveControllerFormTest, TheNineGridStartsTwentyPixelsIn) {
    OpenController();
    EXPECT_EQ(CLiveControllerFormProbe(Controller()).GetNineGridDisplay().GetOriginX(), 20);
}

// A closed controller plays nothing: the video last picked in its module preview stops with it,
// whether the close box destroys its window or the controller is put away hidden.
TEST_F(CLiveControllerFormTest, ClosingTheControllerClosesItsPreviewsVideo) {
    // Both rounds use the same generated file; creating it must succeed before any window opens.
    const std::string video = (m_root / "clip.mp4").string();
    ASSERT_TRUE(testenv::MakeMediaFile(testenv::CMediaFile::VIDEO, video));
    // The close box must destroy the window, while Hide keeps it; in both cases the player must
    // stop.
    for (const bool closeBox : {true, false}) {
        SCOPED_TRACE(closeBox ? "close box" : "hidden");
        OpenController();
        CCustomModulePanel& panel = CLiveControllerFormProbe(Controller()).GetCustomModulePanel();
        ptest::UserClick(CCustomModulePanelProbe(panel).GetVideoRadio());
        // The answer is queued before the click so that the file dialog returns this path.
        ptest::AnswerOpenFile(video);
        ptest::UserClick(CCustomModulePanelProbe(panel).GetVideoButton());
        // Waits until the picked file has passed its playable check before the preview's player is
        // inspected.
        ASSERT_TRUE(ptest::WaitForPlayableChecks());
        const CMediaPlayer& player =
            CMediaPreviewProbe(CCustomModulePanelProbe(panel).GetPreview()).GetPlayer();
        ptest::CFakeMediaBackend* engine = ptest::FindFakeMediaBackend(player);
        ASSERT_NE(engine, nullptr);
        ASSERT_EQ(engine->openedUrl, video);
        // The fake engine is driven through LOADED and PLAYING so that the player is known to be
        // playing; the UNDEFINED state after closing then comes from the close.
        engine->Emit(CMediaEvent::LOADED);
        engine->Emit(CMediaEvent::PLAYING);
        ASSERT_EQ(player.GetPlayState(), PLAYSTATE_PLAYING);

        if (closeBox)
            ptest::UserCloseBox(Controller());
        else
            Controller().Hide();
        ptest::RunUntilIdle();
        EXPECT_EQ(Controller().HasWindow(), !closeBox);
        EXPECT_EQ(player.GetPlayState(), PLAYSTATE_UNDEFINED);
        // The engine is gone, or told to open nothing.
        ptest::CFakeMediaBackend* left = ptest::FindFakeMediaBackend(player);
        EXPECT_TRUE(left == nullptr || left->openedUrl.empty());
        // Destroyed in both rounds, so the next round opens a new window.
        Controller().Destroy();
        ptest::RunUntilIdle();
    }
}

} // namespace
