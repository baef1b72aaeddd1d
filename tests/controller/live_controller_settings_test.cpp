/*
 * Drives the live controller form through its settings handlers as a user would. After each step
 * it checks the stored configuration keys, the sprites on the room's canvas and the modal dialogs
 * and boxes raised. Dialogs are answered ahead of time with the ptest Answer and Cancel calls, and
 * the click that opens a dialog uses up its answer, so GetPendingAnswerCount() of zero shows the
 * dialog really opened. Tests build a fresh probe from Form() each time they need a control, and
 * read or seed keys through the fixture's config helpers. DescribeSetUp turns everything a
 * streamer could lose into one string, so the cancel test can catch any change with a single
 * comparison.
 */
#include "controller_fixture.h"

#include "controller/emoticon_document.h"
#include "platform/controls/common_dialogs.h"
#include "platform/media/camera_source.h"
#include "platform/testing/fake_camera.h"
#include "support/custom_module_panel_probe.h"
#include "support/emoticon_editor_probe.h"
#include "support/live_controller_form_probe.h"
#include "support/magic_sensing_panel_probe.h"
#include "support/media_files.h"
#include "support/pcm_wav.h"
#include "support/picture_files.h"
#include "widgets/file_choosers.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>

namespace {

using controllertest::CControllerFixture;

// Each test starts with the controller already open on the fixture's room, so handlers can be
// clicked at once; Form() is only a shorter name for the fixture's Controller().
class CLiveControllerSettingsTest : public CControllerFixture {
protected:
    void SetUp() override {
        CControllerFixture::SetUp();
        // Runs after the base set-up, so the controller opens on the fixture's room and
        // configuration.
        OpenController();
    }

    CLiveControllerForm& Form() { return Controller(); }

    // The sprite's position, or (-1, -1) when there is no such sprite.
    std::pair<int, int> SpritePosition(const std::string& name) {
        // FindSpriteByName gives a negative id when no sprite has that name. Only then is the
        // sentinel returned, so the result of FindSprite is dereferenced only for an id that was
        // found.
        const int id = m_room.GetCanvas().FindSpriteByName(name);
        if (id < 0)
            return {-1, -1};
        const auto sprite = m_room.GetCanvas().FindSprite(id);
        return {sprite->x, sprite->y};
    }
};

// What a streamer has set up and would lose: every stored key, every sprite on air with its
// picture, text and place, the room's background, and what each dialog's owner holds for later.
std::string DescribeSetUp(const std::string& config, const CLiveRoomForm& room,
                          CLiveControllerForm& form) {
    // Each part goes on its own labelled line in a fixed order. Two calls on the same state give
    // identical strings, and a failed comparison shows the changed value next to its label.
    std::ostringstream out;
    out << config << "\n";
    // Every field a handler could restyle is written out, including the natural picture size. A
    // picture swapped for one of another size therefore changes the string even when the sprite
    // keeps its name and place.
    for (const CSpriteRecord& s : room.GetCanvas().ListSprites()) {
        out << s.name << " layer " << s.layer << " at " << s.x << "," << s.y << " scale "
            << s.scaleX << "," << s.scaleY << " text '" << s.text << "' font '" << s.font
            << "' colour " << s.textColor << " picture " << s.hasPicture << " " << s.naturalWidth
            << "x" << s.naturalHeight << " animate " << s.animate << "\n";
    }
    // The room background is read as two canvas pixels rather than from the sprite list, so a
    // changed or blanked background picture shows up here.
    const ptest::CCanvasShot shot = ptest::GrabCanvas(room.GetCanvas());
    out << "background " << shot.At(2, 790) << " " << shot.At(448, 2) << "\n";
    // Dialog owners keep what was chosen in their buttons and previews as well as in keys. Reading
    // the controls catches a cancel that resets a button while the key stays the same.
    CLiveControllerFormProbe probe(form);
    out << "theme preview " << probe.GetThemePreview().HasBackgroundPicture() << " clock colour "
        << probe.GetTimeColorButton().GetColor() << "\n";
    // The custom module is what "加入" will add: its type, paths, text and colour are written
    // together with what the panel's preview and text edit currently show.
    CCustomModulePanelProbe custom(probe.GetCustomModulePanel());
    const CCustomModule& module = custom.GetModule();
    out << "module " << module.type << " '" << module.picturePath << "' '" << module.videoPath
        << "' '" << module.fontText << "' " << module.color << " preview '"
        << custom.GetPreview().GetFile() << "' edit font '" << custom.GetTextEdit().GetFont()
        << "' colour " << custom.GetColorButton().GetColor() << "\n";
    // The current emoticon's picture and sound paths are held for later use, and the editor's
    // colour button holds its own choice.
    const CCurrentEmoticon& emoticon = GetCurrentEmoticon();
    out << "emoticon '" << emoticon.gifPath << "' '" << emoticon.audioPath << "' colour "
        << CEmoticonEditorProbe(probe.GetEmoticonEditor()).GetColorButton().GetColor() << "\n";
    // The magic panel holds a rule font and two colours that none of the other lines cover.
    CMagicSensingPanelProbe magic(probe.GetMagicPanel());
    out << "magic rule font '" << magic.GetRuleEdit().GetFont() << "' colours "
        << magic.GetRuleColorButton().GetColor() << " " << magic.GetResultColorButton().GetColor()
        << "\n";
    return out.str();
}

// Every handler of the controller and its panels that opens a picture, font or colour dialog:
// the streamer first chooses through it (so there is something to lose), then opens it again
// and cancels. Nothing stored, nothing on air and nothing held for "加入" may change.
TEST_F(CLiveControllerSettingsTest, ACancelledDialogChangesNothingStoredOrOnAir) {
    // Each picture has its own size, so switching between any two of them changes the natural size
    // that DescribeSetUp records.
    const std::string background = MakePicture("room.bmp", 45, 80);
    const std::string big = MakePicture("big.bmp", 90, 30);
    const std::string elf = MakePicture("elf.bmp", 40, 40);
    const std::string theme = MakePicture("theme.bmp", 200, 40);
    const std::string still = MakePicture("still.bmp", 64, 36);
    const std::string clip = (m_root / "clip.mp4").string();
    ASSERT_TRUE(testenv::MakeMediaFile(testenv::CMediaFile::VIDEO, clip));
    // The tone WAV serves only the emoticon sound case.
    const std::string wav = testenv::WriteBytes(m_root / "tone.wav", wavmake::ToneWav(0x70));
    // The elf and theme keys are switched on up front, so their picks go on air at once and a
    // cancel has a sprite it could lose.
    WriteConfigText("show_elf", "1");
    WriteConfigInt("show_title", 1);
    CLiveControllerFormProbe probe(Form());
    CCustomModulePanelProbe custom(probe.GetCustomModulePanel());
    CEmoticonEditorProbe editor(probe.GetEmoticonEditor());
    CMagicSensingPanelProbe magic(probe.GetMagicPanel());
    // Arms the open-file answer before the click, because the dialog takes its answer from the
    // queue when it opens. It then waits for the playable checks a picked file may start.
    auto pick = [](const std::string& path, CWinControl& button) {
        ptest::AnswerOpenFile(path);
        ptest::UserClick(button);
        EXPECT_TRUE(ptest::WaitForPlayableChecks());
    };
    // One font serves every font case. Each font button belongs to a different owner, so the same
    // font still changes what that owner holds.
    const CFileDialogBase::CFontPart font = {"黑体", 24, true, false, false, false};
    auto chooseFont = [&font](CWinControl& button) {
        ptest::AnswerFont(font);
        ptest::UserClick(button);
    };
    // One colour serves every colour case, for the same reason as the shared font.
    auto chooseColor = [](CWinControl& button) {
        ptest::AnswerColor(0x00FF00);
        ptest::UserClick(button);
    };
    // button is a getter rather than a stored reference, so the second click reaches the control
    // as it is at that moment. cancel arms a cancel of the matching dialog kind: open-file, font
    // or colour.
    struct CCase {
        const char* name;
        std::function<CWinControl&()> button;
        std::function<void()> choose;
        void (*cancel)();
    };
    // The cases run in order on one controller and build on each other. "magic rule colour" and
    // the two magic result cases rely on the magic mode and text radio chosen by "magic rule
    // font", and "custom colour" follows the text radio clicked for "custom font".
    const CCase cases[] = {
        {"换背景", [&]() -> CWinControl& { return probe.GetChangeBackgroundButton(); },
         [&] { pick(background, probe.GetChangeBackgroundButton()); }, ptest::CancelOpenFile},
        {"换大屏", [&]() -> CWinControl& { return probe.GetChangeBigScreenButton(); },
         [&] {
             // Picking alone does not show the big screen. The box is clicked only when unchecked,
             // because each click toggles it, so the pick reaches the canvas.
             pick(big, probe.GetChangeBigScreenButton());
             if (!probe.GetBigScreenCheck().IsChecked())
                 ptest::UserClick(probe.GetBigScreenCheck());
         },
         ptest::CancelOpenFile},
        {"换精灵", [&]() -> CWinControl& { return probe.GetChangeElfButton(); },
         [&] { pick(elf, probe.GetChangeElfButton()); }, ptest::CancelOpenFile},
        {"字体 (clock)", [&]() -> CWinControl& { return probe.GetTimeFontButton(); },
         [&] {
             // The clock box is turned on first, so the chosen font restyles a clock that is on
             // air.
             if (!probe.GetTimeCheck().IsChecked())
                 ptest::UserClick(probe.GetTimeCheck());
             chooseFont(probe.GetTimeFontButton());
         },
         ptest::CancelFont},
        {"clock colour", [&]() -> CWinControl& { return probe.GetTimeColorButton(); },
         [&] { chooseColor(probe.GetTimeColorButton()); }, ptest::CancelColor},
        {"换主题", [&]() -> CWinControl& { return probe.GetChangeThemeButton(); },
         [&] { pick(theme, probe.GetChangeThemeButton()); }, ptest::CancelOpenFile},
        {"custom font", [&]() -> CWinControl& { return custom.GetFontButton(); },
         [&] {
             // The text radio makes the font button the active choice for the custom module.
             ptest::UserClick(custom.GetTextRadio());
             chooseFont(custom.GetFontButton());
         },
         ptest::CancelFont},
        {"custom colour", [&]() -> CWinControl& { return custom.GetColorButton(); },
         [&] { chooseColor(custom.GetColorButton()); }, ptest::CancelColor},
        {"custom picture", [&]() -> CWinControl& { return custom.GetPictureButton(); },
         [&] {
             // Each custom picture or video case selects its radio first, so the module's type
             // changes along with its path.
             ptest::UserClick(custom.GetPictureRadio());
             pick(still, custom.GetPictureButton());
         },
         ptest::CancelOpenFile},
        {"custom video", [&]() -> CWinControl& { return custom.GetVideoButton(); },
         [&] {
             ptest::UserClick(custom.GetVideoRadio());
             pick(clip, custom.GetVideoButton());
         },
         ptest::CancelOpenFile},
        {"emoticon picture", [&]() -> CWinControl& { return editor.GetGifButton(); },
         [&] { pick(elf, editor.GetGifButton()); }, ptest::CancelOpenFile},
        {"emoticon sound", [&]() -> CWinControl& { return editor.GetSoundButton(); },
         [&] { pick(wav, editor.GetSoundButton()); }, ptest::CancelOpenFile},
        {"emoticon colour", [&]() -> CWinControl& { return editor.GetColorButton(); },
         [&] { chooseColor(editor.GetColorButton()); }, ptest::CancelColor},
        {"magic rule font", [&]() -> CWinControl& { return magic.GetRuleFontButton(); },
         [&] {
             // The magic panel's rule controls are used once the mode combo is on LIVE_MODE_MAGIC
             // and the text radio is chosen.
             ptest::UserSelect(probe.GetModeCombo(), LIVE_MODE_MAGIC);
             ptest::UserClick(magic.GetTextRadio());
             chooseFont(magic.GetRuleFontButton());
         },
         ptest::CancelFont},
        {"magic rule colour", [&]() -> CWinControl& { return magic.GetRuleColorButton(); },
         [&] { chooseColor(magic.GetRuleColorButton()); }, ptest::CancelColor},
        {"magic result font", [&]() -> CWinControl& { return magic.GetResultFontButton(); },
         [&] { chooseFont(magic.GetResultFontButton()); }, ptest::CancelFont},
        {"magic result colour", [&]() -> CWinControl& { return magic.GetResultColorButton(); },
         [&] { chooseColor(magic.GetResultColorButton()); }, ptest::CancelColor},
        {"magic picture", [&]() -> CWinControl& { return magic.GetPictureButton(); },
         [&] {
             // The picture radio switches the magic panel to a picture before it is picked.
             ptest::UserClick(magic.GetPictureRadio());
             pick(still, magic.GetPictureButton());
         },
         ptest::CancelOpenFile},
    };
    // Each case does the same thing: record the state, make a real choice, record again, then
    // cancel the same dialog and compare.
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        // unset is taken before the choice and already includes whatever the earlier cases left
        // behind.
        const std::string unset = DescribeSetUp(ReadConfigFile(), m_room, Form());
        c.choose();
        // Lets any work queued by the choice finish before the state is read.
        ptest::RunUntilIdle();
        // No pending answers shows that the click opened the dialog its answer was queued for.
        ASSERT_EQ(ptest::GetPendingAnswerCount(), 0) << "the choice did not reach its dialog";
        const std::string before = DescribeSetUp(ReadConfigFile(), m_room, Form());
        // A choice that changed nothing would let the later comparison pass without testing the
        // cancel at all.
        ASSERT_NE(before, unset) << "the choice set up nothing a cancel could lose";
        // The cancel must add exactly one modal call, the dialog itself. A message box raised
        // after the cancel would push the count higher.
        const std::size_t calls = ptest::GetModalCalls().size();
        // Arms the cancel before the click for the same reason pick arms its answer.
        c.cancel();
        ptest::UserClick(c.button());
        EXPECT_TRUE(ptest::WaitForPlayableChecks());
        ptest::RunUntilIdle();
        EXPECT_EQ(ptest::GetPendingAnswerCount(), 0) << "the dialog was not opened";
        EXPECT_EQ(ptest::GetModalCalls().size(), calls + 1) << "a cancel answered with a box";
        // The full description must match the one taken after the choice, so a cancel that touched
        // any key, sprite or held value fails here.
        EXPECT_EQ(DescribeSetUp(ReadConfigFile(), m_room, Form()), before);
    }
}

// Each case turns the box on and then off again, so the next case starts unchecked.
TEST_F(CLiveControllerSettingsTest, BigScreenBoxShowsAUsablePictureAndForgetsAMissingOne) {
    const std::string big = MakePicture("big.bmp", 90, 30);
    const std::string gone = (m_root / "gone.gif").string();
    struct CCase {
        std::string path;
        int sprites;
        std::string keptPath;
    };
    // A path that exists gives one sprite and keeps the key. A missing file gives no sprite and
    // empties the key, and the "?" default tells an emptied key from an absent one.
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
    // Neither case raises a box, not even the one with the missing file.
    EXPECT_TRUE(ptest::GetModalCalls().empty());
}

TEST_F(CLiveControllerSettingsTest, ElfBoxReportsWhatIsMissingAndStaysChecked) {
    const std::string elf = MakePicture("elf.bmp", 40, 40);
    struct CCase {
        std::string path;
        const char* site;
        const char* message; // nullptr: the elf shows
    };
    // A missing or empty picture gives the picture message even with a place set. A usable picture
    // with site "-1" gives the placement message, and only site "1" shows the elf.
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
        // The box answer is queued only for the cases that must raise a box.
        if (c.message != nullptr)
            ptest::AnswerMessageBox(IDOK);
        const std::size_t before = ptest::GetModalCalls().size();
        ptest::UserClick(CLiveControllerFormProbe(Form()).GetElfCheck());
        // Even when the elf cannot be shown, the box stays checked and show_elf is stored as 1.
        EXPECT_TRUE(CLiveControllerFormProbe(Form()).GetElfCheck().IsChecked());
        EXPECT_EQ(ReadConfigText("show_elf", ""), "1");
        if (c.message != nullptr) {
            ASSERT_EQ(ptest::GetModalCalls().size(), before + 1);
            // The exact text tells which of the two checks failed: picture or place.
            EXPECT_EQ(ptest::GetLastModalCall().text, c.message);
            EXPECT_EQ(ptest::GetLastModalCall().caption, "信息:");
            EXPECT_EQ(CountSprites("elf"), 0);
        } else {
            EXPECT_EQ(ptest::GetModalCalls().size(), before);
            EXPECT_EQ(CountSprites("elf"), 1);
        }
        // Unchecking clears the key and removes any elf, so every case starts from the same off
        // state.
        ptest::UserClick(CLiveControllerFormProbe(Form()).GetElfCheck());
        EXPECT_EQ(ReadConfigText("show_elf", ""), "0");
        EXPECT_EQ(CountSprites("elf"), 0);
    }
}

TEST_F(CLiveControllerSettingsTest, ClockAndThemeBoxesShowHideAndStore) {
    // The clock needs no file, so one click shows it and stores the key, and the next click undoes
    // both.
    ptest::UserClick(CLiveControllerFormProbe(Form()).GetTimeCheck());
    EXPECT_EQ(ReadConfigText("show_time", ""), "1");
    EXPECT_EQ(CountSprites("time"), 1);
    ptest::UserClick(CLiveControllerFormProbe(Form()).GetTimeCheck());
    EXPECT_EQ(ReadConfigText("show_time", ""), "0");
    EXPECT_EQ(CountSprites("time"), 0);

    // A theme without a usable picture is reported; the box and its key stay on.
    ptest::AnswerMessageBox(IDOK);
    // No title_img is set, so this first click reports the missing picture.
    ptest::UserClick(CLiveControllerFormProbe(Form()).GetThemeCheck());
    ASSERT_EQ(ptest::GetModalCalls().size(), 1u);
    EXPECT_EQ(ptest::GetModalCalls()[0].text, "未选择主题图片或者图片不可用!");
    EXPECT_EQ(ReadConfigText("show_title", ""), "1");
    EXPECT_TRUE(CLiveControllerFormProbe(Form()).GetThemeCheck().IsChecked());
    // Unchecks the theme, so the next click turns it on again with a picture.
    ptest::UserClick(CLiveControllerFormProbe(Form()).GetThemeCheck());

    // With a real picture stored, turning the theme on puts a "title" sprite on air.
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
    // Both boxes are reached through temporary probes; each case keeps only the box reference.
    const CCase cases[] = {
        {CLiveControllerFormProbe(Form()).GetCameraBackgroundCheck(), "isBackgrop"},
        {CLiveControllerFormProbe(Form()).GetCameraRotateCheck(), "isRotate"}};
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.key);
        ptest::UserClick(c.box);
        // The first click stores "0", so in this fixture both boxes start checked.
        EXPECT_EQ(ReadConfigText(c.key, ""), "0");
        ptest::UserClick(c.box);
        EXPECT_EQ(ReadConfigText(c.key, ""), "1");
    }
    // Neither box adds or removes any sprite.
    EXPECT_TRUE(SpriteNames().empty());
}

TEST_F(CLiveControllerSettingsTest, CameraBoxStopsTheCaptureEvenAfterClearAll) {
    // The fake camera counts starts and live sources, so the test can see the device being
    // switched without real hardware.
    auto camera = std::make_shared<ptest::CFakeCamera>();
    ptest::UseFakeCamera(camera);
    ptest::UserClick(CLiveControllerFormProbe(Form()).GetCameraCheck());
    EXPECT_EQ(camera->GetStartCount(), 1);
    // One click starts the capture once and puts one live source on the room.
    EXPECT_EQ(camera->GetLiveSourceCount(), 1);

    // Clearing everything takes the camera picture away while the box stays checked; unchecking
    // it must still switch the device off.
    ptest::AnswerMessageBox(IDYES);
    ptest::UserClick(CLiveControllerFormProbe(Form()).GetClearAllButton());
    // The box is still checked after clear-all, so this click unchecks it; capture stops and no
    // live source is left.
    ptest::UserClick(CLiveControllerFormProbe(Form()).GetCameraCheck());
    EXPECT_FALSE(camera->IsCapturing());
    EXPECT_EQ(camera->GetLiveSourceCount(), 0);

    ptest::UserClick(CLiveControllerFormProbe(Form()).GetCameraCheck());
    // A start count of 2 shows that checking the box again starts the device afresh.
    EXPECT_EQ(camera->GetStartCount(), 2);
    ptest::UserClick(CLiveControllerFormProbe(Form()).GetCameraCheck());
    EXPECT_EQ(camera->GetLiveSourceCount(), 0);
    // Restores the real cameras for the tests that follow. This test has no ASSERT that could end
    // it before this line.
    ptest::UseRealCameras();
}

// 换背景 with the files the all-pictures filter offers: a TIFF is shown; a picture that cannot
// be decoded is stored as picked, leaves the room's picture on air, and a box names the file.
TEST_F(CLiveControllerSettingsTest, BackgroundPickedThatCannotBeShownKeepsTheRoomAndSaysSo) {
    // A 9 by 16 TIFF of one solid colour, so any point the room background covers reads that
    // colour.
    const std::string tiff =
        testenv::WriteBytes(m_root / "room.tif", testenv::MakeSolidTiff(9, 16, 0x20, 0x80, 0xC0));
    // The three channel bytes given to MakeSolidTiff appear lowest byte first: 0x20, 0x80, 0xC0
    // give 0x00C08020.
    const std::uint32_t TIFF_COLOR = 0x00C08020;
    ptest::AnswerOpenFile(tiff);
    ptest::UserClick(CLiveControllerFormProbe(Form()).GetChangeBackgroundButton());
    EXPECT_EQ(ptest::GrabCanvas(m_room.GetCanvas()).At(225, 400), TIFF_COLOR);
    ASSERT_FALSE(ptest::GetModalCalls().empty());
    // The last modal call is the open-file dialog, so no box followed a picture that could be
    // decoded.
    EXPECT_EQ(ptest::GetModalCalls().back().kind, ptest::CModalCallKind::OPEN_FILE);

    // A PNG that is cut short and a bare EMF header are both files the all-pictures filter offers,
    // but neither can be shown.
    for (const auto& [name, bytes] : {std::pair{"cut.png", testenv::MakeCutShortPng()},
                                      std::pair{"drawing.emf", testenv::MakeEmfHeader()}}) {
        SCOPED_TRACE(name);
        const std::string path = testenv::WriteBytes(m_root / name, bytes);
        ptest::AnswerOpenFile(path);
        // Both answers are queued: the open dialog takes the path, and the box that names the file
        // takes IDOK.
        ptest::AnswerMessageBox(IDOK);
        ptest::UserClick(CLiveControllerFormProbe(Form()).GetChangeBackgroundButton());
        // The path is stored as picked even though it cannot be shown.
        EXPECT_EQ(ReadConfigText("bg_image", ""), path);
        // All three points still show the TIFF colour, so the room picture was kept rather than
        // blanked or partly repainted.
        for (const auto& [x, y] : {std::pair{0, 0}, {449, 799}, {225, 400}})
            EXPECT_EQ(ptest::GrabCanvas(m_room.GetCanvas()).At(x, y), TIFF_COLOR);
        ASSERT_FALSE(ptest::GetModalCalls().empty());
        const ptest::CModalCall& box = ptest::GetModalCalls().back();
        EXPECT_EQ(box.kind, ptest::CModalCallKind::MESSAGE_BOX);
        EXPECT_NE(box.text.find(path), std::string::npos) << box.text;
        EXPECT_NE(box.text.find("无法显示"), std::string::npos) << box.text;
        // No answer is left, so the box really opened and took IDOK.
        EXPECT_EQ(ptest::GetPendingAnswerCount(), 0);
    }
}

TEST_F(CLiveControllerSettingsTest, PickersStoreTheChoiceAndCancelKeepsBackgroundAndBigScreen) {
    const std::string background = MakePicture("room.bmp", 45, 80);
    const std::string big = MakePicture("big.bmp", 90, 30);
    // The seeded values need not be real files; the cancels only have to leave them untouched.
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
    // 换背景 offers the all-pictures filter.
    EXPECT_EQ(ptest::GetLastModalCall().filter, FILTER_ALL_PICTURES);

    // With the big screen switched off a new picture is stored, not shown, until it is switched
    // on.
    ptest::AnswerOpenFile(big);
    ptest::UserClick(CLiveControllerFormProbe(Form()).GetChangeBigScreenButton());
    // 换大屏 offers only the GIF filter.
    EXPECT_EQ(ptest::GetLastModalCall().filter, FILTER_GIF);
    EXPECT_EQ(ReadConfigText("bg_gif", ""), big);
    EXPECT_EQ(CountSprites("big"), 0);
    // Checking the box now shows the picture stored while the box was off.
    ptest::UserClick(CLiveControllerFormProbe(Form()).GetBigScreenCheck());
    EXPECT_EQ(CountSprites("big"), 1);
}

// A file typed into 换大屏 that is no picture (a video, one longer than the big screen reads
// whole, a picture cut short) would blank the big screen: a box names it, and the picture on
// air and the stored path stay.
TEST_F(CLiveControllerSettingsTest, BigScreenPickedThatIsNoPictureKeepsTheBigScreenAndSaysSo) {
    const std::string big = MakePicture("big.bmp", 90, 30);
    const std::string clip = (m_root / "clip.mp4").string();
    ASSERT_TRUE(testenv::MakeMediaFile(testenv::CMediaFile::VIDEO, clip));
    // A zero-filled file one byte over CSpriteSpec::LIMIT_INLINE_FILE_BYTES.
    const std::string longFile = testenv::WriteBytes(
        m_root / "long.mp4", std::vector<std::uint8_t>(CSpriteSpec::LIMIT_INLINE_FILE_BYTES + 1));
    const std::string cut = testenv::WriteBytes(m_root / "cut.png", testenv::MakeCutShortPng());
    ptest::AnswerOpenFile(big);
    ptest::UserClick(CLiveControllerFormProbe(Form()).GetChangeBigScreenButton());
    // The big screen goes on air with the 90 by 30 picture, which every rejected pick must leave
    // in place.
    ptest::UserClick(CLiveControllerFormProbe(Form()).GetBigScreenCheck());
    // The big-screen sprite, or no value when the canvas has none.
    auto bigOnAir = [this] {
        const int id = m_room.GetCanvas().FindSpriteByName("big");
        return id < 0 ? std::nullopt : m_room.GetCanvas().FindSprite(id);
    };
    ASSERT_TRUE(bigOnAir().has_value());
    ASSERT_TRUE(bigOnAir()->hasPicture);

    for (const std::string& path : {clip, longFile, cut}) {
        SCOPED_TRACE(path);
        ptest::AnswerOpenFile(path);
        ptest::AnswerMessageBox(IDOK);
        ptest::UserClick(CLiveControllerFormProbe(Form()).GetChangeBigScreenButton());
        // Unlike 换背景, a rejected pick leaves bg_gif on the earlier picture.
        EXPECT_EQ(ReadConfigText("bg_gif", ""), big);
        ASSERT_TRUE(bigOnAir().has_value());
        EXPECT_TRUE(bigOnAir()->hasPicture);
        // The natural size staying at 90 by 30 shows that the sprite still holds the earlier
        // picture and not a blank one.
        EXPECT_EQ(bigOnAir()->naturalWidth, 90);
        EXPECT_EQ(bigOnAir()->naturalHeight, 30);
        ASSERT_FALSE(ptest::GetModalCalls().empty());
        const ptest::CModalCall& box = ptest::GetModalCalls().back();
        EXPECT_EQ(box.kind, ptest::CModalCallKind::MESSAGE_BOX);
        EXPECT_NE(box.text.find(path), std::string::npos) << box.text;
        EXPECT_NE(box.text.find("无法显示"), std::string::npos) << box.text;
        EXPECT_EQ(ptest::GetPendingAnswerCount(), 0);
    }
}

TEST_F(CLiveControllerSettingsTest, ThemePickerUpdatesThePreviewEvenWhileTheThemeIsOff) {
    const std::string theme = MakePicture("theme.bmp", 200, 40);
    ptest::AnswerOpenFile(theme);
    ptest::UserClick(CLiveControllerFormProbe(Form()).GetChangeThemeButton());
    EXPECT_EQ(ReadConfigText("title_img", ""), theme);
    // The preview takes the picture while the theme is off, and nothing goes on air.
    EXPECT_TRUE(CLiveControllerFormProbe(Form()).GetThemePreview().HasBackgroundPicture());
    EXPECT_EQ(CountSprites("title"), 0);

    // Setting the key directly, without the box, is enough for the next pick to put the title on
    // air.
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
    // These scale values are the baseline that each failed pick must leave unchanged.
    EXPECT_EQ(shownTitle()->scaleX, 4000);
    EXPECT_EQ(shownTitle()->scaleY, 2000);

    for (const auto& [name, bytes] : {std::pair{"cut.png", testenv::MakeCutShortPng()},
                                      std::pair{"drawing.emf", testenv::MakeEmfHeader()}}) {
        SCOPED_TRACE(name);
        const std::string path = testenv::WriteBytes(m_root / name, bytes);
        ptest::AnswerOpenFile(path);
        ptest::AnswerMessageBox(IDOK);
        ptest::UserClick(CLiveControllerFormProbe(Form()).GetChangeThemeButton());
        // As with 换背景, the path is stored as picked.
        EXPECT_EQ(ReadConfigText("title_img", ""), path);
        // Still exactly one title sprite: the failed pick neither removed the sprite nor added a
        // second one.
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
    // The pick is stored, but no elf appears while show_elf is off.
    EXPECT_EQ(CountSprites("elf"), 0);

    // Turning the key on directly makes the next pick show the elf.
    WriteConfigText("show_elf", "1");
    ptest::AnswerOpenFile(elf);
    ptest::UserClick(CLiveControllerFormProbe(Form()).GetChangeElfButton());
    EXPECT_EQ(CountSprites("elf"), 1);
}

TEST_F(CLiveControllerSettingsTest, ClockFontAndColourRestyleAShownClock) {
    WriteConfigInt("show_time", 1);
    ptest::UserClick(CLiveControllerFormProbe(Form()).GetTimeCheck());
    // The font and colour below must restyle a clock that is on air.
    ASSERT_EQ(CountSprites("time"), 1);

    ptest::AnswerFont({"宋体", 20, true, false, false, false});
    ptest::UserClick(CLiveControllerFormProbe(Form()).GetTimeFontButton());
    const std::string font = ReadConfigText("time_font", "");
    // rfind from position 0 is a prefix test: the stored font must start with the face and size,
    // whatever fields follow.
    EXPECT_EQ(font.rfind("宋体,20,", 0), 0u) << font;

    // Choosing no colour stores "-1", and the clock's text colour becomes 0xFFFFFFFF, the same 32
    // bits as -1.
    ptest::AnswerNoColor();
    ptest::UserClick(CLiveControllerFormProbe(Form()).GetTimeColorButton());
    EXPECT_EQ(ReadConfigText("time_color", ""), "-1");
    const int id = m_room.GetCanvas().FindSpriteByName("time");
    ASSERT_GE(id, 0);
    EXPECT_EQ(m_room.GetCanvas().FindSprite(id)->textColor, 0xFFFFFFFFu);

    ptest::AnswerColor(0x0000FF);
    ptest::UserClick(CLiveControllerFormProbe(Form()).GetTimeColorButton());
    // 0x0000FF is stored in decimal, as "255".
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
    // Four boxes plus the custom text module added below give the five sprites.
    ptest::UserClick(CLiveControllerFormProbe(Form()).GetBigScreenCheck());
    ptest::UserClick(CLiveControllerFormProbe(Form()).GetElfCheck());
    ptest::UserClick(CLiveControllerFormProbe(Form()).GetTimeCheck());
    ptest::UserClick(CLiveControllerFormProbe(Form()).GetThemeCheck());
    CCustomModule text;
    text.type = CCustomModule::TYPE_TEXT;
    text.text = "欢迎";
    // The custom text goes on air by raising the panel's add event directly.
    CLiveControllerFormProbe(Form()).GetCustomModulePanel().Raise(EVT_CUSTOM_MODULE_ADD, text);
    const std::vector<std::string> before = SpriteNames();
    ASSERT_EQ(before.size(), 5u);

    // IDNO declines, and nothing on air or stored may change.
    ptest::AnswerMessageBox(IDNO);
    ptest::UserClick(CLiveControllerFormProbe(Form()).GetClearAllButton());
    EXPECT_EQ(ptest::GetLastModalCall().text, "是否清除当前全部布局？");
    EXPECT_EQ(ptest::GetLastModalCall().caption, "询问:");
    EXPECT_EQ(SpriteNames(), before);
    EXPECT_EQ(ReadConfigText("bg_gif", ""), big);

    ptest::AnswerMessageBox(IDYES);
    ptest::UserClick(CLiveControllerFormProbe(Form()).GetClearAllButton());
    EXPECT_TRUE(SpriteNames().empty());
    // The "?" default shows that each path key is still present but empty.
    for (const char* key : {"bg_image", "bg_gif", "elf_gif", "title_img"})
        EXPECT_EQ(ReadConfigText(key, "?"), "") << key;
    // The switches keep their "1", and the clock box stays checked.
    EXPECT_EQ(ReadConfigText("is_big", ""), "1");
    EXPECT_EQ(ReadConfigText("show_elf", ""), "1");
    EXPECT_EQ(ReadConfigText("show_time", ""), "1");
    EXPECT_EQ(ReadConfigText("show_title", ""), "1");
    EXPECT_TRUE(CLiveControllerFormProbe(Form()).GetTimeCheck().IsChecked());

    // Opened again, only the clock comes back: the pictures' paths are gone.
    Form().Destroy();
    ptest::RunUntilIdle();
    OpenController();
    // Only the clock comes back, because it is the only one of these items that needs no picture
    // path.
    EXPECT_EQ(SpriteNames(), std::vector<std::string>{"time"});
}

TEST_F(CLiveControllerSettingsTest, TitleBarButtonTogglesTheRoomsFrame) {
    // The button's text names the action its next click takes, so it flips with each click while
    // the room's border style follows.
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
    // Mode 2 shows the nine-grid panel, mode 5 the product panel, and mode 0 hides the mode group.
    // The order ends on 0 after both.
    for (int mode : {2, 5, 0}) {
        SCOPED_TRACE(mode);
        ptest::UserSelect(CLiveControllerFormProbe(Form()).GetModeCombo(), mode);
        // -9 is a default outside the modes tried, so a missing key cannot pass.
        EXPECT_EQ(ReadConfigInt("model", "-9"), mode);
        EXPECT_EQ(CLiveControllerFormProbe(Form()).GetNineGridPanel().IsVisible(), mode == 2);
        EXPECT_EQ(CLiveControllerFormProbe(Form()).GetProductPanel().IsVisible(), mode == 5);
        EXPECT_EQ(CLiveControllerFormProbe(Form()).GetModeGroup().IsVisible(), mode != 0);
        // Changing the mode leaves the sprites on the room as they were.
        EXPECT_EQ(SpriteNames(), before);
    }
}

TEST_F(CLiveControllerSettingsTest, ElfPlaceMovesToANewPlaceAndKeepsADraggedOne) {
    const std::string elf = MakePicture("elf.bmp", 40, 40);
    WriteConfigText("elf_gif", elf);
    WriteConfigText("elf_site", "1");
    WriteConfigInt("elf_x", 77);
    WriteConfigInt("elf_y", 66);
    // Place 1 is already stored with a dragged position of 77,66, so the elf appears there.
    ptest::UserClick(CLiveControllerFormProbe(Form()).GetElfCheck());
    EXPECT_EQ(SpritePosition("elf"), std::make_pair(77, 66));

    // The stored place again: the dragged position stays.
    ptest::UserSelect(CLiveControllerFormProbe(Form()).GetElfPlaceCombo(), 1);
    EXPECT_EQ(SpritePosition("elf"), std::make_pair(77, 66));
    EXPECT_EQ(ReadConfigText("elf_site", ""), "1");

    // Another place takes its own position and stores it.
    ptest::UserSelect(CLiveControllerFormProbe(Form()).GetElfPlaceCombo(), 2);
    EXPECT_EQ(ReadConfigText("elf_site", ""), "2");
    // After the move, the elf's position and the stored elf_x and elf_y must agree.
    EXPECT_EQ(SpritePosition("elf"),
              std::make_pair(ReadConfigInt("elf_x", ""), ReadConfigInt("elf_y", "")));
    EXPECT_EQ(SpritePosition("elf").first, 450 - 130);

    // Without an elf on the room the place is stored all the same.
    ptest::UserClick(CLiveControllerFormProbe(Form()).GetElfCheck());
    // With the elf unchecked there is no sprite to move, yet the handler still stores the new
    // place.
    ptest::UserSelect(CLiveControllerFormProbe(Form()).GetElfPlaceCombo(), 3);
    EXPECT_EQ(ReadConfigText("elf_site", ""), "3");
}

} // namespace
