/*
 * Drives the quiz panel through its fixture the way a host would. Questions are written into the
 * live_subject table and the panel is created. The tests then select rows, press buttons and read
 * back the combo box, text boxes, preview, room canvas sprites and the room's main media player.
 * ButtonStates gives one character per button, "1" when enabled, so a whole enable pattern is
 * compared at once. Rows stored after CreatePanel only appear once the refresh picture is
 * double-clicked, and modal answers are queued before the press that opens the box.
 */
#include "panels/quiz_panel.h"

#include "mode_panel_fixture.h"
#include "platform/testing/fake_media.h"
#include "support/live_room_form_probe.h"
#include "support/media_preview_probe.h"
#include "support/quiz_panel_probe.h"
#include "util/text_helpers.h"

#include <functional>

namespace {

class QuizPanelTest : public CModePanelFixture<CQuizPanel> {
protected:
    // Inserts one question row and returns its _id, read back as the largest id in the table, so
    // it relies on each insert getting a larger id than any earlier row. The insert check is
    // EXPECT rather than ASSERT because gtest's fatal assertions can only be used in functions
    // returning void.
    int StoreQuestion(const std::string& title, const std::string& file,
                      std::int64_t stamp = 20261209100000, const std::string& answer = "答案",
                      const std::string& word = "文案") {
        EXPECT_TRUE(InsertQuizQuestion(title, file, answer, word, stamp));
        return static_cast<int>(QueryInt("SELECT max(_id) FROM live_subject;"));
    }

    // Three picture questions of today, newest first in the list: 三, 二, 一.
    void StoreThreePictures() {
        StoreQuestion("一", WriteBmp("q1.bmp", 832, 468), 20261209080000);
        StoreQuestion("二", WriteBmp("q2.bmp", 832, 468), 20261209090000);
        StoreQuestion("三", WriteBmp("q3.bmp", 832, 468), 20261209100000);
    }

    // Select and Press go through the ptest user helpers rather than calling the panel directly,
    // so the panel's own event handlers run as they would for a real choice or click.
    void Select(int index) { ptest::UserSelect(CQuizPanelProbe(*m_panel).GetQuestionBox(), index); }
    void Press(int tag) { ptest::UserClick(m_panel->GetButton(tag)); }
    std::string Caption(int tag) { return m_panel->GetButton(tag).GetText(); }

    // The room's quiz player reports its media open, as the engine does once it can play.
    void ReportMainPlayerLoaded() {
        // The fake backend is looked up from the room form's main player. The ASSERT only leaves
        // this helper, so the caller carries on after a missing backend while the failure is still
        // recorded.
        ptest::CFakeMediaBackend* fake =
            ptest::FindFakeMediaBackend(CLiveRoomFormProbe(m_room).GetMainPlayer());
        ASSERT_NE(fake, nullptr);
        fake->Emit(CMediaEvent::LOADED);
    }
};

// Six rows probe the day filter. Two at the first and last second of the panel's day are listed,
// while one at the next day's first second and one at the previous day's last second are not. One
// of the same day set to substate 1 is dropped too. The rest sort by stamp descending: 深夜
// (235959), then 中午 (120001), then 清晨 (000000).
TEST_F(QuizPanelTest, ListsTheDaysOpenQuestionsNewestFirst) {
    const int first = StoreQuestion("清晨", "a.bmp", 20261209000000);
    const int last = StoreQuestion("深夜", "b.bmp", 20261209235959);
    StoreQuestion("明天", "c.bmp", 20261210000000);
    StoreQuestion("昨天", "d.bmp", 20261208235959);
    const int closed = StoreQuestion("已关", "e.bmp", 20261209120000);
    const int noon = StoreQuestion("中午", "f.bmp", 20261209120001);
    ASSERT_TRUE(UpdateQuizQuestionState(closed, 1));
    CreatePanel();

    const CComboBox& box = CQuizPanelProbe(*m_panel).GetQuestionBox();
    EXPECT_EQ(ComboTexts(box),
              (std::vector<std::string>{"请选择即将直播的题目", "深夜", "中午", "清晨"}));
    // Item data carries each listed row's _id, with -1 on the placeholder at index 0.
    EXPECT_EQ(ComboData(box), (std::vector<int>{-1, last, noon, first}));
    EXPECT_EQ(box.GetSelectedIndex(), 0);

    // Another day through the picker.
    ptest::UserSetDate(CQuizPanelProbe(*m_panel).GetDatePicker(), 2026, 12, 10);
    // Changing the date reloads the list at once, with no refresh click, and the placeholder stays
    // at index 0.
    EXPECT_EQ(ComboTexts(box), (std::vector<std::string>{"请选择即将直播的题目", "明天"}));
}

// Buttons in tag order: 挂载开播, 锁屏, 清屏, 关闭此题, 上一题, 下一题.
TEST_F(QuizPanelTest, ButtonsFollowTheSelection) {
    StoreThreePictures();
    CreatePanel();
    // Before any choice the placeholder is selected and all six buttons are disabled.
    EXPECT_EQ(ButtonStates(), "000000");

    struct CStep {
        const char* what;
        std::function<void()> act;
        const char* states;
    };
    // With three rows, the first disables only 上一题, the middle enables both steps and the last
    // disables 下一题. Showing disables 挂载开播 and enables 锁屏 and 清屏, and clearing reverses that.
    // Choosing the placeholder disables everything again.
    const std::vector<CStep> steps = {
        {"first", [&] { Select(1); }, "100101"},
        {"middle", [&] { Select(2); }, "100111"},
        {"last", [&] { Select(3); }, "100110"},
        {"shown", [&] { Press(CQuizPanel::BUTTON_SHOW); }, "011110"},
        {"cleared", [&] { Press(CQuizPanel::BUTTON_CLEAR); }, "100110"},
        {"placeholder", [&] { Select(0); }, "000000"},
    };
    for (const CStep& step : steps) {
        step.act();
        EXPECT_EQ(ButtonStates(), step.states) << step.what;
    }
}

TEST_F(QuizPanelTest, EmptyDayAndSingleQuestion) {
    CreatePanel();
    // With no question on the day the box holds only the placeholder.
    EXPECT_EQ(CQuizPanelProbe(*m_panel).GetQuestionBox().GetCount(), 1);
    EXPECT_EQ(ButtonStates(), "000000");

    StoreQuestion("唯一", "only.bmp");
    ptest::UserDoubleClick(CQuizPanelProbe(*m_panel).GetRefreshPicture());
    Select(1);
    // A single row is at once first and last, so both step buttons stay disabled while the answer
    // and script boxes show the stored defaults.
    EXPECT_EQ(ButtonStates(), "100100");
    EXPECT_EQ(CQuizPanelProbe(*m_panel).GetAnswerBox().GetText(), "答案");
    EXPECT_EQ(CQuizPanelProbe(*m_panel).GetScriptBox().GetText(), "文案");
}

// Answers and scripts come from live.db: a box lays out a word only up to LIMIT_BOX_LINE_UNITS
// units, cut between characters, so a stored text of one endless word cannot freeze the panel.
TEST_F(QuizPanelTest, LongAnswersAndScriptsAreCutBetweenCharacters) {
    // Each 答 is three UTF-8 bytes but one UTF-16 unit, so the answer runs five units over the
    // limit. The expected text, its first 3 * LIMIT_BOX_LINE_UNITS bytes, is exactly
    // LIMIT_BOX_LINE_UNITS characters.
    std::string answer;
    for (std::size_t i = 0; i < LIMIT_BOX_LINE_UNITS + 5; ++i)
        answer += "答";
    // kept fills units 0 to LIMIT_BOX_LINE_UNITS - 2, so the emoji takes the last allowed unit and
    // the first one past it. The trailing ASCII run is never reached.
    const std::string kept(LIMIT_BOX_LINE_UNITS - 1, 'w');
    // The emoji's two units straddle the cut: it is left out whole, never split.
    const std::string word = kept + "😀" + std::string(3 * LIMIT_BOX_LINE_UNITS, 'w');
    // The panel exists before the row is stored, so only the refresh double-click brings the row
    // into the list.
    CreatePanel();
    StoreQuestion("长文", "long.bmp", 20261209100000, answer, word);
    ptest::UserDoubleClick(CQuizPanelProbe(*m_panel).GetRefreshPicture());
    Select(1);
    EXPECT_EQ(CQuizPanelProbe(*m_panel).GetAnswerBox().GetText(),
              answer.substr(0, 3 * LIMIT_BOX_LINE_UNITS));
    EXPECT_EQ(CQuizPanelProbe(*m_panel).GetScriptBox().GetText(), kept);
}

// Five questions cover the show rules. A .bmp file goes onto the canvas as the sub_title sprite,
// and an existing .mp4 file is loaded into the room's main player. A missing video, a .txt file
// and a .jpeg picture produce neither, yet the "011" button prefix is still expected for every
// case.
TEST_F(QuizPanelTest, ShowsByFileType) {
    const std::string picture = WriteBmp("pic.bmp", 832, 468);
    const std::string video = MakeFile("clip.mp4");
    struct CCase {
        const char* what;
        std::string file;
        bool title;
        bool video;
    };
    const std::vector<CCase> cases = {
        {"picture", picture, true, false},
        {"video", video, false, true},
        {"missing video", MissingPath("gone.mp4"), false, false},
        {"other type", MakeFile("notes.txt"), false, false},
        {"picture extension not listed", MakeFile("pic.jpeg"), false, false},
    };
    for (const CCase& c : cases)
        StoreQuestion(c.what, c.file);
    CreatePanel();
    // The position is written after CreatePanel, so finding x 30 and y 140 shows that pressing
    // 挂载开播 reads subs_x and subs_y at that moment, not when the panel opened.
    WriteConfigInt("subs_x", 30);
    WriteConfigInt("subs_y", 140);

    // Newest first: the list runs backwards through the cases, all stamped alike; find by title.
    for (const CCase& c : cases) {
        const CComboBox& box = CQuizPanelProbe(*m_panel).GetQuestionBox();
        // index stays 0 when no row has the title, which the ASSERT turns into a failure naming
        // the case.
        int index = 0;
        for (int i = 1; i < box.GetCount(); ++i)
            if (box.GetItemText(i) == c.what)
                index = i;
        ASSERT_GT(index, 0) << c.what;
        // A fresh edu_cec picture is placed before every show, and every case, including those
        // that show nothing, expects it gone afterwards.
        AddPicture("edu_cec", 500000);
        Select(index);
        Press(CQuizPanel::BUTTON_SHOW);
        EXPECT_FALSE(HasSprite("edu_cec")) << c.what;
        EXPECT_EQ(HasSprite("sub_title"), c.title) << c.what;
        if (c.title) {
            const std::optional<CSpriteRecord> title = FindSprite("sub_title");
            EXPECT_EQ(title->x, 30);
            EXPECT_EQ(title->y, 140);
            EXPECT_EQ(title->scaleX, 500);
        }
        const CMediaPlayer& player = CLiveRoomFormProbe(m_room).GetMainPlayer();
        EXPECT_EQ(player.GetUrl() == c.file, c.video) << c.what;
        if (c.video) {
            EXPECT_EQ(player.GetLeft(), 30);
            EXPECT_EQ(player.GetTop(), 140);
            // Only the video case gets the LOADED event, so the clear that follows acts on a
            // player that has reported its media open.
            ReportMainPlayerLoaded();
        }
        EXPECT_EQ(ButtonStates().substr(0, 3), "011") << c.what;
        Press(CQuizPanel::BUTTON_CLEAR);
        EXPECT_FALSE(HasSprite("sub_title")) << c.what;
        // After clearing, the main player is either hidden or left one pixel wide, and either
        // counts as cleared.
        EXPECT_TRUE(!player.IsVisible() || player.GetWidth() == 1) << c.what;
    }
}

// 下一题 moves the selection while the title keeps its sprite id and the unrelated big picture stays
// on the canvas. Each end of the list gets its own caption and disables only its own button.
TEST_F(QuizPanelTest, SteppingMarksTheEnds) {
    StoreThreePictures();
    CreatePanel();
    Select(1);
    Press(CQuizPanel::BUTTON_SHOW);
    // Comparing this id after stepping shows the title sprite is reused, not removed and added
    // again.
    const int titleId = m_room.GetCanvas().FindSpriteByName("sub_title");
    AddPicture("big", 10);

    Press(CQuizPanel::BUTTON_NEXT);
    EXPECT_EQ(CQuizPanelProbe(*m_panel).GetQuestionBox().GetSelectedIndex(), 2);
    EXPECT_EQ(Caption(CQuizPanel::BUTTON_NEXT), "下一题");
    EXPECT_TRUE(HasSprite("big"));
    EXPECT_EQ(m_room.GetCanvas().FindSpriteByName("sub_title"), titleId);

    Press(CQuizPanel::BUTTON_NEXT);
    EXPECT_EQ(Caption(CQuizPanel::BUTTON_NEXT), "到底了");
    EXPECT_FALSE(m_panel->GetButton(CQuizPanel::BUTTON_NEXT).IsEnabled());
    EXPECT_EQ(Caption(CQuizPanel::BUTTON_PREVIOUS), "上一题");
    EXPECT_TRUE(m_panel->GetButton(CQuizPanel::BUTTON_PREVIOUS).IsEnabled());

    Press(CQuizPanel::BUTTON_PREVIOUS);
    Press(CQuizPanel::BUTTON_PREVIOUS);
    EXPECT_EQ(CQuizPanelProbe(*m_panel).GetQuestionBox().GetSelectedIndex(), 1);
    EXPECT_EQ(Caption(CQuizPanel::BUTTON_PREVIOUS), "到顶了");
    EXPECT_FALSE(m_panel->GetButton(CQuizPanel::BUTTON_PREVIOUS).IsEnabled());
    EXPECT_EQ(Caption(CQuizPanel::BUTTON_NEXT), "下一题");

    // A lower question chosen in the list enables the button under its old caption.
    Select(3);
    EXPECT_EQ(Caption(CQuizPanel::BUTTON_PREVIOUS), "到顶了");
    EXPECT_TRUE(m_panel->GetButton(CQuizPanel::BUTTON_PREVIOUS).IsEnabled());
    Press(CQuizPanel::BUTTON_PREVIOUS);
    EXPECT_EQ(Caption(CQuizPanel::BUTTON_NEXT), "下一题");
}

TEST_F(QuizPanelTest, CloseAsksAndTakesTheQuestionOut) {
    StoreThreePictures();
    CreatePanel();
    Select(1);
    const int id = CQuizPanelProbe(*m_panel).GetQuestion()._id;
    Press(CQuizPanel::BUTTON_SHOW);

    // Answering no leaves the row open, the title on the canvas and the list at the placeholder
    // plus three rows.
    ptest::AnswerMessageBox(IDNO);
    Press(CQuizPanel::BUTTON_CLOSE);
    EXPECT_EQ(QueryInt("SELECT substate FROM live_subject WHERE _id=" + std::to_string(id)), 0);
    EXPECT_TRUE(HasSprite("sub_title"));
    EXPECT_EQ(CQuizPanelProbe(*m_panel).GetQuestionBox().GetCount(), 4);

    // Answering yes writes substate 1 and removes the title. It then reloads the list without the
    // closed row and resets the selection, answer box and preview to the placeholder's empty
    // state.
    ptest::AnswerMessageBox(IDYES);
    Press(CQuizPanel::BUTTON_CLOSE);
    EXPECT_EQ(QueryInt("SELECT substate FROM live_subject WHERE _id=" + std::to_string(id)), 1);
    EXPECT_FALSE(HasSprite("sub_title"));
    EXPECT_EQ(CQuizPanelProbe(*m_panel).GetQuestionBox().GetCount(), 3);
    EXPECT_EQ(CQuizPanelProbe(*m_panel).GetQuestionBox().GetSelectedIndex(), 0);
    EXPECT_EQ(CQuizPanelProbe(*m_panel).GetAnswerBox().GetText(), "");
    EXPECT_EQ(CQuizPanelProbe(*m_panel).GetPreview().GetFile(), "");

    // Both presses raised the same confirmation, which the modal hook recorded with its text,
    // caption and style flags.
    const auto& calls = ptest::GetModalCalls();
    ASSERT_EQ(calls.size(), 2U);
    EXPECT_EQ(calls[0].text, "确定关闭当前题目吗?");
    EXPECT_EQ(calls[0].caption, "询问:");
    EXPECT_EQ(calls[0].type, MB_YESNO | MB_ICONQUESTION);
}

// Locking disables the main player. Clearing resets the lock button to 锁屏 and disables it, while
// the player stays disabled. After the next show the button locks again, and only a second press
// unlocks it and enables the player.
TEST_F(QuizPanelTest, ClearKeepsThePlayersLocked) {
    StoreQuestion("视频题", MakeFile("v.mp4"));
    CreatePanel();
    Select(1);
    Press(CQuizPanel::BUTTON_SHOW);
    Press(CQuizPanel::BUTTON_LOCK);
    EXPECT_EQ(Caption(CQuizPanel::BUTTON_LOCK), "解锁");
    EXPECT_TRUE(CLiveRoomFormProbe(m_room).GetMainPlayer().IsDisabled());

    Press(CQuizPanel::BUTTON_CLEAR);
    EXPECT_EQ(Caption(CQuizPanel::BUTTON_LOCK), "锁屏");
    EXPECT_FALSE(m_panel->GetButton(CQuizPanel::BUTTON_LOCK).IsEnabled());
    EXPECT_TRUE(CLiveRoomFormProbe(m_room).GetMainPlayer().IsDisabled());

    Press(CQuizPanel::BUTTON_SHOW);
    Press(CQuizPanel::BUTTON_LOCK);
    EXPECT_EQ(Caption(CQuizPanel::BUTTON_LOCK), "解锁");
    Press(CQuizPanel::BUTTON_LOCK);
    EXPECT_EQ(Caption(CQuizPanel::BUTTON_LOCK), "锁屏");
    EXPECT_FALSE(CLiveRoomFormProbe(m_room).GetMainPlayer().IsDisabled());
}

// Choosing a row whose record was deleted after the list loaded resets the panel as if no question
// were chosen. The answer and preview are empty, _id is 0, and 挂载开播 and 关闭此题 are disabled.
TEST_F(QuizPanelTest, VanishedQuestionLeavesNoAnswerBehind) {
    StoreQuestion("旧题", WriteBmp("old.bmp", 416, 234), 20261209080000, "旧答案");
    const int gone = StoreQuestion("新题", WriteBmp("new.bmp", 416, 234), 20261209090000, "新答案");
    CreatePanel();
    // Index 2 is the older 旧题, because the list is newest first.
    Select(2);
    ASSERT_EQ(CQuizPanelProbe(*m_panel).GetAnswerBox().GetText(), "旧答案");
    ASSERT_TRUE(DeleteQuizQuestion(gone));

    Select(1);
    EXPECT_EQ(CQuizPanelProbe(*m_panel).GetAnswerBox().GetText(), "");
    EXPECT_EQ(CQuizPanelProbe(*m_panel).GetPreview().GetFile(), "");
    EXPECT_EQ(CQuizPanelProbe(*m_panel).GetQuestion()._id, 0);
    EXPECT_FALSE(m_panel->GetButton(CQuizPanel::BUTTON_SHOW).IsEnabled());
    EXPECT_FALSE(m_panel->GetButton(CQuizPanel::BUTTON_CLOSE).IsEnabled());
}

// With the database closed, a confirmed close shows only its one question box. It then leaves the
// question id, the title sprite, the four-entry list and the selection as they were.
TEST_F(QuizPanelTest, FailedCloseChangesNothing) {
    StoreThreePictures();
    CreatePanel();
    Select(1);
    Press(CQuizPanel::BUTTON_SHOW);
    const int id = CQuizPanelProbe(*m_panel).GetQuestion()._id;
    CloseLiveDatabase();

    ptest::AnswerMessageBox(IDYES);
    Press(CQuizPanel::BUTTON_CLOSE);
    EXPECT_EQ(ptest::GetModalCalls().size(), 1U);
    EXPECT_EQ(CQuizPanelProbe(*m_panel).GetQuestion()._id, id);
    EXPECT_TRUE(HasSprite("sub_title"));
    EXPECT_EQ(CQuizPanelProbe(*m_panel).GetQuestionBox().GetCount(), 4);
    EXPECT_EQ(CQuizPanelProbe(*m_panel).GetQuestionBox().GetSelectedIndex(), 1);

    // Without a database a reload lists the placeholder alone.
    ptest::UserDoubleClick(CQuizPanelProbe(*m_panel).GetRefreshPicture());
    EXPECT_EQ(ComboTexts(CQuizPanelProbe(*m_panel).GetQuestionBox()),
              (std::vector<std::string>{"请选择即将直播的题目"}));
    // The title is still shown, so 锁屏 and 清屏 stay enabled although the reloaded list holds no
    // question.
    EXPECT_EQ(ButtonStates(), "011000");
}

// The panel ends 5 pixels right of the answer box, and the script box and preview share a bottom
// edge. The panel also ends at the buttons' bottom, and the gaps before the first button and after
// the last differ by at most 1 pixel, allowing an odd remainder.
TEST_F(QuizPanelTest, SizesItselfAndCentresTheButtons) {
    CreatePanel();
    const CEditBox& answer = CQuizPanelProbe(*m_panel).GetAnswerBox();
    const CEditBox& script = CQuizPanelProbe(*m_panel).GetScriptBox();
    const CMediaPreview& preview = CQuizPanelProbe(*m_panel).GetPreview();
    EXPECT_EQ(m_panel->GetWidth(), answer.GetLeft() + answer.GetWidth() + 5);
    EXPECT_EQ(script.GetTop() + script.GetHeight(), preview.GetTop() + preview.GetHeight());
    const CPushButton& first = m_panel->GetButton(CQuizPanel::BUTTON_SHOW);
    const CPushButton& last = m_panel->GetButton(CQuizPanel::BUTTON_NEXT);
    EXPECT_EQ(m_panel->GetHeight(), first.GetTop() + first.GetHeight());
    const int right = m_panel->GetWidth() - (last.GetLeft() + last.GetWidth());
    EXPECT_LE(std::abs(first.GetLeft() - right), 1);
}

// The host must never see the picture of another question: a question's picture, then a video
// question, then the placeholder leave the preview empty grey, not the first picture.
TEST_F(QuizPanelTest, PreviewOfNoQuestionShowsNoEarlierPicture) {
    StoreQuestion("图", WriteBmp("q.bmp", 832, 468), 20261209080000);
    StoreQuestion("视频", MakeFile("q.mp4"), 20261209090000);
    CreatePanel();
    const CMediaPreview& preview = CQuizPanelProbe(*m_panel).GetPreview();
    // PICTURE is expected among the pixels shown for q.bmp and FRAME is the colour the fake engine
    // delivers, so finding either at the end means stale content.
    constexpr std::uint32_t PICTURE = 0x404040;
    constexpr std::uint32_t FRAME = 0x00FF00;

    Select(2); // newest first: the picture
    EXPECT_TRUE(ptest::GrabControl(preview).Contains(PICTURE));
    Select(1);
    ptest::CFakeMediaBackend* engine =
        ptest::FindFakeMediaBackend(CMediaPreviewProbe(preview).GetPlayer());
    ASSERT_NE(engine, nullptr);
    engine->DeliverFrame(FRAME);
    ptest::RunUntilIdle();
    EXPECT_TRUE(ptest::GrabControl(preview).Contains(FRAME));
    // This second frame is still queued when the placeholder is chosen. RunUntilIdle delivers it
    // afterwards, and the preview must not paint it.
    engine->DeliverFrame(FRAME); // still on its way when the question goes
    Select(0);
    ptest::RunUntilIdle();
    const ptest::CGrabbedPixels shown = ptest::GrabControl(preview);
    EXPECT_FALSE(shown.Contains(PICTURE));
    EXPECT_FALSE(shown.Contains(FRAME));
    // The centre pixel must be 0x808080, the empty grey.
    EXPECT_EQ(shown.At(shown.width / 2, shown.height / 2), 0x808080u);
}

// A recreated panel must answer one press of 关闭此题 with exactly one question box, so nothing left
// from the first panel asks as well.
TEST_F(QuizPanelTest, ReopenedPanelAsksOnce) {
    StoreQuestion("题", "q.bmp");
    CreatePanel();
    RecreatePanel();
    Select(1);
    ptest::AnswerMessageBox(IDNO);
    Press(CQuizPanel::BUTTON_CLOSE);
    EXPECT_EQ(ptest::GetModalCalls().size(), 1U);
}

} // namespace
