#include "platform/controls/control_internal.h"
#include "platform/controls/edit_box.h"
#include "platform/core/clock.h"
#include "platform/forms/win_form.h"
#include "platform/testing/platform_test.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class CHiddenHost : public CWinForm {
public:
    CHiddenHost() { SetVisible(false); }
};

class EditBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(host.Open(), 0);
        host.Show(); // the user acts on a shown form
    }
    void Watch(CEditBox& edit) {
        edit.Bind(
            EVT_TEXT_CHANGED,
            [this, &edit](CObjectBase&, int) {
                changes.push_back(edit.GetText());
                return 0;
            });
    }

    CHiddenHost host;
    std::vector<std::string> changes;
};

TEST_F(EditBoxTest, SpinStepsFromTheTextWithinTheRange) {
    struct CCase {
        const char* name;
        int minimum, maximum;
        const char* text;
        int steps;
        const char* after;
        int changes;
    };
    const CCase cases[] = {
        {"up", 1, 100, "7", 3, "10", 3},
        {"down to the floor and no further", 1, 100, "2", -3, "1", 1},
        {"at the top nothing changes", 0, 450, "450", 1, "450", 0},
        {"beyond the range steps back into it", 0, 450, "800", -1, "450", 1},
        {"beyond the range upwards too", 0, 450, "800", 1, "450", 1},
        {"negative range", -100, 100, "-100", 1, "-99", 1},
        {"leading number of a longer text", 1, 60, "5秒", 1, "6", 1},
        {"no number starts at the last position", 1, 60, "", 1, "2", 1},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        CEditBox edit;
        edit.SetReadOnly(true); // the arrows still work on a box that cannot be typed in
        edit.SetSpinRange(c.minimum, c.maximum);
        edit.SetText(c.text);
        ASSERT_TRUE(edit.Create(host, 0, 0, 80, 20));
        changes.clear();
        Watch(edit);
        ptest::UserSpin(edit, c.steps);
        EXPECT_EQ(edit.GetText(), c.after);
        EXPECT_EQ(static_cast<int>(changes.size()), c.changes);
    }
}

TEST_F(EditBoxTest, SpinRangeChangesAtRunTime) {
    CEditBox rows;
    rows.SetSpinRange(1, 5);
    rows.SetText("5");
    ASSERT_TRUE(rows.Create(host, 0, 0, 80, 20));
    ptest::UserSpin(rows, 1);
    EXPECT_EQ(rows.GetText(), "5");
    rows.SetSpinRange(1, 6);
    EXPECT_EQ(rows.GetText(), "5") << "a new range leaves the text";
    ptest::UserSpin(rows, 2);
    EXPECT_EQ(rows.GetText(), "6");
    EXPECT_EQ(rows.GetSpinMaximum(), 6);

    // Arrows given to a box whose window already exists.
    CEditBox late;
    late.SetText("3");
    ASSERT_TRUE(late.Create(host, 0, 30, 80, 20));
    EXPECT_FALSE(late.HasSpin());
    late.SetSpinRange(0, 3600);
    ptest::UserSpin(late, -1);
    EXPECT_EQ(late.GetText(), "2");
}

TEST_F(EditBoxTest, ArrowKeysStepLikeTheSpinArrows) {
    CEditBox seconds;
    seconds.SetSpinRange(0, 3600);
    seconds.SetText("3");
    CEditBox plain;
    plain.SetText("3");
    for (CEditBox* edit : {&seconds, &plain}) {
        ASSERT_TRUE(edit->Create(host, 0, 0, 80, 20));
        for (int key : {Qt::Key_Up, Qt::Key_Up, Qt::Key_Down}) {
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            QCoreApplication::sendEvent(edit->GetCore().widget.data(), &press);
        }
    }
    EXPECT_EQ(seconds.GetText(), "4");
    EXPECT_EQ(plain.GetText(), "3");
}

TEST_F(EditBoxTest, SpinNeedsAnEnabledWindow) {
    CEditBox edit;
    edit.SetSpinRange(0, 10);
    edit.SetText("4");
    ptest::UserSpin(edit, 1);
    EXPECT_EQ(edit.GetText(), "4");
    ASSERT_TRUE(edit.Create(host, 0, 0, 80, 20));
    edit.SetDisabled(true);
    ptest::UserSpin(edit, 1);
    EXPECT_EQ(edit.GetText(), "4");
}

TEST_F(EditBoxTest, NumberModeRefusesOtherKeysWithABeep) {
    CEditBox price;
    price.SetInputMode(CEditBox::INPUT_NUMBER);
    ASSERT_TRUE(price.Create(host, 0, 0, 80, 20));
    CEditBox free;
    ASSERT_TRUE(free.Create(host, 0, 30, 80, 20));

    const int beeps = ptest::GetEditBeepCount();
    ptest::UserKeys(price, "-12a.5元");
    EXPECT_EQ(price.GetText(), "-12.5");
    EXPECT_EQ(ptest::GetEditBeepCount(), beeps + 2);
    ptest::UserKeys(free, "a元1");
    EXPECT_EQ(free.GetText(), "a元1");
    EXPECT_EQ(ptest::GetEditBeepCount(), beeps + 2);

    ptest::UserType(price, "x9.9");
    EXPECT_EQ(price.GetText(), "9.9");
    price.SetText("abc"); // the program is not filtered
    EXPECT_EQ(price.GetText(), "abc");
}

// A digits box with a range shows, at every moment the program reads it, the number it means:
// nothing but digits gets in, and nothing above the range stays on screen.
TEST_F(EditBoxTest, DigitsModeShowsOnlyANumberWithinTheRange) {
    enum class CHow { KEYS, PASTE };
    struct CCase {
        const char* name;
        CHow how;
        const char* input; // typed at the end of "3", or pasted over all of it
        const char* shown;
        int beeps;
    };
    const CCase cases[] = {
        {"digits typed", CHow::KEYS, "12", "312", 0},
        {"past the maximum, key by key", CHow::KEYS, "9999", "3600", 0},
        {"letters and signs refused", CHow::KEYS, "-a+5元", "35", 4},
        {"full-width digits", CHow::KEYS, "０", "30", 0},
        {"past the maximum, pasted", CHow::PASTE, "99999999999999999999", "3600", 0},
        {"pasted digits among letters", CHow::PASTE, "a1b2", "12", 0},
        {"a pasted sign is dropped", CHow::PASTE, "-5", "5", 0},
        {"a paste without digits changes nothing", CHow::PASTE, "abc", "3", 0},
        {"leading zeros", CHow::PASTE, "0042", "42", 0},
    };
    CEditBox seconds;
    seconds.SetSpinRange(0, 3600);
    seconds.SetInputMode(CEditBox::INPUT_DIGITS);
    ASSERT_TRUE(seconds.Create(host, 0, 0, 80, 20));
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        seconds.SetText("3");
        const int beeps = ptest::GetEditBeepCount();
        if (c.how == CHow::KEYS)
            ptest::UserKeys(seconds, c.input);
        else
            ptest::UserType(seconds, c.input);
        EXPECT_EQ(seconds.GetText(), c.shown);
        EXPECT_EQ(ptest::GetEditBeepCount(), beeps + c.beeps);
    }
    seconds.SetText("abc"); // the program is not filtered
    EXPECT_EQ(seconds.GetText(), "abc");
}

// Emptied, or left below the range, the box takes the nearest end of the range once the user
// leaves it; while typing such a text stays, since the next digit may lift it.
TEST_F(EditBoxTest, DigitsModeMendsAnEmptyOrLowBoxWhenEditingEnds) {
    struct CCase {
        int minimum;
        const char* typed;
        const char* whileTyping;
        const char* afterwards;
    };
    const CCase cases[] = {{0, "", "", "0"}, {10, "5", "5", "10"}, {10, "", "", "10"}};
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.typed);
        CEditBox box;
        box.SetSpinRange(c.minimum, 100);
        box.SetInputMode(CEditBox::INPUT_DIGITS);
        ASSERT_TRUE(box.Create(host, 0, 0, 80, 20));
        box.SetText("50");
        ptest::UserType(box, c.typed);
        EXPECT_EQ(box.GetText(), c.whileTyping);
        QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(box.GetCore().widget.data(), &leave);
        EXPECT_EQ(box.GetText(), c.afterwards);
    }
}

// A read-only box still answers a double click, single-line or multi-line (where the mouse
// lands on the viewport): the program offers there to replace a text the box cannot edit.
TEST_F(EditBoxTest, DoubleClickIsRaisedAlsoInReadOnlyBoxes) {
    for (const bool multiLine : {false, true}) {
        SCOPED_TRACE(multiLine ? "multi-line" : "single-line");
        CEditBox edit;
        edit.SetMultiLine(multiLine);
        edit.SetReadOnly(true);
        ASSERT_TRUE(edit.Create(host, 10, 10, 200, multiLine ? 80 : 24));
        edit.SetText("只读内容");
        int clicks = 0;
        edit.Bind(EVT_LBUTTON_DBLCLK, [&clicks](CObjectBase&, int) {
            ++clicks;
            return 0;
        });
        ptest::UserDoubleClick(edit);
        EXPECT_EQ(clicks, 1);
        EXPECT_EQ(edit.GetText(), "只读内容");
    }
}

// Every caller moves the focus to the box right after showing its balloon; the balloon must
// outlive that (and any other focus change) on a shown form, beside its box, until its time
// runs out or the user types in the box.
TEST(EditBoxBalloonTest, BalloonStaysBesideItsBoxUntilItsTimeEndsOrTheUserTypes) {
    enum class CEnd { TIME, TYPING };
    const struct {
        const char* name;
        CEnd end;
    } cases[] = {{"its time runs out", CEnd::TIME}, {"the user types", CEnd::TYPING}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ptest::EnableVirtualTime(CLocalDateTime{2026, 3, 1, 12, 0, 0, 0, 0});
        CWinForm form;
        ASSERT_NE(form.Open(), 0);
        CEditBox name;
        CEditBox other;
        ASSERT_TRUE(name.Create(form, 10, 10, 120, 22));
        ASSERT_TRUE(other.Create(form, 10, 60, 120, 22));
        ptest::RunUntilIdle();

        name.ShowBalloonTip("提示:", "请输入标题");
        name.SetFocus();
        other.SetFocus();
        name.SetFocus();
        ptest::RunUntilIdle();
        ptest::AdvanceVirtualTime(9000);
        ptest::RunUntilIdle();

        const ptest::CBalloonView view = ptest::GetBalloonView(name);
        ASSERT_TRUE(view.shown);
        EXPECT_EQ(view.title, "提示:");
        EXPECT_EQ(view.text, "请输入标题");
        EXPECT_FALSE(ptest::GetBalloonView(other).shown);
        // Right below the box, starting within its width.
        const QPoint box = name.GetCore().widget->mapToGlobal(QPoint(0, 0));
        const int boxLeft = box.x();
        const int boxBottom = box.y() + 22;
        EXPECT_EQ(view.top, boxBottom);
        EXPECT_GE(view.left, boxLeft);
        EXPECT_LT(view.left, boxLeft + 120);

        if (c.end == CEnd::TIME)
            ptest::AdvanceVirtualTime(1000);
        else
            ptest::UserKeys(name, "a");
        ptest::RunUntilIdle();
        EXPECT_FALSE(ptest::GetBalloonView(name).shown);
        ASSERT_EQ(ptest::GetBalloons().size(), 1u);
        ptest::DisableVirtualTime();
        ptest::ResetSeams();
    }
}

} // namespace
