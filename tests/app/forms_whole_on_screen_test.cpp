#include "config/app_config.h"
#include "config/settings.h"
#include "controller/live_controller_form.h"
#include "data/emoticon_table.h"
#include "liveroom/live_room_form.h"
#include "manager/data_manager_form.h"
#include "platform/controls/common_dialogs.h"
#include "platform/testing/on_screen.h"
#include "platform/testing/platform_test.h"
#include "platform/testing/whole_controls.h"
#include "support/custom_module_panel_probe.h"
#include "support/data_manager_form_probe.h"
#include "support/emoticon_gallery_probe.h"
#include "support/live_controller_form_probe.h"
#include "support/live_room_form_probe.h"
#include "support/live_room_test_env.h"
#include "support/magic_sensing_panel_probe.h"
#include "update/new_version_form.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using CFaults = std::vector<std::string>;

// More emoticons than the gallery shows at once: four rows, the last one part-filled.
constexpr int COUNT_EMOTICONS = 13;

// Every form and panel a streamer reaches, opened on the screen as the streamer opens it: each
// control a user should see is whole inside what holds it, once any view around it is scrolled
// to it, and nothing is drawn over it. On a laptop's screen and on a full HD one.
class CFormsWholeOnScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(m_env.StartRoomSurroundings("forms-whole", m_app));
        ASSERT_NO_FATAL_FAILURE(testenv::CLiveRoomTestEnv::OpenRoom(m_room));
        ASSERT_TRUE(ptest::WaitUntilFramed(m_room));
    }

    void TearDown() override {
        if (m_room.HasWindow())
            m_room.Destroy();
        ptest::RunUntilIdle();
        m_env.Finish();
    }

    // Stored emoticons, each with a picture of its own.
    void StoreEmoticons() {
        for (int i = 0; i < COUNT_EMOTICONS; ++i) {
            const std::string picture = testenv::WriteBytes(
                m_env.GetRoot() / ("face" + std::to_string(i) + ".bmp"),
                testenv::MakeSolidBmp(80, 80, static_cast<std::uint8_t>(0x20 + 12 * i)));
            const std::string name = "表情" + std::to_string(i + 1);
            ASSERT_TRUE(InsertEmoticon(name, "{\"name\":\"" + name + "\",\"gif\":\"" + picture +
                                                 "\",\"wav\":\"\",\"scale\":1000}"));
        }
    }

    // Lets the window manager and the program finish what the last step asked.
    static void Settle() {
        ptest::SettleOnScreen();
        ptest::RunUntilIdle();
    }

    testenv::CLiveRoomTestEnv m_env;
    CAssistantAppBase m_app;
    CLiveRoomForm m_room;
};

class CControllerWholeTest : public CFormsWholeOnScreenTest {
public:
    void TestBody() override {
        ASSERT_NO_FATAL_FAILURE(StoreEmoticons());
        m_room.OpenLiveController();
        CLiveControllerForm& form = CLiveRoomFormProbe(m_room).GetLiveController();
        ASSERT_TRUE(ptest::WaitUntilFramed(form));
        CEmoticonGallery& gallery = CLiveControllerFormProbe(form).GetEmoticonGallery();
        ASSERT_TRUE(ptest::WaitOnScreen([&] { return gallery.GetTileCount() == COUNT_EMOTICONS; }))
            << "the gallery never filled";
        // The template tile waits above the gallery, out of view, by design.
        const std::vector<const CWinControl*> parked = {
            &CEmoticonGalleryProbe(gallery).GetTemplateTile()};
        // A custom picture or video module shows its preview and size boxes in the text's place.
        CCustomModulePanelProbe custom(CLiveControllerFormProbe(form).GetCustomModulePanel());
        for (CRadioButton* kind :
             {&custom.GetPictureRadio(), &custom.GetVideoRadio(), &custom.GetTextRadio()}) {
            SCOPED_TRACE(kind->GetText());
            ptest::UserClick(*kind);
            Settle();
            EXPECT_TRUE(kind->IsChecked());
            EXPECT_EQ(ptest::FindControlsNotWhole(form, parked), CFaults());
        }
        for (int mode = 0; mode <= 5; ++mode) {
            SCOPED_TRACE("mode " + std::to_string(mode));
            ptest::UserSelect(CLiveControllerFormProbe(form).GetModeCombo(), mode);
            // The form, laid out again for the mode, is placed again for its new size.
            ptest::WaitOnScreen([&] { return ptest::FindControlsNotWhole(form, parked).empty(); });
            Settle();
            EXPECT_EQ(ptest::FindControlsNotWhole(form, parked), CFaults());
            if (mode != 1)
                continue;
            // The magic-sensing rule as a picture shows controls of its own in the text's place.
            CMagicSensingPanelProbe magic(CLiveControllerFormProbe(form).GetMagicPanel());
            ptest::UserClick(magic.GetPictureRadio());
            Settle();
            EXPECT_TRUE(magic.GetPictureRadio().IsChecked());
            EXPECT_EQ(ptest::FindControlsNotWhole(form, parked), CFaults()) << "rule as a picture";
            ptest::UserClick(magic.GetTextRadio());
        }
        form.Destroy();
        Settle();
    }
};

class CDataManagerWholeTest : public CFormsWholeOnScreenTest {
public:
    void TestBody() override {
        m_room.OpenDataManager();
        CDataManagerForm& form = CLiveRoomFormProbe(m_room).GetDataManager();
        ASSERT_TRUE(ptest::WaitUntilFramed(form));
        for (const bool maximised : {true, false}) {
            SCOPED_TRACE(maximised ? "maximised" : "restored");
            const int state = maximised ? CWinForm::SHOW_MAXIMIZED : CWinForm::SHOW_NORMAL;
            if (form.GetWindowState() != state)
                form.SetShowState(state);
            ASSERT_TRUE(ptest::WaitOnScreen([&] { return form.GetWindowState() == state; }));
            // The window manager may place the restored frame in more than one step, and the
            // form puts right a place that landed low once it has finished: restored, it stands
            // beside the room.
            ptest::WaitOnScreen([&] {
                return (maximised || form.GetLeft() >= m_room.GetLeft() + m_room.GetWidth()) &&
                       ptest::FindControlsNotWhole(form).empty();
            });
            for (int page = 0; page < 4; ++page) {
                SCOPED_TRACE("page " + std::to_string(page));
                ptest::UserSelectTab(CDataManagerFormProbe(form).GetTabControl(), page);
                Settle();
                EXPECT_EQ(ptest::FindControlsNotWhole(form), CFaults());
            }
        }
        form.Destroy();
        Settle();
    }
};

class CUpdateAndAboutWholeTest : public CFormsWholeOnScreenTest {
public:
    void TestBody() override {
        CNewVersionForm& update = CLiveRoomFormProbe(m_room).GetNewVersionForm();
        // The version text as the update document carries it (hex of UTF-16LE "2.0.0").
        update.ShowUpdate("32002E0030002E003000", "2026-12-09", 1572864, "0123456789abcdef",
                          "修复了直播间的若干问题;新增表情的排序;优化了九宫格抽奖的动画;", "00FF");
        ASSERT_TRUE(ptest::WaitUntilFramed(update));
        Settle();
        EXPECT_EQ(ptest::FindControlsNotWhole(update), CFaults());
        update.Destroy();

        m_room.OpenAboutForm();
        CAboutForm& about = CLiveRoomFormProbe(m_room).GetAboutForm();
        ASSERT_TRUE(ptest::WaitUntilFramed(about));
        Settle();
        EXPECT_EQ(ptest::FindControlsNotWhole(about), CFaults());
        about.Destroy();
        Settle();
    }
};

// Each kind of box the program shows, with texts as long as it gives them.
class CMessageBoxesWholeTest : public CFormsWholeOnScreenTest {
public:
    void TestBody() override {
        const struct {
            const char* caption;
            int type;
            int answer;
            std::string text;
        } boxes[] = {
            {"信息:", MB_OK, IDOK, "请选择题目的图片或视频文件!"},
            {"信息:", MB_OK | MB_ICONINFORMATION, IDOK,
             "没有打开使用帮助的网页,请在浏览器中打开: https://www.plumvane.com/help/index.html"},
            {"信息:", MB_OK | MB_ICONWARNING, IDOK,
             "图片无法显示: /home/streamer/视频/直播素材/二〇二六年十二月/圣诞节专场/背景/"
             "主播间背景图_最终版_修改第三稿_高清无水印版本.png"},
            {"询问:", MB_YESNO | MB_ICONQUESTION, IDYES, "是否取消当前互动题目的编辑?"},
            {"运行时异常", MB_OK | MB_ICONERROR, IDOK, "程序在运行时抛出了未被管理的异常"},
        };
        (void)ptest::TakeMessageBoxFaults();
        for (const auto& box : boxes) {
            SCOPED_TRACE(box.text);
            ptest::AnswerMessageBox(box.answer);
            EXPECT_EQ(ShowMessageBox(&m_room, box.text, box.caption, box.type), box.answer);
            EXPECT_EQ(ptest::TakeMessageBoxFaults(), CFaults());
        }
    }
};

constexpr const char* SUITE = "FormsWholeOnScreenTest";

template <class CTest> void Register(const char* name) {
    ::testing::RegisterTest(
        SUITE, name, nullptr, nullptr, __FILE__, __LINE__,
        []() -> ::testing::Test* { return new CTest; });
}

const bool s_registered = [] {
    if (ptest::IsOnScreenRun(ptest::ON_SCREEN_WINDOW_MANAGER) ||
        ptest::IsOnScreenRun(ptest::ON_SCREEN_ICEWM)) {
        Register<CControllerWholeTest>("ControllerInEveryModeWithAFullGallery");
        Register<CDataManagerWholeTest>("DataManagerEveryPage");
        Register<CUpdateAndAboutWholeTest>("UpdateAndAboutForms");
        Register<CMessageBoxesWholeTest>("EveryKindOfMessageBox");
    }
    return true;
}();

// One X server for each screen size, shared by every form's case.
TEST(FormsWholeOnScreenRunTest, OnALaptopScreen) {
    ptest::RunOnPrivateDisplay(ptest::ON_SCREEN_WINDOW_MANAGER, "1366x768x24", true, SUITE);
}

TEST(FormsWholeOnScreenRunTest, OnAFullHdScreen) {
    ptest::RunOnPrivateDisplay(ptest::ON_SCREEN_WINDOW_MANAGER, "1920x1080x24", true, SUITE);
}

// icewm's taskbar takes the laptop screen's bottom rows, and it reads the forms' hints its own way.
TEST(FormsWholeOnScreenRunTest, OnALaptopScreenUnderIcewm) {
    ptest::RunOnPrivateDisplay(ptest::ON_SCREEN_ICEWM, "1366x768x24", true, SUITE);
}

} // namespace
