/*
 * Tests CCoursePanel by driving its course and section combo boxes, its buttons and its refresh
 * picture the way a user would. Courses are stored as rows of live_edu through the fixture. Each
 * test stores courses and calls CreatePanel, then chooses a course, then a section, then presses
 * buttons. It checks the combos, the seven-character ButtonStates string, the sprites on the room
 * canvas and the room's course media players. The course list is read when the panel is built and
 * again on a refresh, and the section box always follows the selected course.
 */
#include "panels/course_panel.h"

#include "data/course_document.h"
#include "mode_panel_fixture.h"
#include "platform/testing/fake_media.h"
#include "support/course_panel_probe.h"
#include "support/live_room_form_probe.h"
#include "support/media_preview_probe.h"
#include "util/text_helpers.h"

#include <functional>

namespace {

// Helpers that store courses and act on the panel as a user would. m_panel and m_room come from
// CModePanelFixture.
class CoursePanelTest : public CModePanelFixture<CCoursePanel> {
protected:
    // Returns max(_id) of live_edu, which is taken as the id of the row just inserted. A failed
    // insert is only an EXPECT failure, so the test goes on and gets the id of an earlier row.
    int StoreCourse(const std::string& name, const std::vector<CCourseSection>& sections) {
        EXPECT_TRUE(InsertCourse(name, BuildCourseDocument(sections).ToText(), 20261209100000));
        return static_cast<int>(QueryInt("SELECT max(_id) FROM live_edu;"));
    }

    // Builds count picture sections named prefix plus 1, 2 and so on. Each gets its own 832×624
    // bitmap of the same name and a script of "教案" followed by the name. For example, prefix "节"
    // with count 1 gives the section 节1 with the script 教案节1, which MountsPicturesAndVideos
    // expects.
    std::vector<CCourseSection> PictureSections(const std::string& prefix, int count) const {
        std::vector<CCourseSection> sections;
        for (int i = 0; i < count; ++i) {
            const std::string name = prefix + std::to_string(i + 1);
            sections.push_back({name, WriteBmp(name + ".bmp", 832, 624), "教案" + name});
        }
        return sections;
    }

    // Choices go through ptest::UserSelect, so the panel reacts as it would to a user's choice.
    // Index 0 is always the prompt item.
    void SelectCourse(int index) {
        ptest::UserSelect(CCoursePanelProbe(*m_panel).GetCourseBox(), index);
    }
    void SelectSection(int index) {
        ptest::UserSelect(CCoursePanelProbe(*m_panel).GetSectionBox(), index);
    }
    // tag is one of the CCoursePanel::BUTTON_ constants, and the click goes through
    // ptest::UserClick.
    void Press(int tag) { ptest::UserClick(m_panel->GetButton(tag)); }

    // The course videos still playing in the room.
    int CountPlayingCourseVideos() const {
        int count = 0;
        // A player stays in GetCoursePlayers after it is stopped, so it counts here only while its
        // fake backend still has a URL open. A player without a fake backend is never counted.
        for (const auto& player : m_room.GetCoursePlayers()) {
            const ptest::CFakeMediaBackend* fake = ptest::FindFakeMediaBackend(*player);
            if (fake != nullptr && !fake->openedUrl.empty())
                ++count;
        }
        return count;
    }
};

// Four courses cover the section box's situations. One has sections. One is switched off with
// UpdateCourseState and is therefore not listed. One has no sections. One is deleted after the
// panel is built, so fetching it fails.
TEST_F(CoursePanelTest, CombosShowEachSituation) {
    const int first = StoreCourse("语文", PictureSections("语", 2));
    const int off = StoreCourse("停课", PictureSections("停", 1));
    StoreCourse("空课", {});
    const int gone = StoreCourse("删课", PictureSections("删", 1));
    ASSERT_TRUE(UpdateCourseState(1, off));
    CreatePanel();

    const CComboBox& courses = CCoursePanelProbe(*m_panel).GetCourseBox();
    const CComboBox& sections = CCoursePanelProbe(*m_panel).GetSectionBox();
    EXPECT_EQ(ComboTexts(courses), (std::vector<std::string>{"选择课程", "语文", "空课", "删课"}));
    // The item data of a listed course is its row id.
    EXPECT_EQ(ComboData(courses)[1], first);
    // 删课 was deleted after CreatePanel read the list, so it stays listed and choosing it (index 3)
    // reaches the failed fetch.
    ASSERT_TRUE(DeleteCourse(gone));

    struct CCase {
        int course;
        std::vector<std::string> texts;
        bool enabled;
    };
    const std::vector<CCase> cases = {
        {1, {"请选择课程资料节点", "语1", "语2"}, true},
        {2, {"当前课程暂未设计内容"}, false},
        {3, {"<---拉取课程失败"}, false},
        {0, {"<---请先选择课程"}, false},
    };
    // Every case expects the first item of the section box to stay selected. Only a course with
    // sections enables the box. Choosing index 0 brings back the "<---请先选择课程" prompt.
    for (const CCase& c : cases) {
        SelectCourse(c.course);
        EXPECT_EQ(ComboTexts(sections), c.texts) << c.course;
        EXPECT_EQ(sections.GetSelectedIndex(), 0) << c.course;
        EXPECT_EQ(sections.IsEnabled(), c.enabled) << c.course;
    }
    SelectCourse(1);
    // The prompt carries 0, and each section carries its position in the course document. For two
    // sections that gives 0, 0, 1.
    EXPECT_EQ(ComboData(sections), (std::vector<int>{0, 0, 1}));
}

// Buttons in tag order: 挂载开始, 清屏, 锁屏, 上一课程, 上一节, 下一节, 下一课程.
TEST_F(CoursePanelTest, ButtonsFollowTheStreamersSteps) {
    StoreCourse("甲", PictureSections("甲", 3));
    StoreCourse("乙", PictureSections("乙", 1));
    StoreCourse("丙", {});
    CreatePanel();
    // Nothing is enabled before a section is chosen, and choosing a course alone does not change
    // that.
    EXPECT_EQ(ButtonStates(), "0000000");

    struct CStep {
        const char* what;
        std::function<void()> act;
        const char* states;
    };
    const std::vector<CStep> steps = {
        {"course chosen", [&] { SelectCourse(1); }, "0000000"},
        {"section chosen", [&] { SelectSection(1); }, "1000000"},
        {"mounted", [&] { Press(CCoursePanel::BUTTON_MOUNT); }, "0110011"},
        {"next section", [&] { Press(CCoursePanel::BUTTON_NEXT_SECTION); }, "1110111"},
        {"last section", [&] { Press(CCoursePanel::BUTTON_NEXT_SECTION); }, "1110101"},
        {"next at the end", [&] { Press(CCoursePanel::BUTTON_NEXT_SECTION); }, "1110101"},
        {"cleared", [&] { Press(CCoursePanel::BUTTON_CLEAR); }, "1000101"},
        {"next course", [&] { Press(CCoursePanel::BUTTON_NEXT_COURSE); }, "1111001"},
        {"course without sections", [&] { Press(CCoursePanel::BUTTON_NEXT_COURSE); }, "0000000"},
    };
    // Traced in tag order: mounting turns the mount button off and turns on clear, lock and the
    // forward buttons. On the last section of 甲 the next-section position drops to 0, and pressing
    // it again changes nothing. Clear leaves only mount and the course steps. Stepping to 丙, which
    // has no sections, turns everything off.
    for (const CStep& step : steps) {
        step.act();
        EXPECT_EQ(ButtonStates(), step.states) << step.what;
    }
    EXPECT_EQ(ComboTexts(CCoursePanelProbe(*m_panel).GetSectionBox()),
              (std::vector<std::string>{"当前课程暂未设计内容"}));
    // Stepping to a course without sections leaves no edu_cec picture on the canvas.
    EXPECT_FALSE(HasSprite("edu_cec"));
}

// A stored section script of one endless word is shown up to the box's bound, cut between
// characters.
TEST_F(CoursePanelTest, LongSectionScriptIsCutBetweenCharacters) {
    // kept fills the bound with LIMIT_BOX_LINE_UNITS copies of 课. The box is expected to show
    // exactly kept, with none of the 50000 'w's that follow it in the same word.
    std::string kept;
    for (std::size_t i = 0; i < LIMIT_BOX_LINE_UNITS; ++i)
        kept += "课";
    StoreCourse("长", {{"节", MakeFile("a.bmp"), kept + std::string(50000, 'w')}});
    CreatePanel();
    SelectCourse(1);
    SelectSection(1);
    EXPECT_EQ(CCoursePanelProbe(*m_panel).GetScriptBox().GetText(), kept);
}

// Mounting a picture section removes sub_title but leaves big. It puts the section picture up as
// edu_cec at (9, 30), scale 500 on both axes, with layer 500000, the number given with sub_title.
TEST_F(CoursePanelTest, MountsPicturesAndVideos) {
    const std::string video = MakeFile("lesson.mp4");
    std::vector<CCourseSection> sections = PictureSections("节", 1);
    sections.push_back({"视频", video, "看视频"});
    StoreCourse("甲", sections);
    CreatePanel();
    AddPicture("sub_title", 500000);
    AddPicture("big", 10);

    SelectCourse(1);
    SelectSection(1);
    EXPECT_EQ(CCoursePanelProbe(*m_panel).GetScriptBox().GetText(), "教案节1");
    Press(CCoursePanel::BUTTON_MOUNT);
    EXPECT_FALSE(HasSprite("sub_title"));
    EXPECT_TRUE(HasSprite("big"));
    const std::optional<CSpriteRecord> picture = FindSprite("edu_cec");
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->x, 9);
    EXPECT_EQ(picture->y, 30);
    EXPECT_EQ(picture->scaleX, 500);
    EXPECT_EQ(picture->scaleY, 500);
    EXPECT_EQ(picture->layer, 500000);

    // A video replaces the picture, at the configured place.
    WriteConfigInt("edu_x", 20);
    // edu_x is written only just before this step, and the player lands at left 20, so the value
    // is read when the section is mounted. The top stays 30, like the picture's y.
    Press(CCoursePanel::BUTTON_NEXT_SECTION);
    EXPECT_FALSE(HasSprite("edu_cec"));
    ASSERT_EQ(m_room.GetCoursePlayers().size(), 1U);
    const CMediaPlayer& player = *m_room.GetCoursePlayers()[0];
    EXPECT_EQ(player.GetUrl(), video);
    EXPECT_EQ(player.GetLeft(), 20);
    EXPECT_EQ(player.GetTop(), 30);
    // The video player is disabled.
    EXPECT_TRUE(player.IsDisabled());

    // And the picture the video again.
    Press(CCoursePanel::BUTTON_PREVIOUS_SECTION);
    EXPECT_TRUE(HasSprite("edu_cec"));
    // Going back to the picture section removes the course player from the room's list altogether.
    EXPECT_TRUE(m_room.GetCoursePlayers().empty());
}

// A section's picture, then a video section, then no section: the preview is empty grey, never
// the picture of the first section.
TEST_F(CoursePanelTest, PreviewOfNoSectionShowsNoEarlierPicture) {
    std::vector<CCourseSection> sections = PictureSections("节", 1);
    sections.push_back({"视频", MakeFile("lesson.mp4"), "看视频"});
    StoreCourse("甲", sections);
    CreatePanel();
    const CMediaPreview& preview = CCoursePanelProbe(*m_panel).GetPreview();
    // PICTURE is the colour the test expects in the stored section bitmaps. FRAME is the colour of
    // the frames the fake video backend delivers.
    constexpr std::uint32_t PICTURE = 0x404040;
    constexpr std::uint32_t FRAME = 0x00FF00;

    SelectCourse(1);
    SelectSection(1);
    EXPECT_TRUE(ptest::GrabControl(preview).Contains(PICTURE));
    SelectSection(2);
    ptest::CFakeMediaBackend* engine =
        ptest::FindFakeMediaBackend(CMediaPreviewProbe(preview).GetPlayer());
    ASSERT_NE(engine, nullptr);
    engine->DeliverFrame(FRAME);
    // RunUntilIdle lets the delivered frame reach the preview before it is grabbed.
    ptest::RunUntilIdle();
    EXPECT_TRUE(ptest::GrabControl(preview).Contains(FRAME));
    engine->DeliverFrame(FRAME); // still on its way when the section goes
    SelectSection(0);
    // The frame queued before choosing index 0 is delivered here, after the section has gone. The
    // preview must drop it.
    ptest::RunUntilIdle();
    const ptest::CGrabbedPixels shown = ptest::GrabControl(preview);
    EXPECT_FALSE(shown.Contains(PICTURE));
    EXPECT_FALSE(shown.Contains(FRAME));
    // The centre pixel of an empty preview is the grey 0x808080.
    EXPECT_EQ(shown.At(shown.width / 2, shown.height / 2), 0x808080u);
}

// Clearing a mounted video stops it, so it has no URL open, and hides its player, which stays in
// the room's list. Afterwards only the mount button is enabled.
TEST_F(CoursePanelTest, ClearTakesACourseVideoOffAir) {
    StoreCourse("甲", {{"视频", MakeFile("lesson.mp4"), ""}});
    CreatePanel();
    SelectCourse(1);
    SelectSection(1);
    Press(CCoursePanel::BUTTON_MOUNT);
    ASSERT_EQ(CountPlayingCourseVideos(), 1);

    Press(CCoursePanel::BUTTON_CLEAR);
    EXPECT_EQ(CountPlayingCourseVideos(), 0);
    EXPECT_FALSE(m_room.GetCoursePlayers()[0]->IsVisible());
    EXPECT_EQ(ButtonStates(), "1000000");
}

// Lock toggles the button text and whether the main player is disabled. A clear while locked
// resets the text and disables the lock button, but the main player stays disabled.
TEST_F(CoursePanelTest, LockToggleAndClearKeepTheLock) {
    StoreCourse("甲", PictureSections("甲", 1));
    CreatePanel();
    SelectCourse(1);
    SelectSection(1);
    Press(CCoursePanel::BUTTON_MOUNT);
    CPushButton& lock = m_panel->GetButton(CCoursePanel::BUTTON_LOCK);

    Press(CCoursePanel::BUTTON_LOCK);
    EXPECT_EQ(lock.GetText(), "解锁");
    EXPECT_TRUE(CLiveRoomFormProbe(m_room).GetMainPlayer().IsDisabled());
    Press(CCoursePanel::BUTTON_LOCK);
    EXPECT_EQ(lock.GetText(), "锁屏");
    EXPECT_FALSE(CLiveRoomFormProbe(m_room).GetMainPlayer().IsDisabled());

    Press(CCoursePanel::BUTTON_LOCK);
    Press(CCoursePanel::BUTTON_CLEAR);
    EXPECT_EQ(lock.GetText(), "锁屏");
    EXPECT_FALSE(lock.IsEnabled());
    EXPECT_TRUE(CLiveRoomFormProbe(m_room).GetMainPlayer().IsDisabled());
}

// The second course is stored after the panel is built and shows only after the double-click
// refresh: three items, counting the prompt. The refresh turns every button off but leaves edu_cec
// on air and a file in the preview.
TEST_F(CoursePanelTest, RefreshLeavesTheSectionOnAir) {
    StoreCourse("甲", PictureSections("甲", 1));
    CreatePanel();
    SelectCourse(1);
    SelectSection(1);
    Press(CCoursePanel::BUTTON_MOUNT);
    StoreCourse("乙", PictureSections("乙", 1));

    ptest::UserDoubleClick(CCoursePanelProbe(*m_panel).GetRefreshPicture());
    EXPECT_TRUE(HasSprite("edu_cec"));
    EXPECT_EQ(ButtonStates(), "0000000");
    EXPECT_EQ(CCoursePanelProbe(*m_panel).GetCourseBox().GetCount(), 3);
    EXPECT_NE(CCoursePanelProbe(*m_panel).GetPreview().GetFile(), "");
}

// Choosing course 2 and then the prompt each empty the preview file and the script box and turn
// all buttons off.
TEST_F(CoursePanelTest, AnotherCourseForgetsTheSectionOfThePrevious) {
    StoreCourse("甲", {{"视频", MakeFile("a.mp4"), "甲的教案"}});
    StoreCourse("乙", PictureSections("乙", 1));
    CreatePanel();
    SelectCourse(1);
    SelectSection(1);

    for (int course : {2, 0}) {
        SelectCourse(course);
        EXPECT_EQ(CCoursePanelProbe(*m_panel).GetPreview().GetFile(), "") << course;
        EXPECT_EQ(CCoursePanelProbe(*m_panel).GetScriptBox().GetText(), "") << course;
        EXPECT_EQ(ButtonStates(), "0000000") << course;
    }
    // Click() is called on the button directly rather than through UserClick. With no section
    // chosen, still no course player appears.
    m_panel->GetButton(CCoursePanel::BUTTON_MOUNT).Click();
    EXPECT_TRUE(m_room.GetCoursePlayers().empty());
}

// 乙's edujson is replaced with text that does not parse. After 甲's two sections were shown,
// choosing 乙 leaves a single disabled item rather than 甲's sections.
TEST_F(CoursePanelTest, DamagedCourseShowsNoSectionsOfAnother) {
    StoreCourse("甲", PictureSections("甲", 2));
    const int damaged = StoreCourse("乙", PictureSections("乙", 1));
    ASSERT_TRUE(
        RunSql("UPDATE live_edu SET edujson='{broken' WHERE _id=" + std::to_string(damaged) + ";"));
    CreatePanel();
    SelectCourse(1);
    SelectCourse(2);
    EXPECT_EQ(CCoursePanelProbe(*m_panel).GetSectionBox().GetCount(), 1);
    EXPECT_FALSE(CCoursePanelProbe(*m_panel).GetSectionBox().IsEnabled());
}

// The deleted course stays listed, so next course still selects index 2. Its fetch fails, which
// takes the mounted picture off the canvas and turns every button off.
TEST_F(CoursePanelTest, SteppingToAVanishedCourseShowsNothing) {
    StoreCourse("甲", PictureSections("甲", 1));
    const int gone = StoreCourse("乙", PictureSections("乙", 1));
    CreatePanel();
    SelectCourse(1);
    SelectSection(1);
    Press(CCoursePanel::BUTTON_MOUNT);
    ASSERT_TRUE(DeleteCourse(gone));

    Press(CCoursePanel::BUTTON_NEXT_COURSE);
    EXPECT_EQ(CCoursePanelProbe(*m_panel).GetCourseBox().GetSelectedIndex(), 2);
    EXPECT_FALSE(HasSprite("edu_cec"));
    EXPECT_EQ(ButtonStates(), "0000000");
}

// Layout rules: the panel is the script box's right edge plus 15 wide. The script box is 37 layout
// characters wide. The panel's height ends at the bottom of the button row.
TEST_F(CoursePanelTest, SizesItselfAndCentresTheButtons) {
    CreatePanel();
    const int cw = g_layoutCharWidth;
    const CEditBox& script = CCoursePanelProbe(*m_panel).GetScriptBox();
    EXPECT_EQ(m_panel->GetWidth(), script.GetLeft() + script.GetWidth() + 15);
    EXPECT_EQ(script.GetWidth(), 37 * cw);
    const CPushButton& first = m_panel->GetButton(CCoursePanel::BUTTON_MOUNT);
    const CPushButton& last = m_panel->GetButton(CCoursePanel::BUTTON_NEXT_COURSE);
    EXPECT_EQ(m_panel->GetHeight(), first.GetTop() + first.GetHeight());
    int widths = 0;
    // Button tags run from 1 to BUTTON_COUNT.
    for (int tag = 1; tag <= CCoursePanel::BUTTON_COUNT; ++tag)
        widths += m_panel->GetButton(tag).GetWidth();
    // The first button starts 5 in, plus half of what the panel width less 40 leaves beside the
    // buttons. For example, width 600 with buttons 400 wide in all gives 5 + (600 − 40 − 400) / 2
    // = 85.
    EXPECT_EQ(first.GetLeft(), 5 + (m_panel->GetWidth() - 40 - widths) / 2);
    // From the first button's left to the last one's right is the buttons' widths plus six gaps of
    // 5 between seven buttons.
    EXPECT_EQ(last.GetLeft() + last.GetWidth() - first.GetLeft(), widths + 6 * 5);
}

// A panel built again after a course was chosen starts at both prompts. Mounting and locking work
// afresh on it.
TEST_F(CoursePanelTest, ReopenedPanelStartsAfresh) {
    StoreCourse("甲", PictureSections("甲", 1));
    CreatePanel();
    SelectCourse(1);
    RecreatePanel();
    EXPECT_EQ(CCoursePanelProbe(*m_panel).GetCourseBox().GetSelectedIndex(), 0);
    EXPECT_EQ(ComboTexts(CCoursePanelProbe(*m_panel).GetSectionBox()),
              (std::vector<std::string>{"<---请先选择课程"}));
    SelectCourse(1);
    SelectSection(1);
    Press(CCoursePanel::BUTTON_MOUNT);
    Press(CCoursePanel::BUTTON_LOCK);
    EXPECT_EQ(m_panel->GetButton(CCoursePanel::BUTTON_LOCK).GetText(), "解锁");
}

} // namespace
