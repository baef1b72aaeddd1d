#include "controller_fixture.h"

#include "platform/controls/common_dialogs.h"
#include "platform/media/camera_source.h"
#include "platform/testing/fake_camera.h"
#include "support/live_controller_form_probe.h"
#include "support/picture_files.h"
#include "widgets/file_choosers.h"

#include <filesystem>
#include <optional>

namespace {

using controllertest::CControllerFixture;

class CLiveControllerSettingsTest : public CControllerFixture {
protected:
    void SetUp() override {
        CControllerFixture::SetUp();
        OpenController();
    }

    CLiveControllerForm& Form() { return Controller(); }

    // The sprite's position, or (-1, -1) when there is no such sprite.
    std::pair<int, int> SpritePosition(const std::string& name) {
        const int id = m_room.GetCanvas().FindSpriteByName(name);
        if (id < 0)
            return {-1, -1};
        const auto sprite = m_room.GetCanvas().FindSprite(id);
        return {sprite->x, sprite->y};
    }
};

TEST_F(CLiveControllerSettingsTest, BigScreenBoxShowsAUsablePictureAndForgetsAMissingOne) {
    const std::string big = MakePicture("big.bmp", 90, 30);
    const std::string gone = (m_root / "gone.gif").string();
    struct CCase {
        std::string path;
        int sprites;
        std::string keptPath;
    };
    const CCase cases[] = {{big, 1, big}, {gone, 0, ""}};
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.path);
        WriteConfigText("bg_gif", c.path);
        ptest::UserClick(CLiveControllerFormProbe(Form()).GetBigScreenCheck());
        EXPECT_EQ(ReadConfigText("is_big", ""), "1");
        EXPECT_EQ(CountSprites("big"), c.sprites);
        EXPECT_EQ(ReadConfigText("bg_gif", "?"), c.keptPath);
        ptest::UserClick(CLiveControllerFormProbe(Form()).GetBigScreenCheck());
        EXPECT_EQ(ReadConfigText("is_big", ""), "0");
        EXPECT_EQ(CountSprites("big"), 0);
    }
    EXPECT_TRUE(ptest::GetModalCalls().empty());
}

TEST_F(CLiveControllerSettingsTest, ElfBoxReportsWhatIsMissingAndStaysChecked) {
    const std::string elf = MakePicture("elf.bmp", 40, 40);
    struct CCase {
        std::string path;
        const char* site;
        const char* message; // nullptr: the elf shows
    };
    const CCase cases[] = {
        {(m_root / "gone.gif").string(), "0", "未选择精灵的图片或者图片文件已不可用！"},
        {"", "0", "未选择精灵的图片或者图片文件已不可用！"},
        {elf, "-1", "未选择精灵的放置位置!"},
        {elf, "1", nullptr},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.path + " / " + c.site);
        WriteConfigText("elf_gif", c.path);
        WriteConfigText("elf_site", c.site);
        if (c.message != nullptr)
            ptest::AnswerMessageBox(IDOK);
        const std::size_t before = ptest::GetModalCalls().size();
        ptest::UserClick(CLiveControllerFormProbe(Form()).GetElfCheck());
        EXPECT_TRUE(CLiveControllerFormProbe(Form()).GetElfCheck().IsChecked());
        EXPECT_EQ(ReadConfigText("show_elf", ""), "1");
        if (c.message != nullptr) {
            ASSERT_EQ(ptest::GetModalCalls().size(), before + 1);
            EXPECT_EQ(ptest::GetLastModalCall().text, c.message);
            EXPECT_EQ(ptest::GetLastModalCall().caption, "信息:");
            EXPECT_EQ(CountSprites("elf"), 0);
        } else {
            EXPECT_EQ(ptest::GetModalCalls().size(), before);
            EXPECT_EQ(CountSprites("elf"), 1);
        }
        ptest::UserClick(CLiveControllerFormProbe(Form()).GetElfCheck());
        EXPECT_EQ(ReadConfigText("show_elf", ""), "0");
        EXPECT_EQ(CountSprites("elf"), 0);
    }
}

TEST_F(CLiveControllerSettingsTest, ClockAndThemeBoxesShowHideAndStore) {
    ptest::UserClick(CLiveControllerFormProbe(Form()).GetTimeCheck());
    EXPECT_EQ(ReadConfigText("show_time", ""), "1");
    EXPECT_EQ(CountSprites("time"), 1);
    ptest::UserClick(CLiveControllerFormProbe(Form()).GetTimeCheck());
    EXPECT_EQ(ReadConfigText("show_time", ""), "0");
    EXPECT_EQ(CountSprites("time"), 0);

    // A theme without a usable picture is reported; the box and its key stay on.
    ptest::AnswerMessageBox(IDOK);
    ptest::UserClick(CLiveControllerFormProbe(Form()).GetThemeCheck());
    ASSERT_EQ(ptest::GetModalCalls().size(), 1u);
    EXPECT_EQ(ptest::GetModalCalls()[0].text, "未选择主题图片或者图片不可用!");
    EXPECT_EQ(ReadConfigText("show_title", ""), "1");
    EXPECT_TRUE(CLiveControllerFormProbe(Form()).GetThemeCheck().IsChecked());
    ptest::UserClick(CLiveControllerFormProbe(Form()).GetThemeCheck());

    WriteConfigText("title_img", MakePicture("theme.bmp", 200, 40));
    ptest::UserClick(CLiveControllerFormProbe(Form()).GetThemeCheck());
    EXPECT_EQ(CountSprites("title"), 1);
    ptest::UserClick(CLiveControllerFormProbe(Form()).GetThemeCheck());
    EXPECT_EQ(CountSprites("title"), 0);
    EXPECT_EQ(ReadConfigText("show_title", ""), "0");
}

TEST_F(CLiveControllerSettingsTest, CameraOptionBoxesOnlyStoreTheirSetting) {
    struct CCase {
        CCheckBox& box;
        const char* key;
    };
    const CCase cases[] = {
        {CLiveControllerFormProbe(Form()).GetCameraBackgroundCheck(), "isBackgrop"},
        {CLiveControllerFormProbe(Form()).GetCameraRotateCheck(), "isRotate"}};
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.key);
        ptest::UserClick(c.box);
        EXPECT_EQ(ReadConfigText(c.key, ""), "0");
        ptest::UserClick(c.box);
        EXPECT_EQ(ReadConfigText(c.key, ""), "1");
    }
    EXPECT_TRUE(SpriteNames().empty());
}

TEST_F(CLiveControllerSettingsTest, CameraBoxStopsTheCaptureEvenAfterClearAll) {
    auto camera = std::make_shared<ptest::CFakeCamera>();
    ptest::UseFakeCamera(camera);
    ptest::UserClick(CLiveControllerFormProbe(Form()).GetCameraCheck());
    EXPECT_EQ(camera->GetStartCount(), 1);
    EXPECT_EQ(camera->GetLiveSourceCount(), 1);

    // Clearing everything takes the camera picture away while the box stays checked; unchecking
    // it must still switch the device off.
    ptest::AnswerMessageBox(IDYES);
    ptest::UserClick(CLiveControllerFormProbe(Form()).GetClearAllButton());
    ptest::UserClick(CLiveControllerFormProbe(Form()).GetCameraCheck());
    EXPECT_FALSE(camera->IsCapturing());
    EXPECT_EQ(camera->GetLiveSourceCount(), 0);

    ptest::UserClick(CLiveControllerFormProbe(Form()).GetCameraCheck());
    EXPECT_EQ(camera->GetStartCount(), 2);
    ptest::UserClick(CLiveControllerFormProbe(Form()).GetCameraCheck());
    EXPECT_EQ(camera->GetLiveSourceCount(), 0);
    ptest::UseRealCameras();
}

// 换背景 with the files the all-pictures filter offers: a TIFF is shown; a picture that cannot
// be decoded is stored as picked, leaves the room's picture on air, and a box names the file.
TEST_F(CLiveControllerSettingsTest, BackgroundPickedThatCannotBeShownKeepsTheRoomAndSaysSo) {
    const std::string tiff =
        testenv::WriteBytes(m_root / "room.tif", testenv::MakeSolidTiff(9, 16, 0x20, 0x80, 0xC0));
    const std::uint32_t TIFF_COLOR = 0x00C08020;
    ptest::AnswerOpenFile(tiff);
    ptest::UserClick(CLiveControllerFormProbe(Form()).GetChangeBackgroundButton());
    EXPECT_EQ(ptest::GrabCanvas(m_room.GetCanvas()).At(225, 400), TIFF_COLOR);
    ASSERT_FALSE(ptest::GetModalCalls().empty());
    EXPECT_EQ(ptest::GetModalCalls().back().kind, ptest::CModalCallKind::OPEN_FILE);

    for (const auto& [name, bytes] : {std::pair{"cut.png", testenv::MakeCutShortPng()},
                                      std::pair{"drawing.emf", testenv::MakeEmfHeader()}}) {
        SCOPED_TRACE(name);
        const std::string path = testenv::WriteBytes(m_root / name, bytes);
        ptest::AnswerOpenFile(path);
        ptest::AnswerMessageBox(IDOK);
        ptest::UserClick(CLiveControllerFormProbe(Form()).GetChangeBackgroundButton());
        EXPECT_EQ(ReadConfigText("bg_image", ""), path);
        for (const auto& [x, y] : {std::pair{0, 0}, {449, 799}, {225, 400}})
            EXPECT_EQ(ptest::GrabCanvas(m_room.GetCanvas()).At(x, y), TIFF_COLOR);
        ASSERT_FALSE(ptest::GetModalCalls().empty());
        const ptest::CModalCall& box = ptest::GetModalCalls().back();
        EXPECT_EQ(box.kind, ptest::CModalCallKind::MESSAGE_BOX);
        EXPECT_NE(box.text.find(path), std::string::npos) << box.text;
        EXPECT_NE(box.text.find("无法显示"), std::string::npos) << box.text;
        EXPECT_EQ(ptest::GetPendingAnswerCount(), 0);
    }
}

TEST_F(CLiveControllerSettingsTest, PickersStoreTheChoiceAndCancelKeepsBackgroundAndBigScreen) {
    const std::string background = MakePicture("room.bmp", 45, 80);
    const std::string big = MakePicture("big.bmp", 90, 30);
    WriteConfigText("bg_image", "before.png");
    WriteConfigText("bg_gif", "before.gif");
    ptest::CancelOpenFile();
    ptest::UserClick(CLiveControllerFormProbe(Form()).GetChangeBackgroundButton());
    ptest::CancelOpenFile();
    ptest::UserClick(CLiveControllerFormProbe(Form()).GetChangeBigScreenButton());
    EXPECT_EQ(ReadConfigText("bg_image", ""), "before.png");
    EXPECT_EQ(ReadConfigText("bg_gif", ""), "before.gif");

    ptest::AnswerOpenFile(background);
    ptest::UserClick(CLiveControllerFormProbe(Form()).GetChangeBackgroundButton());
    EXPECT_EQ(ReadConfigText("bg_image", ""), background);
    EXPECT_EQ(ptest::GetLastModalCall().filter, FILTER_ALL_PICTURES);

    // With the big screen switched off a new picture is stored, not shown, until it is switched
    // on.
    ptest::AnswerOpenFile(big);
    ptest::UserClick(CLiveControllerFormProbe(Form()).GetChangeBigScreenButton());
    EXPECT_EQ(ptest::GetLastModalCall().filter, FILTER_GIF);
    EXPECT_EQ(ReadConfigText("bg_gif", ""), big);
    EXPECT_EQ(CountSprites("big"), 0);
    ptest::UserClick(CLiveControllerFormProbe(Form()).GetBigScreenCheck());
    EXPECT_EQ(CountSprites("big"), 1);
}

TEST_F(CLiveControllerSettingsTest, ThemePickerUpdatesThePreviewEvenWhileTheThemeIsOff) {
    const std::string theme = MakePicture("theme.bmp", 200, 40);
    ptest::AnswerOpenFile(theme);
    ptest::UserClick(CLiveControllerFormProbe(Form()).GetChangeThemeButton());
    EXPECT_EQ(ReadConfigText("title_img", ""), theme);
    EXPECT_TRUE(CLiveControllerFormProbe(Form()).GetThemePreview().HasBackgroundPicture());
    EXPECT_EQ(CountSprites("title"), 0);

    WriteConfigInt("show_title", 1);
    const std::string other = MakePicture("theme2.bmp", 100, 40);
    ptest::AnswerOpenFile(other);
    ptest::UserClick(CLiveControllerFormProbe(Form()).GetChangeThemeButton());
    EXPECT_EQ(CountSprites("title"), 1);
}

// A theme picked that cannot be decoded is stored as picked, but the title on air keeps its
// picture and size, and a box names the file.
TEST_F(CLiveControllerSettingsTest, ThemePickedThatCannotBeShownKeepsTheTitleOnAir) {
    WriteConfigInt("show_title", 1);
    ptest::AnswerOpenFile(MakePicture("theme.bmp", 100, 40));
    ptest::UserClick(CLiveControllerFormProbe(Form()).GetChangeThemeButton());
    auto shownTitle = [this] {
        const int id = m_room.GetCanvas().FindSpriteByName("title");
        return id < 0 ? std::nullopt : m_room.GetCanvas().FindSprite(id);
    };
    ASSERT_TRUE(shownTitle().has_value());
    EXPECT_EQ(shownTitle()->naturalWidth, 100);
    EXPECT_EQ(shownTitle()->scaleX, 4000);
    EXPECT_EQ(shownTitle()->scaleY, 2000);

    for (const auto& [name, bytes] : {std::pair{"cut.png", testenv::MakeCutShortPng()},
                                      std::pair{"drawing.emf", testenv::MakeEmfHeader()}}) {
        SCOPED_TRACE(name);
        const std::string path = testenv::WriteBytes(m_root / name, bytes);
        ptest::AnswerOpenFile(path);
        ptest::AnswerMessageBox(IDOK);
        ptest::UserClick(CLiveControllerFormProbe(Form()).GetChangeThemeButton());
        EXPECT_EQ(ReadConfigText("title_img", ""), path);
        EXPECT_EQ(CountSprites("title"), 1);
        ASSERT_TRUE(shownTitle().has_value());
        EXPECT_TRUE(shownTitle()->hasPicture);
        EXPECT_EQ(shownTitle()->naturalWidth, 100);
        EXPECT_EQ(shownTitle()->naturalHeight, 40);
        EXPECT_EQ(shownTitle()->scaleX, 4000);
        EXPECT_EQ(shownTitle()->scaleY, 2000);
        ASSERT_FALSE(ptest::GetModalCalls().empty());
        const ptest::CModalCall& box = ptest::GetModalCalls().back();
        EXPECT_EQ(box.kind, ptest::CModalCallKind::MESSAGE_BOX);
        EXPECT_NE(box.text.find(path), std::string::npos) << box.text;
        EXPECT_EQ(ptest::GetPendingAnswerCount(), 0);
    }
}

TEST_F(CLiveControllerSettingsTest, ElfPickerShowsTheNewElfOnlyWhileTheElfIsOn) {
    const std::string elf = MakePicture("elf.bmp", 40, 40);
    ptest::AnswerOpenFile(elf);
    ptest::UserClick(CLiveControllerFormProbe(Form()).GetChangeElfButton());
    EXPECT_EQ(ReadConfigText("elf_gif", ""), elf);
    EXPECT_EQ(CountSprites("elf"), 0);

    WriteConfigText("show_elf", "1");
    ptest::AnswerOpenFile(elf);
    ptest::UserClick(CLiveControllerFormProbe(Form()).GetChangeElfButton());
    EXPECT_EQ(CountSprites("elf"), 1);
}

TEST_F(CLiveControllerSettingsTest, ClockFontAndColourRestyleAShownClock) {
    WriteConfigInt("show_time", 1);
    ptest::UserClick(CLiveControllerFormProbe(Form()).GetTimeCheck());
    ASSERT_EQ(CountSprites("time"), 1);

    ptest::AnswerFont({"宋体", 20, true, false, false, false});
    ptest::UserClick(CLiveControllerFormProbe(Form()).GetTimeFontButton());
    const std::string font = ReadConfigText("time_font", "");
    EXPECT_EQ(font.rfind("宋体,20,", 0), 0u) << font;

    ptest::AnswerNoColor();
    ptest::UserClick(CLiveControllerFormProbe(Form()).GetTimeColorButton());
    EXPECT_EQ(ReadConfigText("time_color", ""), "-1");
    const int id = m_room.GetCanvas().FindSpriteByName("time");
    ASSERT_GE(id, 0);
    EXPECT_EQ(m_room.GetCanvas().FindSprite(id)->textColor, 0xFFFFFFFFu);

    ptest::AnswerColor(0x0000FF);
    ptest::UserClick(CLiveControllerFormProbe(Form()).GetTimeColorButton());
    EXPECT_EQ(ReadConfigText("time_color", ""), "255");
}

TEST_F(CLiveControllerSettingsTest, ClearAllAsksThenClearsLayersAndPathsButKeepsTheSwitches) {
    const std::string big = MakePicture("big.bmp", 90, 30);
    const std::string elf = MakePicture("elf.bmp", 40, 40);
    const std::string theme = MakePicture("theme.bmp", 200, 40);
    WriteConfigText("bg_image", MakePicture("room.bmp", 45, 80));
    WriteConfigText("bg_gif", big);
    WriteConfigText("elf_gif", elf);
    WriteConfigText("title_img", theme);
    ptest::UserClick(CLiveControllerFormProbe(Form()).GetBigScreenCheck());
    ptest::UserClick(CLiveControllerFormProbe(Form()).GetElfCheck());
    ptest::UserClick(CLiveControllerFormProbe(Form()).GetTimeCheck());
    ptest::UserClick(CLiveControllerFormProbe(Form()).GetThemeCheck());
    CCustomModule text;
    text.type = CCustomModule::TYPE_TEXT;
    text.text = "欢迎";
    CLiveControllerFormProbe(Form()).GetCustomModulePanel().Raise(EVT_CUSTOM_MODULE_ADD, text);
    const std::vector<std::string> before = SpriteNames();
    ASSERT_EQ(before.size(), 5u);

    ptest::AnswerMessageBox(IDNO);
    ptest::UserClick(CLiveControllerFormProbe(Form()).GetClearAllButton());
    EXPECT_EQ(ptest::GetLastModalCall().text, "是否清除当前全部布局？");
    EXPECT_EQ(ptest::GetLastModalCall().caption, "询问:");
    EXPECT_EQ(SpriteNames(), before);
    EXPECT_EQ(ReadConfigText("bg_gif", ""), big);

    ptest::AnswerMessageBox(IDYES);
    ptest::UserClick(CLiveControllerFormProbe(Form()).GetClearAllButton());
    EXPECT_TRUE(SpriteNames().empty());
    for (const char* key : {"bg_image", "bg_gif", "elf_gif", "title_img"})
        EXPECT_EQ(ReadConfigText(key, "?"), "") << key;
    EXPECT_EQ(ReadConfigText("is_big", ""), "1");
    EXPECT_EQ(ReadConfigText("show_elf", ""), "1");
    EXPECT_EQ(ReadConfigText("show_time", ""), "1");
    EXPECT_EQ(ReadConfigText("show_title", ""), "1");
    EXPECT_TRUE(CLiveControllerFormProbe(Form()).GetTimeCheck().IsChecked());

    // Opened again, only the clock comes back: the pictures' paths are gone.
    Form().Destroy();
    ptest::RunUntilIdle();
    OpenController();
    EXPECT_EQ(SpriteNames(), std::vector<std::string>{"time"});
}

TEST_F(CLiveControllerSettingsTest, TitleBarButtonTogglesTheRoomsFrame) {
    EXPECT_EQ(CLiveControllerFormProbe(Form()).GetTitleBarButton().GetText(), "隐藏窗口标题栏");
    ptest::UserClick(CLiveControllerFormProbe(Form()).GetTitleBarButton());
    EXPECT_EQ(CLiveControllerFormProbe(Form()).GetTitleBarButton().GetText(), "显示窗口标题栏");
    EXPECT_EQ(m_room.GetBorderStyle(), CWinForm::BORDER_NONE);
    ptest::UserClick(CLiveControllerFormProbe(Form()).GetTitleBarButton());
    EXPECT_EQ(CLiveControllerFormProbe(Form()).GetTitleBarButton().GetText(), "隐藏窗口标题栏");
    EXPECT_EQ(m_room.GetBorderStyle(), CWinForm::BORDER_SIZABLE);
}

TEST_F(CLiveControllerSettingsTest, ModeChoiceSwitchesThePanelAndLeavesTheRoomAlone) {
    const std::string elf = MakePicture("elf.bmp", 40, 40);
    WriteConfigText("elf_gif", elf);
    ptest::UserClick(CLiveControllerFormProbe(Form()).GetElfCheck());
    const std::vector<std::string> before = SpriteNames();
    for (int mode : {2, 5, 0}) {
        SCOPED_TRACE(mode);
        ptest::UserSelect(CLiveControllerFormProbe(Form()).GetModeCombo(), mode);
        EXPECT_EQ(ReadConfigInt("model", "-9"), mode);
        EXPECT_EQ(CLiveControllerFormProbe(Form()).GetNineGridPanel().IsVisible(), mode == 2);
        EXPECT_EQ(CLiveControllerFormProbe(Form()).GetProductPanel().IsVisible(), mode == 5);
        EXPECT_EQ(CLiveControllerFormProbe(Form()).GetModeGroup().IsVisible(), mode != 0);
        EXPECT_EQ(SpriteNames(), before);
    }
}

TEST_F(CLiveControllerSettingsTest, ElfPlaceMovesToANewPlaceAndKeepsADraggedOne) {
    const std::string elf = MakePicture("elf.bmp", 40, 40);
    WriteConfigText("elf_gif", elf);
    WriteConfigText("elf_site", "1");
    WriteConfigInt("elf_x", 77);
    WriteConfigInt("elf_y", 66);
    ptest::UserClick(CLiveControllerFormProbe(Form()).GetElfCheck());
    EXPECT_EQ(SpritePosition("elf"), std::make_pair(77, 66));

    // The stored place again: the dragged position stays.
    ptest::UserSelect(CLiveControllerFormProbe(Form()).GetElfPlaceCombo(), 1);
    EXPECT_EQ(SpritePosition("elf"), std::make_pair(77, 66));
    EXPECT_EQ(ReadConfigText("elf_site", ""), "1");

    // Another place takes its own position and stores it.
    ptest::UserSelect(CLiveControllerFormProbe(Form()).GetElfPlaceCombo(), 2);
    EXPECT_EQ(ReadConfigText("elf_site", ""), "2");
    EXPECT_EQ(SpritePosition("elf"),
              std::make_pair(ReadConfigInt("elf_x", ""), ReadConfigInt("elf_y", "")));
    EXPECT_EQ(SpritePosition("elf").first, 450 - 130);

    // Without an elf on the room the place is stored all the same.
    ptest::UserClick(CLiveControllerFormProbe(Form()).GetElfCheck());
    ptest::UserSelect(CLiveControllerFormProbe(Form()).GetElfPlaceCombo(), 3);
    EXPECT_EQ(ReadConfigText("elf_site", ""), "3");
}

} // namespace
