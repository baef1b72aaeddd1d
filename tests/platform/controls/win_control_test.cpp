/*
 * Tests behaviour shared by windowed controls: geometry events, shared handles, which actions
 * raise events, which user clicks can land, and setters called from another thread. Most tests use
 * a host form hidden by its constructor; on such a form a move raises EVT_RESIZED and EVT_MOVED
 * before it returns. Tests that simulate user input first call Show, because the test helpers only
 * reach what a user could reach. Program setters stay silent, with one exception: a single-line
 * edit box reports a SetText call.
 */
#include "platform/controls/button_base.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/edit_box.h"
#include "platform/controls/panel_base.h"
#include "platform/forms/win_form.h"
#include "platform/testing/platform_test.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// A hidden form with one panel that records its geometry events.
class CHiddenHost : public CWinForm {
public:
    CHiddenHost() { SetVisible(false); }
};

// Running counts of the geometry events seen by the panel.
struct CGeometryLog {
    int resized = 0;
    int moved = 0;
};

TEST(WinControlTest, MoveRaisesResizeAndMoveAtOnceOnHiddenWindows) {
    CHiddenHost host;
    ASSERT_NE(host.Open(), 0);
    CPanel panel;
    CGeometryLog log;
    panel.Bind(
        EVT_RESIZED, [&](CObjectBase&, int) { return ++log.resized, 0; });
    panel.Bind(EVT_MOVED, [&](CObjectBase&, int) { return ++log.moved, 0; });
    ASSERT_TRUE(panel.Create(host, 0, 0, 1, 1));
    EXPECT_EQ(log.resized, 1); // the first comes right after creation
    EXPECT_EQ(log.moved, 1);

    struct CStep {
        const char* name;
        int l, t, w, h;
        int resized, moved;
    };
    // The counts build up step by step. A size change adds a resize only, and repeating the same
    // geometry adds nothing. A position change adds a move only, and changing both adds one of
    // each, ending at 3 and 3.
    const CStep steps[] = {
        {"size only", 0, 0, 100, 50, 2, 1},
        {"same again", 0, 0, 100, 50, 2, 1},
        {"position only", 7, 9, 100, 50, 2, 2},
        {"both", 1, 1, 60, 60, 3, 3},
    };
    for (const CStep& s : steps) {
        SCOPED_TRACE(s.name);
        panel.Move(s.l, s.t, s.w, s.h);
        EXPECT_EQ(log.resized, s.resized);
        EXPECT_EQ(log.moved, s.moved);
        EXPECT_EQ(panel.GetWidth(), s.w);
        // Per this check, the client height equals the requested height, so the plain panel's
        // frame takes no height.
        EXPECT_EQ(panel.GetClientHeight(), s.h);
    }
}

// A handler that lays its window out again from inside its own resize: the chain ends when a
// run changes nothing.
TEST(WinControlTest, SelfResizingHandlerSettles) {
    CHiddenHost host;
    ASSERT_NE(host.Open(), 0);
    CPanel panel;
    int runs = 0;
    // The first run, from Create's resize at 1 by 1, sets 200 by 120 and so raises a second run.
    // That run sets the same size, which changes nothing and raises no more, giving two runs.
    panel.Bind(EVT_RESIZED, [&](CObjectBase&, int) {
        ++runs;
        panel.SetSize(200, 120);
        return 0;
    });
    ASSERT_TRUE(panel.Create(host, 0, 0, 1, 1));
    EXPECT_EQ(panel.GetWidth(), 200);
    EXPECT_EQ(panel.GetHeight(), 120);
    EXPECT_EQ(runs, 2);
    // The resize raised here runs the handler, which puts the size straight back to 200 by 120.
    panel.SetSize(5, 5);
    EXPECT_EQ(panel.GetWidth(), 200);
}

TEST(WinControlTest, FormHoldsItsOuterSizeAgainstUserResizing) {
    CWinForm room;
    room.SetBorderStyle(CWinForm::BORDER_SIZABLE);
    // The handler sets the outer size back on every resize, so a user resize is undone.
    room.Bind(EVT_RESIZED, [&](CObjectBase&, int) {
        room.SetOuterSize(450, 800);
        return 0;
    });
    ASSERT_NE(room.Open(), 0);
    ptest::RunUntilIdle();
    EXPECT_EQ(room.GetWidth(), 450);
    EXPECT_EQ(room.GetHeight(), 800);
    ptest::UserResize(room, 600, 300);
    ptest::RunUntilIdle();
    EXPECT_EQ(room.GetWidth(), 450);
    EXPECT_EQ(room.GetHeight(), 800);
    // The client area lies inside the outer frame, so it is no wider than the outer width.
    EXPECT_LE(room.GetClientWidth(), 450);
}

TEST(WinControlTest, HandleCopiesShareTheWindowAndResetGivesNone) {
    CHiddenHost host;
    ASSERT_NE(host.Open(), 0);
    CPanel panel;
    ASSERT_TRUE(panel.Create(host, 0, 0, 30, 40));
    CPanelBase copy;
    // CopyFrom makes the copy refer to the panel's existing window, so a move through the copy
    // resizes the panel.
    copy.CopyFrom(panel);
    EXPECT_TRUE(copy.IsSameControl(panel));
    EXPECT_EQ(copy.GetHandle(), panel.GetHandle());
    copy.Move(0, 0, 10, 10);
    EXPECT_EQ(panel.GetWidth(), 10);
    // Reset drops only the copy's reference; the panel keeps its window.
    copy.Reset();
    EXPECT_FALSE(copy.HasWindow());
    EXPECT_TRUE(panel.HasWindow());
}

TEST(WinControlTest, UserActionsRaiseAndProgramSettersDoNot) {
    CHiddenHost host;
    ASSERT_NE(host.Open(), 0);
    host.Show(); // the user acts on a shown form
    CCheckBox check;
    CComboBox combo;
    CEditBox line;
    CEditBox multi;
    multi.SetMultiLine(true);
    line.SetMaxLength(8);
    std::vector<std::string> log;
    check.Bind(EVT_CLICKED, [&](CObjectBase&, int) {
        log.push_back(check.IsChecked() ? "checked" : "unchecked");
        return 0;
    });
    combo.Bind(EVT_SELECTION_CHANGED, [&](CObjectBase&, int) {
        log.push_back("combo " + std::to_string(combo.GetSelectedIndex()));
        return 0;
    });
    line.Bind(EVT_TEXT_CHANGED, [&](CObjectBase&, int) {
        log.push_back("line " + line.GetText());
        return 0;
    });
    multi.Bind(EVT_TEXT_CHANGED, [&](CObjectBase&, int) {
        log.push_back("multi " + multi.GetText());
        return 0;
    });
    // All four controls share one place, since only events and not layout are checked here.
    for (CWinControl* c : std::initializer_list<CWinControl*>{&check, &combo, &line, &multi})
        ASSERT_TRUE(c->Create(host, 0, 0, 100, 20));
    combo.AddItem("普通模式");
    combo.AddItem("带货模式", 5);

    check.SetChecked(true);
    combo.Select(1);
    // An index past the two items clears the selection rather than keeping item 1.
    combo.Select(7); // out of range: no selection
    EXPECT_EQ(combo.GetSelectedIndex(), -1);
    multi.SetText("program");
    EXPECT_TRUE(log.empty());

    // Unlike the multi-line box above, this box raises EVT_TEXT_CHANGED for a program SetText, so
    // "line abc" is the first log entry.
    line.SetText("abc"); // a single-line box reports its own program change
    // The program already checked the box, so the user click turns it off and the handler sees it
    // unchecked.
    ptest::UserClick(check);
    ptest::UserSelect(combo, 1);
    // The maximum length of 8 keeps only the first eight typed characters, so the log shows
    // 01234567.
    ptest::UserType(line, "0123456789");
    ptest::UserType(multi, "typed");
    EXPECT_EQ(log, std::vector<std::string>(
                       {"line abc", "unchecked", "combo 1", "line 01234567", "multi typed"}));
    // Item 1 was added with data 5.
    EXPECT_EQ(combo.GetItemData(1), 5);

    log.clear();
    check.SetDisabled(true);
    ptest::UserClick(check); // a disabled control takes no clicks
    EXPECT_TRUE(log.empty());
}

// The test click reaches only what a user could: a button on a shown form, enabled, with some of
// it inside its parent and on the screen.
TEST(WinControlTest, UserClickReachesOnlyWhatShowsOnTheScreen) {
    struct CCase {
        const char* name;
        bool formShown;
        bool panelShown;
        int buttonLeft; // in a panel 100 wide
        int formLeft;   // on a screen 1280 wide
        bool clicked;
    };
    // The button is 40 wide. At 90 it spans 90 to 130, partly inside the 100-wide panel, so the
    // click lands; at 110 it lies wholly outside. A form at 1400 starts past the 1280-wide screen.
    const CCase cases[] = {
        {"inside a shown form", true, true, 10, 100, true},
        {"partly inside its parent", true, true, 90, 100, true},
        {"form never shown", false, true, 10, 100, false},
        {"parent hidden", true, false, 10, 100, false},
        {"wholly right of its parent", true, true, 110, 100, false},
        {"form off the screen", true, true, 10, 1400, false},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        CHiddenHost host;
        ASSERT_NE(host.Open(), 0);
        host.Move(c.formLeft, 100, 300, 200);
        if (c.formShown)
            host.Show();
        CPanel panel;
        CPushButton button;
        ASSERT_TRUE(panel.Create(host, 0, 0, 100, 50));
        ASSERT_TRUE(button.Create(panel, c.buttonLeft, 10, 40, 20));
        panel.SetVisible(c.panelShown);
        int clicks = 0;
        button.Bind(EVT_CLICKED, [&](CObjectBase&, int) { return ++clicks; });
        ptest::UserClick(button);
        EXPECT_EQ(clicks, c.clicked ? 1 : 0);
        EXPECT_EQ(ptest::IsReachable(button), c.clicked);
        // The layout check names every control that does not lie wholly in its parent.
        const bool whole = c.buttonLeft + 40 <= 100;
        // With the form at 100 its right edge is 400, inside the screen; at 1400 it is 1700, so
        // the form is reported. A button at 90 ends at 130 and is reported only while its panel is
        // shown.
        EXPECT_EQ(ptest::FindControlsOutsideParents(host).empty(),
                  (whole || !c.panelShown) && c.formLeft + 300 <= 1280);
    }
}

TEST(WinControlTest, SettersFromAnotherThreadRunOnTheUiThread) {
    CHiddenHost host;
    ASSERT_NE(host.Open(), 0);
    CPushButton button;
    ASSERT_TRUE(button.Create(host, 0, 0, 80, 20));
    // The worker's setters are carried out on the UI thread, so the worker blocks until the loop
    // below serves them.
    std::thread worker([&] {
        button.SetText("立即安装");
        button.SetDisabled(true);
        button.Move(3, 4, 90, 22);
    });
    // The worker waits for the UI thread, which serves it from its loop.
    while (button.GetWidth() != 90)
        ptest::RunUntilIdle();
    // Joined once the width shows the last setter has run, so the text and disabled state set
    // before it are in place.
    worker.join();
    EXPECT_EQ(button.GetText(), "立即安装");
    EXPECT_TRUE(button.IsDisabled());
}

} // namespace
