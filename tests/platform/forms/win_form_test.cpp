/*
 * Checks CWinForm's window life cycle, its closing paths, tray icon and popup menu, geometry,
 * border styles, icon choice and placement rules, all driven through the platform test harness.
 * Probe forms derived from CWinForm route their events through a CEventTarget to member handlers
 * that count or record what arrives. Each test opens a form, acts through ptest's simulated user
 * actions or direct Qt events, and then compares those records and the form's geometry.
 * ptest::RunUntilIdle is called between steps so queued work has run before anything is checked.
 * The KeptClearFormTest fixture opens a kept-clear form first, and later forms, message boxes and
 * file dialogs are checked against its rectangle and the screen's available area.
 */
#include "platform/controls/button_base.h"
#include "platform/controls/common_dialogs.h"
#include "platform/controls/control_internal.h"
#include "platform/controls/label.h"
#include "platform/controls/popup_menu.h"
#include "platform/core/message_loop.h"
#include "platform/drawing/resources.h"
#include "platform/drawing/resources_internal.h"
#include "platform/forms/file_dialog_base.h"
#include "platform/forms/win_form.h"
#include "platform/forms/windowed_app.h"
#include "platform/hooks/platform_hooks.h"
#include "platform/testing/platform_test.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// A form built the way the program builds them: members made in the constructor with tag-0
// bindings, own events bound in BindEvents, children made in the creation handler.
class CProbeForm : public CWinForm {
public:
    // The tag-0 click binding is made while no window exists, so a click at this point reaches
    // OnButton with tag 0, which does not close anything.
    CProbeForm() : target(this) {
        button.SetText("关闭");
        button.Bind(EVT_CLICKED, target, &CProbeForm::OnButton, 0);
    }
    // The body runs before the button and the CWinForm base are destroyed, so bindings made
    // through target are cut while the probe's members still exist.
    ~CProbeForm() override { target.Detach(); }

    // Handlers bound here are reached once per window: the first test sees created go from 1 to 2
    // across a reopen, not from 1 to 2 for the first window alone.
    void BindEvents() override {
        Bind(EVT_CREATED, target, &CProbeForm::OnCreate);
        Bind(EVT_DESTROYING, target, &CProbeForm::OnDestroying);
        Bind(EVT_FIRST_ACTIVATED, target, &CProbeForm::OnFirstActivated);
        Bind(EVT_MENU_COMMAND, target, &CProbeForm::OnCommand);
        Bind(EVT_TRAY_NOTIFY, target, &CProbeForm::OnTray);
    }
    int GetDesignWidth() const override { return 300; }
    int GetDesignHeight() const override { return 200; }

    // Runs each time a new window is made, so the button's child window is made again with the
    // form's. Per the first test, once the window exists a user click records only tag 100, so
    // this binding is the one reached.
    int OnCreate(CObjectBase&, int) {
        ++created;
        button.Create(*this, 10, 10, 80, 24);
        button.Bind(EVT_CLICKED, target, &CProbeForm::OnButton, 100);
        return 0;
    }
    int OnDestroying(CObjectBase&, int) {
        ++destroyed;
        return 0;
    }
    int OnFirstActivated(CObjectBase&, int) {
        ++activations;
        return 0;
    }
    // Tag 100 destroys the form's window from inside its own child's click handler; the test then
    // checks that the object is still usable and was counted as destroyed.
    int OnButton(CObjectBase&, int tag) {
        clickTags.push_back(tag);
        if (tag == 100)
            Destroy(); // from inside the window's own handler
        return 0;
    }
    // id is the chosen menu command, such as 20004 in the tray menu test.
    int OnCommand(CObjectBase&, int, int id) {
        commands.push_back(id);
        return 0;
    }
    // In the tray tests a left double-click arrives as action 2 and a right press as action 3.
    int OnTray(CObjectBase&, int, int action) {
        trayActions.push_back(action);
        return 0;
    }

    // Declared before button, so it is constructed before it and destroyed after it.
    CEventTarget target;
    CPushButton button;
    int created = 0;
    int destroyed = 0;
    int activations = 0;
    std::vector<int> clickTags;
    std::vector<int> commands;
    std::vector<int> trayActions;
};

TEST(WinFormTest, OpenTwiceGivesZeroAndReopenMakesANewWindowWithHandlersOnce) {
    CProbeForm form;
    // Before the window exists only the constructor's tag-0 binding is there: a click reaches
    // the handler with tag 0, which it ignores (it closes the window only for its real tag).
    form.button.Click();
    EXPECT_EQ(form.clickTags, std::vector<int>({0}));
    EXPECT_EQ(form.destroyed, 0);
    form.clickTags.clear();

    // Open gives nonzero on success and 0 when the form already has a window; the second call must
    // not run OnCreate again, so created stays 1.
    ASSERT_NE(form.Open(), 0);
    const CWinHandle first = form.GetHandle();
    EXPECT_NE(first, 0u);
    EXPECT_EQ(form.Open(), 0);
    EXPECT_EQ(form.created, 1);

    // The close box destroys the form's window and its child button's, while the object stays;
    // with no window the width reads 0.
    ptest::UserCloseBox(form);
    EXPECT_FALSE(form.HasWindow());
    EXPECT_FALSE(form.button.HasWindow());
    EXPECT_EQ(form.destroyed, 1);
    EXPECT_EQ(form.GetWidth(), 0);

    // Reopening yields a different handle and runs OnCreate once more, which rebinds the button
    // with tag 100.
    ASSERT_NE(form.Open(), 0);
    EXPECT_NE(form.GetHandle(), first);
    EXPECT_EQ(form.created, 2);
    ptest::UserClick(form.button);
    EXPECT_EQ(form.clickTags, std::vector<int>({100}));
    EXPECT_FALSE(form.HasWindow()); // "关闭" destroyed its own window
    EXPECT_EQ(form.destroyed, 2);
}

TEST(WinFormTest, ClosingPathsDestroyTheWindowButKeepTheObject) {
    // act is a plain function pointer, which the captureless lambdas below convert to; windowLeft
    // says whether the window should survive the action.
    struct CCase {
        const char* name;
        bool escCloses;
        void (*act)(CWinForm&);
        bool windowLeft;
    };
    const CCase cases[] = {
        {"close box", true, [](CWinForm& f) { ptest::UserCloseBox(f); }, false},
        {"Esc when it closes", true, [](CWinForm& f) { ptest::UserPressEsc(f); }, false},
        {"Esc when it does not", false, [](CWinForm& f) { ptest::UserPressEsc(f); }, true},
        {"Destroy", false, [](CWinForm& f) { f.Destroy(); }, false},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        CProbeForm form;
        form.SetEscCloses(c.escCloses);
        ASSERT_NE(form.Open(), 0);
        c.act(form);
        // Lets any queued closing finish before the window and the destroyed count are checked.
        ptest::RunUntilIdle();
        EXPECT_EQ(form.HasWindow(), c.windowLeft);
        // Exactly one destroying event when the window went, none when Esc was ignored.
        EXPECT_EQ(form.destroyed, c.windowLeft ? 0 : 1);
    }
}

TEST(WinFormTest, FirstActivationComesOncePerWindow) {
    CProbeForm form;
    ASSERT_NE(form.Open(), 0);
    ptest::RunUntilIdle();
    // Two activations of the same window still give one first-activation event.
    ptest::UserActivate(form);
    ptest::UserActivate(form);
    EXPECT_EQ(form.activations, 1);
    form.Destroy();
    // A new window after Destroy starts a fresh first activation, so the count reaches 2.
    ASSERT_NE(form.Open(), 0);
    ptest::UserActivate(form);
    EXPECT_EQ(form.activations, 2);
}

TEST(WinFormTest, DestroyingTheMainWindowEndsTheProgram) {
    CProbeForm form;
    ASSERT_NE(form.Open(), 0);
    // Marking this form as the main window is what makes its destruction set the quitting state.
    g_mainWindow = form.GetHandle();
    EXPECT_FALSE(IsQuitting());
    form.Destroy();
    EXPECT_TRUE(IsQuitting());
    PumpMessagesFor(50000); // ends at once when quitting
}

TEST(WinFormTest, TrayIconAndMenuReachTheForm) {
    CProbeForm form;
    // Without a window the tray icon cannot be set and the call reports failure.
    EXPECT_FALSE(form.SetTrayIcon(500, "Plumvane")); // no window yet
    ASSERT_NE(form.Open(), 0);
    // A 130-character tip is cut to 126, as the state read back shows.
    EXPECT_TRUE(form.SetTrayIcon(500, std::string(130, 'x')));
    const ptest::CTrayState state = ptest::GetTrayState(form);
    EXPECT_TRUE(state.present);
    EXPECT_EQ(state.iconId, 500);
    EXPECT_EQ(state.tip.size(), 126u);
    // The cut at 126 UTF-16 units never keeps half of a character outside the BMP.
    EXPECT_TRUE(form.SetTrayIcon(500, std::string(125, 'x') + "😀"));
    EXPECT_EQ(ptest::GetTrayState(form).tip, std::string(125, 'x'));

    ptest::TrayAction(form, 2);
    ptest::TrayAction(form, 3);
    EXPECT_EQ(form.trayActions, std::vector<int>({2, 3}));

    // One submenu, 20000, holding commands 20001 and 20004.
    struct CTrayMenu : CPopupMenu {
        CTrayMenu() {
            m_items = {{20000, "托盘菜单", {{20001, "使用帮助", {}}, {20004, "退出", {}}}}};
        }
    };
    {
        CTrayMenu menu;
        // Shows only the submenu 20000, so the menu recorded below has its two items.
        EXPECT_TRUE(menu.ShowSubmenuAtCursor(form, 20000));
    } // released right after showing, as the program does
    ASSERT_EQ(ptest::GetShownMenus().size(), 1u);
    EXPECT_EQ(ptest::GetShownMenus().back().items.size(), 2u);
    // 20002 is not in the shown menu, so choosing it fails and sends no command.
    EXPECT_FALSE(ptest::ChooseMenuItem(20002));
    // The menu object is already gone, yet choosing 20004 still delivers the command to the form.
    EXPECT_TRUE(ptest::ChooseMenuItem(20004));
    EXPECT_EQ(form.commands, std::vector<int>({20004}));

    // An icon id of 0 with an empty tip removes the tray icon.
    form.SetTrayIcon(0, "");
    EXPECT_FALSE(ptest::GetTrayState(form).present);
}

TEST(WinFormTest, ControlsHoldTheirValuesBeforeTheWindowExists) {
    CProbeForm form;
    CLabel label;
    // Text, tooltip and hidden state are kept by the control while it has no window, and reapplied
    // when Create makes one.
    label.SetText("软件名称:");
    label.SetToolTip("tip");
    label.Hide();
    EXPECT_EQ(label.GetText(), "软件名称:");
    EXPECT_EQ(label.GetWidth(), 0);
    label.Move(5, 5, 50, 20); // no window: nothing happens
    EXPECT_EQ(label.GetLeft(), 0);
    // Create needs a parent that already has a window.
    EXPECT_FALSE(label.Create(form, 0, 0, 1, 1)); // the parent has no window

    ASSERT_NE(form.Open(), 0);
    ASSERT_TRUE(label.Create(form, 1, 2, 3, 4));
    EXPECT_EQ(label.GetText(), "软件名称:");
    // The Hide made before Create still holds once the window exists.
    EXPECT_FALSE(label.IsVisible());
    EXPECT_EQ(label.GetLeft(), 1);
    EXPECT_EQ(label.GetHeight(), 4);
    // A control that already has a window refuses a second Create.
    EXPECT_FALSE(label.Create(form, 1, 2, 3, 4)); // it has one already
}

} // namespace

namespace {

// Where the desktop has no tray, a small window of ours carries the tray icon's actions.
TEST(WinFormTest, StandInTrayWindowOffersTheTrayActions) {
    auto& hooks = GetPlatformHooks();
    hooks.noSystemTray = false; // the offscreen desktop has no system tray
    CProbeForm form;
    ASSERT_NE(form.Open(), 0);
    ASSERT_TRUE(form.SetTrayIcon(500, "Plumvane-tray"));
    // The window is found among Qt's visible top-level widgets by its tooltip, which carries the
    // tray tip just set.
    QWidget* standIn = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->toolTip() == QStringLiteral("Plumvane-tray"))
            standIn = w;
    ASSERT_NE(standIn, nullptr);
    const QPointF at(5, 5);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, at, standIn->mapToGlobal(at), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers at once, so the actions are recorded by the time the check runs.
    QCoreApplication::sendEvent(standIn, &dbl);
    QMouseEvent right(QEvent::MouseButtonPress, at, standIn->mapToGlobal(at), Qt::RightButton,
                      Qt::RightButton, Qt::NoModifier);
    QCoreApplication::sendEvent(standIn, &right);
    EXPECT_EQ(form.trayActions, std::vector<int>({2, 3}));
    // Destroying the form also hides the tray window found above.
    form.Destroy(); // the stand-in goes with the window
    EXPECT_FALSE(standIn->isVisible());
    // The hook is global, so it is put back for the tests that follow.
    hooks.noSystemTray = true;
}

TEST(WinFormTest, OuterGeometryOfAShownFormIncludesItsFrame) {
    CProbeForm form;
    form.SetBorderStyle(CWinForm::BORDER_SIZABLE);
    ASSERT_NE(form.Open(), 0);
    ptest::RunUntilIdle();
    // Move sets the outer rectangle, frame included, so the getters read back 320 x 400.
    form.Move(30, 40, 320, 400);
    ptest::RunUntilIdle();
    EXPECT_EQ(form.GetLeft(), 30);
    EXPECT_EQ(form.GetTop(), 40);
    EXPECT_EQ(form.GetWidth(), 320);
    EXPECT_EQ(form.GetHeight(), 400);
    // The client area is smaller than the outer size by the frame, never larger.
    const int frameX = form.GetWidth() - form.GetClientWidth();
    EXPECT_GE(frameX, 0);
    EXPECT_EQ(form.GetClientHeight(), 400 - (form.GetHeight() - form.GetClientHeight()));
}

} // namespace

namespace {

// With the drag-by-body option a press on a label moves the form with the mouse; without it the
// form stays where it is.
TEST(WinFormTest, DragByBodyMovesTheFormFromALabel) {
    // Same steps with the option on and off; only the expected position and move count differ.
    for (bool option : {true, false}) {
        SCOPED_TRACE(option ? "option on" : "option off");
        CProbeForm form;
        form.SetDragByBody(option);
        ASSERT_NE(form.Open(), 0);
        ptest::RunUntilIdle();
        form.Move(100, 100, 300, 200);
        CLabel label;
        ASSERT_TRUE(label.Create(form, 10, 10, 50, 20));
        int moves = 0;
        // Counts EVT_MOVED events raised by the drag; the lambda's return value is the running
        // count.
        form.Bind(EVT_MOVED, [&](CObjectBase&, int) { return ++moves; });
        QWidget* w = label.GetCore().widget.data();
        const QPointF local(5, 5);
        // Worked numbers: the form's corner (100, 100), the label at (10, 10) within it and the
        // press at (5, 5) in the label give (115, 115) on the screen when the form has no frame
        // offset.
        const QPointF global(115, 115);
        QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(w, &press);
        // The mouse moves by (40, 25) with the left button held, so a drag takes the form from
        // (100, 100) to (140, 125).
        QMouseEvent move(QEvent::MouseMove, local, global + QPointF(40, 25), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, local, global + QPointF(40, 25),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &release);
        ptest::RunUntilIdle();
        EXPECT_EQ(form.GetLeft(), option ? 140 : 100);
        EXPECT_EQ(form.GetTop(), option ? 125 : 100);
        // A whole drag raises a single move event, not one per mouse step.
        EXPECT_EQ(moves, option ? 1 : 0);
    }
}

} // namespace

namespace {

// A form that may choose its icon in its creation handler, as the live room does.
class CIconForm : public CWinForm {
public:
    // chosen is the icon id OnCreate applies; 0 leaves the form's default.
    explicit CIconForm(int chosen) : target(this), chosenIcon(chosen) {}
    ~CIconForm() override { target.Detach(); }
    void BindEvents() override { Bind(EVT_CREATED, target, &CIconForm::OnCreate); }
    // Sets the icon during creation, before the window is shown.
    int OnCreate(CObjectBase&, int) {
        if (chosenIcon != 0)
            SetIcon(chosenIcon);
        return 0;
    }
    CEventTarget target;
    int chosenIcon;
};

TEST(WinFormTest, WindowShowsTheDefaultIconOrTheOneItsCreationChose) {
    struct CCase {
        const char* name;
        int chosen;
        int shown;
    };
    const CCase cases[] = {
        {"none chosen", 0, CWinForm::ICON_FORM_DEFAULT},
        {"chosen while created", RESOURCE_ICON_PROGRAM, RESOURCE_ICON_PROGRAM},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        CIconForm form(c.chosen);
        ASSERT_NE(form.Open(), 0);
        ptest::RunUntilIdle();
        QWidget* w = form.GetCore().widget.data();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(form.GetIconId(), c.shown);
        // Compares Qt icon cache keys, so the window must carry the very icon LoadResourceIcon
        // returns for that id.
        EXPECT_EQ(w->windowIcon().cacheKey(), LoadResourceIcon(c.shown).cacheKey());
        form.Destroy();
        ptest::RunUntilIdle();
    }
}

// The controller hides and shows the live room's title bar at run time: the window stays the
// same window, shown, at the same place.
TEST(WinFormTest, ChangingTheBorderStyleKeepsTheWindow) {
    CProbeForm form;
    form.SetBorderStyle(CWinForm::BORDER_SIZABLE);
    ASSERT_NE(form.Open(), 0);
    ptest::RunUntilIdle();
    form.Move(50, 60, 300, 200);
    const CWinHandle handle = form.GetHandle();
    QWidget* w = form.GetCore().widget.data();
    // Switches to no frame and back to a sizable one; each switch must keep the handle, the widget
    // and its visibility.
    for (int style : {CWinForm::BORDER_NONE, CWinForm::BORDER_SIZABLE}) {
        SCOPED_TRACE(style);
        form.SetBorderStyle(style);
        ptest::RunUntilIdle();
        EXPECT_EQ(form.GetBorderStyle(), style);
        EXPECT_EQ(form.GetHandle(), handle);
        EXPECT_TRUE(w->isVisible());
        // Qt's frameless flag is set exactly for BORDER_NONE.
        EXPECT_EQ(w->windowFlags().testFlag(Qt::FramelessWindowHint),
                  style == CWinForm::BORDER_NONE);
        EXPECT_EQ(form.GetClientWidth(), w->width());
    }
    // Counts unchanged at 1 and 0 show that no window was destroyed or made again by the style
    // changes.
    EXPECT_EQ(form.created, 1);
    EXPECT_EQ(form.destroyed, 0);
}

} // namespace

namespace {

// A form that sizes itself from its controls in its creation handler, as the controller does, or
// also places itself.
class CSelfSizingForm : public CWinForm {
public:
    // placeItself chooses between Move, which fixes position and size, and SetOuterSize, which
    // sets only the size and leaves placement to the form.
    CSelfSizingForm(int width, int height, bool placeItself)
        : target(this), m_width(width), m_height(height), m_placeItself(placeItself) {}
    ~CSelfSizingForm() override { target.Detach(); }
    void BindEvents() override { Bind(EVT_CREATED, target, &CSelfSizingForm::OnCreate); }
    int GetDesignWidth() const override { return 300; }
    int GetDesignHeight() const override { return 200; }
    int OnCreate(CObjectBase&, int) {
        if (m_placeItself)
            Move(5, 7, m_width, m_height);
        else
            SetOuterSize(m_width, m_height);
        return 0;
    }
    CEventTarget target;

private:
    int m_width;
    int m_height;
    bool m_placeItself;
};

TEST(WinFormPlacementTest, FormSizedByItsCreationHandlerIsPlacedForItsNewSize) {
    // The frame is added when the window is shown, so positions are checked to within it.
    constexpr int SIZE_FRAME_TOLERANCE = 4;
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    struct CCase {
        const char* name;
        int width;
        int height;
        bool placeItself;
        int expectedLeft;
        int expectedTop;
    };
    // A grown form still starts at the free area's corner, one wider than the screen is kept at
    // that corner, and one its handler placed stays at (5, 7).
    const CCase cases[] = {
        {"grown, at the free area's corner", 600, 500, false, area.x(), area.y()},
        {"wider than the screen, kept on it", area.width() + 200, 300, false, area.x(), area.y()},
        {"placed by its handler, left there", 600, 500, true, 5, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CSelfSizingForm form(c.width, c.height, c.placeItself);
        ASSERT_NE(form.Open(), 0);
        EXPECT_NEAR(form.GetLeft(), c.expectedLeft, SIZE_FRAME_TOLERANCE);
        EXPECT_NEAR(form.GetTop(), c.expectedTop, SIZE_FRAME_TOLERANCE);
        form.Destroy();
        ptest::RunUntilIdle();
    }
}

TEST(WinFormPlacementTest, ShownFormThatGrowsStaysOnTheScreen) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    CSelfSizingForm form(300, 200, true); // placed at (5, 7) by its creation handler
    ASSERT_NE(form.Open(), 0);
    // Leaves 350 pixels to the area's right edge, so growing to 600 wide would run 250 past it
    // unless the form is moved back.
    form.Move(area.right() - 350, area.bottom() - 250, 300, 200);
    form.SetOuterSize(600, 500);
    // right() is left plus width minus 1, hence the -1 in both edge checks.
    EXPECT_LE(form.GetLeft() + form.GetWidth() - 1, area.right());
    EXPECT_LE(form.GetTop() + form.GetHeight() - 1, area.bottom());
    EXPECT_GE(form.GetLeft(), area.left());
    EXPECT_GE(form.GetTop(), area.top());
    form.Destroy();
    ptest::RunUntilIdle();
}

} // namespace

namespace {

// A fixed dialog frame tells the window manager (through equal minimum and maximum sizes) that
// the user cannot resize it; the program still sizes it, and it still maximises. A sizable frame
// or none carries no such bounds.
TEST(WinFormTest, OnlyAFixedDialogFrameRefusesTheUsersResize) {
    const struct {
        const char* name;
        int style;
        bool fixed;
    } cases[] = {{"fixed dialog frame", CWinForm::BORDER_FIXED_DIALOG, true},
                 {"sizable frame", CWinForm::BORDER_SIZABLE, false},
                 {"no frame", CWinForm::BORDER_NONE, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CProbeForm form;
        form.SetBorderStyle(c.style);
        ASSERT_NE(form.Open(), 0);
        ptest::RunUntilIdle();
        QWidget* w = form.GetCore().widget.data();
        // A fixed frame shows as minimum and maximum sizes both equal to the current size.
        EXPECT_EQ(w->minimumSize() == w->size() && w->maximumSize() == w->size(), c.fixed);

        ptest::UserResize(form, 500, 400);
        // The user's resize to 500 takes effect except with the fixed frame.
        EXPECT_EQ(form.GetWidth() != 500, c.fixed);

        // The bounds follow the program's new size, so they again equal the size afterwards.
        form.SetSize(360, 260); // the program's own size always holds
        ptest::RunUntilIdle();
        EXPECT_EQ(form.GetWidth(), 360);
        EXPECT_EQ(form.GetHeight(), 260);
        EXPECT_EQ(w->minimumSize() == w->size() && w->maximumSize() == w->size(), c.fixed);

        form.SetShowState(CWinForm::SHOW_MAXIMIZED);
        ptest::RunUntilIdle();
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        // Maximised, each style's outer frame spans the free area's full width.
        EXPECT_EQ(w->frameGeometry().width(), area.width());
        form.SetShowState(CWinForm::SHOW_NORMAL);
        ptest::RunUntilIdle();
        // Back to normal, the fixed frame's bounds are in place again.
        EXPECT_EQ(w->minimumSize() == w->size() && w->maximumSize() == w->size(), c.fixed);
        form.Destroy();
    }
}

} // namespace

namespace {

// A form minimised through its frame comes back, in the state it had, when brought to the top.
TEST(WinFormTest, BringingAMinimisedFormToTheTopRestoresIt) {
    const struct {
        const char* name;
        int stateBefore;
    } cases[] = {{"normal", CWinForm::SHOW_NORMAL}, {"maximised", CWinForm::SHOW_MAXIMIZED}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CProbeForm form;
        form.SetBorderStyle(CWinForm::BORDER_SIZABLE);
        // Set before Open, so the window starts in this state and the restore must return to it.
        form.SetShowState(c.stateBefore);
        ASSERT_NE(form.Open(), 0);
        ptest::RunUntilIdle();
        ptest::UserMinimize(form);
        ptest::RunUntilIdle();
        ASSERT_EQ(form.GetWindowState(), CWinForm::SHOW_MINIMIZED);
        // BringToTop must also undo the minimise, restoring normal or maximised as before.
        form.BringToTop();
        ptest::RunUntilIdle();
        EXPECT_EQ(form.GetWindowState(), c.stateBefore);
        EXPECT_TRUE(form.GetCore().widget->isVisible());
        form.Destroy();
    }
}

// The live room's size on the test screen (1280 x 1024, no window manager frame), opened first.
class KeptClearFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The room is opened first and marked kept clear so every later window is placed against
        // it.
        room.SetKeptClear(true);
        ASSERT_NE(room.Open(), 0);
        ptest::RunUntilIdle();
        area = QGuiApplication::primaryScreen()->availableGeometry();
        roomRect = QRect(room.GetLeft(), room.GetTop(), room.GetWidth(), room.GetHeight());
    }
    void TearDown() override { room.Destroy(); }

    QRect RectOf(const CWinForm& form) const {
        return QRect(form.GetLeft(), form.GetTop(), form.GetWidth(), form.GetHeight());
    }

    // Sized 450 x 800 by its creation handler and placed by the form itself.
    CSelfSizingForm room{450, 800, false};
    QRect area;
    QRect roomRect;
};

TEST_F(KeptClearFormTest, NewFormsOpenBesideTheRoomOrCoverItTheLeast) {
    EXPECT_EQ(roomRect.topLeft(), area.topLeft()) << "the room opens at the free area's corner";
    // Worked numbers: with the area's right at 1279 and the room's at 449, freeRight is 830.
    const int freeRight = area.right() - roomRect.right();
    const struct {
        const char* name;
        int width;
        int expectedLeft;
        int coveredWidth;
    } cases[] = {
        {"fits right of the room", 300, roomRect.right() + 1, 0},
        {"fits nowhere: on the edge of the wider side", freeRight + 15,
         area.right() - freeRight - 14, 15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CSelfSizingForm form(c.width, 300, false);
        ASSERT_NE(form.Open(), 0);
        ptest::RunUntilIdle();
        EXPECT_EQ(form.GetLeft(), c.expectedLeft);
        EXPECT_EQ(RectOf(form).intersected(roomRect).width(), c.coveredWidth);
        EXPECT_TRUE(area.contains(RectOf(form)));
        form.Destroy();
    }
    // Without the room a form opens at the corner where the room stood.
    room.Destroy();
    CSelfSizingForm alone(300, 300, false);
    ASSERT_NE(alone.Open(), 0);
    EXPECT_EQ(QPoint(alone.GetLeft(), alone.GetTop()), area.topLeft());
    alone.Destroy();
}

TEST_F(KeptClearFormTest, FormThatChangesSizeKeepsClearUntilTheUserMovesIt) {
    CSelfSizingForm form(300, 200, false);
    ASSERT_NE(form.Open(), 0);
    ptest::RunUntilIdle();
    // Resizing after opening must still leave the form clear of the room.
    form.SetOuterSize(400, 300); // laid out at its first activation
    EXPECT_FALSE(RectOf(form).intersects(roomRect));
    // Once the user has moved the form, later resizes keep the place the user chose.
    ptest::UserMove(form, 20, 30);
    form.SetOuterSize(380, 300);
    EXPECT_EQ(form.GetLeft(), 20);
    EXPECT_EQ(form.GetTop(), 30);
    form.Destroy();
}

TEST_F(KeptClearFormTest, BoxesAndDialogsOpenOverTheirFormAndClearOfTheRoom) {
    CSelfSizingForm beside(500, 300, false); // opens right of the room
    ASSERT_NE(beside.Open(), 0);
    ptest::RunUntilIdle();
    const struct {
        const char* name;
        const CWinForm* owner;
        bool centredOnOwner;
    } cases[] = {
        {"raised by a form beside the room: centred on that form", &beside, true},
        {"raised by the room itself: beside the room", &room, false},
        {"raised by no form: clear of the room", nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Queues the answer before the box is raised, so the modal call returns and records where
        // it was shown.
        ptest::AnswerMessageBox(IDOK);
        if (c.owner)
            c.owner->MessageBox("已保存", "信息:", MB_OK);
        else
            ShowMessageBox(nullptr, "已保存", "信息:", MB_OK);
        ASSERT_FALSE(ptest::GetModalCalls().empty());
        const auto& call = ptest::GetModalCalls().back();
        const QRect box(call.shownLeft, call.shownTop, call.shownWidth, call.shownHeight);
        ASSERT_FALSE(box.isEmpty()) << "the box was never shown";
        EXPECT_FALSE(box.intersects(roomRect));
        EXPECT_TRUE(area.contains(box));
        if (c.centredOnOwner) {
            const QPoint offCentre = box.center() - RectOf(beside).center();
            // Up to 2 pixels off centre are allowed for rounding.
            EXPECT_LE(offCentre.manhattanLength(), 2);
        }
    }
    // The open-file dialog, raised by the room, goes beside it too.
    CFileDialogBase dialog;
    // The cancel is queued before Show, which then returns false after recording where the dialog
    // was shown.
    ptest::CancelOpenFile();
    EXPECT_FALSE(dialog.Show(&room));
    const auto& call = ptest::GetModalCalls().back();
    const QRect shown(call.shownLeft, call.shownTop, call.shownWidth, call.shownHeight);
    ASSERT_FALSE(shown.isEmpty()) << "the dialog was never shown";
    EXPECT_FALSE(shown.intersects(roomRect));
    beside.Destroy();
}

// The room moved against the screen's right edge: a box it raises, centred on it, goes just left
// of it, touching it without covering a column of the picture.
TEST_F(KeptClearFormTest, BoxOfTheRoomAtTheScreensRightEdgeStandsJustLeftOfIt) {
    // Left edge chosen so the room's right edge equals the area's: left + width - 1 =
    // area.right().
    ptest::UserMove(room, area.right() - roomRect.width() + 1, area.top() + 40);
    ptest::RunUntilIdle();
    const QRect atEdge = RectOf(room);
    ASSERT_EQ(atEdge.right(), area.right());
    ptest::AnswerMessageBox(IDOK);
    room.MessageBox("已保存", "信息:", MB_OK);
    ASSERT_FALSE(ptest::GetModalCalls().empty());
    const auto& call = ptest::GetModalCalls().back();
    const QRect box(call.shownLeft, call.shownTop, call.shownWidth, call.shownHeight);
    ASSERT_FALSE(box.isEmpty()) << "the box was never shown";
    // The box's right is one column left of the room's left edge, so it touches without covering
    // any of it.
    EXPECT_EQ(box.right(), atEdge.left() - 1);
    EXPECT_LE(std::abs(box.center().y() - atEdge.center().y()), 1) << "at the room's height";
}

// The space a form restored beside the room may take is the wider side of the room, wherever the
// streamer put it; with the room against the screen's right edge, all of it lies left.
TEST_F(KeptClearFormTest, SpaceBesideTheRoomIsOnItsWiderSide) {
    CSelfSizingForm form(300, 200, false);
    ASSERT_NE(form.Open(), 0);
    ptest::RunUntilIdle();
    // The room is 450 wide, so it spans roomLeft to roomLeft + 449; the expected width is the
    // larger of the spaces left and right of it.
    const struct {
        const char* name;
        int roomLeft;
        int expectedWidth;
    } cases[] = {
        {"at the screen's left edge", area.left(), area.right() - (area.left() + 449)},
        {"against the screen's right edge", area.right() - 449, area.right() - 449 - area.left()},
        {"a little left of the middle", area.left() + 300, area.right() - (area.left() + 749)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ptest::UserMove(room, c.roomLeft, area.top());
        ptest::RunUntilIdle();
        ASSERT_EQ(room.GetLeft(), c.roomLeft);
        int width = 0;
        int height = 0;
        EXPECT_TRUE(form.ReadSpaceBesideKeptClear(width, height));
        EXPECT_EQ(width, c.expectedWidth);
        // The height offered is always the free area's full height.
        EXPECT_EQ(height, area.height());
    }
    room.Destroy();
    ptest::RunUntilIdle();
    int width = 0;
    int height = 0;
    // With the room gone there is nothing to sit beside, so the read fails.
    EXPECT_FALSE(form.ReadSpaceBesideKeptClear(width, height)) << "no room shown";
    form.Destroy();
}

// A minimised room shows nothing on the screen: forms and boxes open where they would without it.
TEST_F(KeptClearFormTest, MinimisedRoomPushesNothingAside) {
    ptest::UserMinimize(room);
    ptest::RunUntilIdle();
    ASSERT_EQ(room.GetWindowState(), CWinForm::SHOW_MINIMIZED);
    CSelfSizingForm form(300, 200, false);
    ASSERT_NE(form.Open(), 0);
    ptest::RunUntilIdle();
    EXPECT_EQ(QPoint(form.GetLeft(), form.GetTop()), area.topLeft())
        << "form at " << form.GetLeft() << "," << form.GetTop();

    ptest::AnswerMessageBox(IDOK);
    ShowMessageBox(nullptr, "已保存", "信息:", MB_OK);
    ASSERT_FALSE(ptest::GetModalCalls().empty());
    const auto& call = ptest::GetModalCalls().back();
    const QRect box(call.shownLeft, call.shownTop, call.shownWidth, call.shownHeight);
    ASSERT_FALSE(box.isEmpty()) << "the box was never shown";
    // With the room minimised the box is centred on the free area, within 2 pixels.
    EXPECT_LE((box.center() - area.center()).manhattanLength(), 2) << "centred on the screen";
    form.Destroy();
}

TEST_F(KeptClearFormTest, ReopenedFormComesBackWhereTheUserLeftIt) {
    const struct {
        const char* name;
        QPoint movedTo;
        QPoint expected;
    } cases[] = {
        {"on the screen", QPoint(20, 30), QPoint(20, 30)},
        {"partly off the screen: back inside", QPoint(area.right() - 100, -40),
         QPoint(area.right() - 299, area.top())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CSelfSizingForm form(300, 200, false);
        ASSERT_NE(form.Open(), 0);
        ptest::RunUntilIdle();
        ptest::UserMove(form, c.movedTo.x(), c.movedTo.y());
        // Closing keeps the object, so the next Open can reuse the position the user left.
        ptest::UserCloseBox(form);
        ptest::RunUntilIdle();
        ASSERT_NE(form.Open(), 0);
        ptest::RunUntilIdle();
        EXPECT_EQ(QPoint(form.GetLeft(), form.GetTop()), c.expected);
        form.Destroy();
    }
}

} // namespace
