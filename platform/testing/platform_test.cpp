/*
 * Stands in for the real platform during tests and acts as a user would. InstallSeams points the
 * platform hooks at recorders that live in one process-wide CSeams object. Boxes, dialogs, menus,
 * balloons, opened documents, started programs and played sounds land there for tests to read
 * back. Modal answers that a test scripts are queued and taken front first by AnswerModal, which
 * fails the test on a box it did not expect. ResetSeams, run between tests, fails on answers left
 * unused and rebuilds the state. The User* functions act only on controls a user could reach, and
 * the Find* checks return one description per layout fault.
 */
#include "platform/testing/platform_test.h"

#include "platform/media/camera_source.h"
#include "platform/media/media_player.h"
#include "platform/media/sound_player.h"

#include "platform/controls/button_base.h"
#include "platform/controls/checked_list_box.h"
#include "platform/controls/color_button.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/control_internal.h"
#include "platform/controls/date_picker.h"
#include "platform/controls/edit_box.h"
#include "platform/controls/radio_button.h"
#include "platform/controls/scroll_bar.h"
#include "platform/controls/tab_control.h"
#include "platform/controls/timer.h"
#include "platform/core/clock.h"
#include "platform/core/message_loop.h"
#include "platform/core/message_loop_internal.h"
#include "platform/forms/win_form.h"
#include "platform/forms/win_form_internal.h"
#include "platform/forms/windowed_app.h"
#include "platform/hooks/platform_hooks.h"
#include "platform/testing/fake_camera.h"
#include "platform/testing/fake_media.h"
#include "platform/testing/seams_internal.h"
#include "platform/testing/widget_view_internal.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QGroupBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <deque>

namespace ptest {
namespace {

// One scripted answer. It is taken only by a box or dialog of the same kind, and fields the kind
// does not use keep their defaults. A Cancel* answer leaves confirmed false and button 0.
struct CScripted {
    CModalCallKind kind = CModalCallKind::MESSAGE_BOX;
    bool confirmed = false;
    int button = 0;
    std::string path;
    CFileDialogBase::CFontPart font;
    std::uint32_t color = 0;
};

// Everything the hooks record and the tests script. ResetSeams replaces it with a fresh default
// object, so no field outlives a test.
struct CSeams {
    std::deque<CScripted> answers;
    std::vector<CModalCall> calls;
    // When true, an unexpected box or dialog is still recorded and dismissed, but the test does
    // not fail.
    bool allowUnexpected = false;
    std::vector<CBalloonCall> balloons;
    std::vector<std::string> documents;
    std::vector<std::string> programs;
    std::vector<CPlayedSound> sounds;
    bool runProgramResult = true;
    bool openDocumentResult = true;
    // When true, the openDocument hook returns false instead of true; the document is recorded
    // either way.
    bool realOpener = false;
    std::vector<CShownMenu> menus;
    // Held weakly so that a recorded menu keeps no destroyed control alive. ChooseMenuItem and
    // DismissMenu clear it, so a menu is answered at most once.
    std::weak_ptr<CControlCore> menuOwner;
};

// Checks of picked files told as started and not yet answered.
int& PlayableChecksRunning() {
    // Raised and lowered by the playableCheck hook. ResetSeams does not touch it.
    static int running = 0;
    return running;
}

CSeams& Seams() {
    static CSeams seams;
    return seams;
}

// Every kind other than the three dialogs counts as a message box.
CModalCallKind ToCallKind(CModalKind kind) {
    switch (kind) {
    case CModalKind::OPEN_FILE:
        return CModalCallKind::OPEN_FILE;
    case CModalKind::FONT:
        return CModalCallKind::FONT;
    case CModalKind::COLOR:
        return CModalCallKind::COLOR;
    default:
        return CModalCallKind::MESSAGE_BOX;
    }
}

const char* KindName(CModalCallKind kind) {
    switch (kind) {
    case CModalCallKind::OPEN_FILE:
        return "open-file dialog";
    case CModalCallKind::FONT:
        return "font dialog";
    case CModalCallKind::COLOR:
        return "colour dialog";
    default:
        return "message box";
    }
}

// The box or dialog on screen gets the answer from inside its own loop, on the loop's first
// turn. Where the answer leaves it open (a refused file name), its user gives up with the
// dismissing answer, so a test never hangs in it.
bool RespondOnScreen(const CModalRequest& request, const CModalAnswer& answer) {
    if (!request.respond)
        return true; // answered in place of the dialog
    // The dismissing button follows the box's button set in the low four bits of its type. A
    // yes/no box is dismissed with No, an OK-only box with OK, and every other set with Cancel;
    // for example, MB_YESNO with an icon flag in the higher bits still gives IDNO.
    CModalAnswer dismiss;
    dismiss.button = (request.type & 0x0F) == MB_YESNO ? IDNO
                     : (request.type & 0x0F) == MB_OK  ? IDOK
                                                       : IDCANCEL;
    // The call that AnswerModal pushed just before calling here; the posted task fills in where
    // that call was shown.
    const std::size_t index = Seams().calls.size() - 1;
    // Posted rather than run now, so it runs inside the box's own loop once that loop turns.
    // Everything it needs is captured by value, because the request is gone by then.
    PostToUiThread([respond = request.respond, isOpen = request.isOpen, answer, dismiss, index] {
        auto& calls = Seams().calls;
        // Records the frame of the active modal widget. The index check skips the record when the
        // calls were cleared before the task ran, for example by ResetSeams.
        if (QWidget* modal = QApplication::activeModalWidget(); modal && index < calls.size()) {
            const QRect frame = modal->frameGeometry();
            calls[index].shownLeft = frame.x();
            calls[index].shownTop = frame.y();
            calls[index].shownWidth = frame.width();
            calls[index].shownHeight = frame.height();
            if (calls[index].kind == CModalCallKind::MESSAGE_BOX)
                WalkShownMessageBox(modal);
        }
        respond(answer);
        // The first answer may leave the dialog open, such as a refused file name; the second,
        // dismissing answer closes it.
        if (isOpen && isOpen())
            respond(dismiss);
    });
    // False means the answer is delivered on screen later, not through `answer`.
    return false;
}

bool AnswerModal(const CModalRequest& request, CModalAnswer& answer) {
    auto& s = Seams();
    CModalCall call;
    call.kind = ToCallKind(request.kind);
    call.text = request.text;
    call.caption = request.caption;
    call.type = request.type;
    call.filter = request.filter;
    call.initialFolder = request.initialFolder;
    call.presetFont = request.presetFont;
    call.presetColor = request.presetColor;
    // A queued answer of another kind stays at the front of the queue. It is neither dropped nor
    // used, so a later call of the matching kind can still take it.
    if (s.answers.empty() || s.answers.front().kind != call.kind) {
        call.unexpected = true;
        s.calls.push_back(call);
        if (!s.allowUnexpected) {
            ADD_FAILURE() << "Unexpected " << KindName(call.kind) << ": \"" << request.caption
                          << "\" \"" << request.text << "\""
                          << (s.answers.empty() ? " (no answer scripted)"
                                                : " (another kind of answer is next)");
        }
        // An unexpected box gets the same answer a user gives to dismiss it.
        answer.confirmed = false;
        answer.button = (request.type & 0x0F) == MB_YESNO ? IDNO
                        : (request.type & 0x0F) == MB_OK  ? IDOK
                                                          : IDCANCEL;
        return RespondOnScreen(request, answer);
    }
    s.calls.push_back(call);
    // Copied before pop_front, which destroys the front element.
    const CScripted scripted = s.answers.front();
    s.answers.pop_front();
    answer.confirmed = scripted.confirmed;
    answer.button = scripted.button;
    answer.path = scripted.path;
    answer.font = scripted.font;
    answer.color = scripted.color;
    return RespondOnScreen(request, answer);
}

void Push(CScripted scripted) {
    Seams().answers.push_back(std::move(scripted));
}

// May be null; each caller checks, either directly or through IsReachableWidget.
QWidget* WidgetOf(const CWinControl& control) {
    return control.GetCore().widget.data();
}

// Depth-first search. Only a leaf item matches, so a submenu whose own id equals commandId is not
// something a user can choose.
bool FindMenuItem(const std::vector<CMenuItem>& items, int id) {
    for (const auto& item : items)
        if ((item.id == id && item.children.empty()) || FindMenuItem(item.children, id))
            return true;
    return false;
}

} // namespace

// The part of the widget a user can see: its rectangle cut by every ancestor and by the screen,
// in the widget's own coordinates. Empty for a widget that is not shown.
QRect VisiblePartOf(QWidget* w) {
    if (!w || !w->isVisible())
        return {};
    // Starts as w's whole rectangle. Each ancestor's rectangle is then expressed in w's
    // coordinates through `offset` and intersected with it.
    QRect part = w->rect();
    QPoint offset(0, 0); // of the ancestor in w's coordinates
    for (QWidget* ancestor = w; ancestor; ancestor = ancestor->parentWidget()) {
        part &= QRect(offset, ancestor->size());
        // The first window ends the walk, since its parents do not clip it; the screen is the last
        // cut. A window without a screen shows nothing.
        if (ancestor->isWindow()) {
            QScreen* screen = ancestor->screen();
            if (!screen)
                return {};
            const QRect area = screen->geometry();
            part &= QRect(w->mapFromGlobal(area.topLeft()), area.size());
            break;
        }
        // Example: w at 10,20 inside a 100x50 parent makes the offset -10,-20. The parent then
        // covers -10,-20 to 90,30 in w's coordinates, which trims w wherever it passes the
        // parent's right or bottom edge.
        offset -= ancestor->pos();
    }
    return part;
}

namespace {

// A user reaches a control only where some of it shows on the screen and it takes input.
bool IsReachableWidget(QWidget* w) {
    // Null-safe. A disabled control, or one clipped away entirely, counts as out of reach.
    return w && w->isEnabled() && !VisiblePartOf(w).isEmpty();
}

bool CanUserReach(const CWinControl& control) {
    return IsReachableWidget(WidgetOf(control));
}

} // namespace

// Used in failure texts; the geometry is in the parent's coordinates. An example result:
// QPushButton "OK" at 10,20 75x23.
std::string DescribeWidget(QWidget* w) {
    std::string text;
    if (auto core = FindCoreOfWidget(w))
        text = core->text;
    const QRect g = w->geometry();
    return std::string(w->metaObject()->className()) + " \"" + text + "\" at " +
           std::to_string(g.x()) + "," + std::to_string(g.y()) + " " + std::to_string(g.width()) +
           "x" + std::to_string(g.height());
}

namespace {

// The page a scroll area moves under its view.
bool IsScrolledContent(QWidget* w) {
    // A scroll area keeps its page inside its viewport, so the page's grandparent is the scroll
    // area.
    const auto* area =
        w->parentWidget() ? qobject_cast<QScrollArea*>(w->parentWidget()->parentWidget()) : nullptr;
    return area && area->widget() == w;
}

// A panel or group of the program's controls is seen through what it holds: taller than a view
// that scrolls (a list panel the page's height), its controls still show whole one by one.
bool HoldsShownControls(QWidget* w, QWidget* top) {
    // Any descendant that is visible relative to `top` and belongs to one of the program's
    // controls counts.
    const QList<QWidget*> inside = w->findChildren<QWidget*>();
    return std::any_of(inside.begin(), inside.end(), [top](QWidget* child) {
        return child->isVisibleTo(top) && FindCoreOfWidget(child);
    });
}

} // namespace

// Scrolls `area` by the least that brings `rect` (in its page's coordinates) into view, its left
// and top edges first where it is larger than the view. Only by a bar the view shows: a user
// neither sees that a view without one holds more nor has a bar to drag.
void ScrollToShow(QScrollArea& area, const QRect& rect) {
    const QSize view = area.viewport()->size();
    // A view without a visible bar is left where it is.
    const auto scroll = [&area](QScrollBar* bar, int start, int length, int viewLength) {
        if (!bar->isVisibleTo(&area))
            return;
        // The far edge is brought in first, then the near edge. When the rect is larger than the
        // view, the near edge therefore wins. Example: view 100, rect at 250 with length 150; the
        // first step sets 300, the second sets 250.
        if (start + length > bar->value() + viewLength)
            bar->setValue(start + length - viewLength);
        if (start < bar->value())
            bar->setValue(start);
    };
    scroll(area.horizontalScrollBar(), rect.x(), rect.width(), view.width());
    scroll(area.verticalScrollBar(), rect.y(), rect.height(), view.height());
}

namespace {

// Walks the widget tree recursively and compares each child's geometry with its parent's
// rectangle, both in the parent's coordinates.
void CollectOutside(QWidget* parent, const std::vector<QWidget*>& parked,
                    std::vector<std::string>& found) {
    for (QObject* object : parent->children()) {
        auto* child = qobject_cast<QWidget*>(object);
        // The recursion comes after this check, so a skipped window, hidden widget or parked
        // widget takes its whole subtree out of the check.
        if (!child || child->isWindow() || child->isHidden() ||
            std::find(parked.begin(), parked.end(), child) != parked.end())
            continue;
        // Only the program's own controls: the toolkit's inner parts follow their owner. A page
        // larger than the view that scrolls it lies inside it by scrolling.
        if (FindCoreOfWidget(child) && !IsScrolledContent(child) &&
            !parent->rect().contains(child->geometry()))
            found.push_back(DescribeWidget(child) + " outside " + DescribeWidget(parent));
        CollectOutside(child, parked, found);
    }
}

} // namespace

// Each Answer* or Cancel* call queues one answer, and calls must come in the order the boxes will
// appear.
void AnswerMessageBox(int button) {
    Push({.kind = CModalCallKind::MESSAGE_BOX, .confirmed = true, .button = button});
}

void AnswerOpenFile(const std::string& path) {
    Push({.kind = CModalCallKind::OPEN_FILE, .confirmed = true, .path = path});
}

void CancelOpenFile() {
    Push({.kind = CModalCallKind::OPEN_FILE});
}

void AnswerFont(const CFileDialogBase::CFontPart& font) {
    Push({.kind = CModalCallKind::FONT, .confirmed = true, .font = font});
}

void CancelFont() {
    Push({.kind = CModalCallKind::FONT});
}

void AnswerColor(std::uint32_t colorref) {
    Push({.kind = CModalCallKind::COLOR, .confirmed = true, .color = colorref});
}

void CancelColor() {
    Push({.kind = CModalCallKind::COLOR});
}

// Chooses the colour button's COLOR_NONE as if the user had picked it.
void AnswerNoColor() {
    AnswerColor(CColorButton::COLOR_NONE);
}

int GetPendingAnswerCount() {
    return static_cast<int>(Seams().answers.size());
}

const std::vector<CModalCall>& GetModalCalls() {
    return Seams().calls;
}

// Besides failing the test, it hands back a static placeholder when nothing was shown, so the
// caller can still read fields safely.
const CModalCall& GetLastModalCall() {
    const auto& calls = Seams().calls;
    if (!calls.empty())
        return calls.back();
    ADD_FAILURE() << "a box or dialog was expected, but none was shown";
    static const CModalCall none{.text = "(no box or dialog was shown)"};
    return none;
}

void AllowUnexpectedModals(bool allow) {
    Seams().allowUnexpected = allow;
}

const std::vector<CBalloonCall>& GetBalloons() {
    return Seams().balloons;
}

const std::vector<std::string>& GetOpenedDocuments() {
    return Seams().documents;
}

const std::vector<std::string>& GetStartedPrograms() {
    return Seams().programs;
}

// Returns a copy, unlike the getters above, which return references into the seams.
std::vector<CPlayedSound> GetPlayedSounds() {
    return Seams().sounds;
}

void ClearPlayedSounds() {
    Seams().sounds.clear();
}

// Turns the loop until `busy` is over, or the limit (ms) has passed: false then. Waits for the
// answer's event instead of spinning: the module loads, and a check runs, on other threads that
// a busy loop here would slow on a small machine.
bool WaitWhile(const std::function<bool()>& busy, int limitMs) {
    // `busy` is checked before the deadline, so an already finished wait returns true even with a
    // limit of 0. Each turn runs a nested loop for up to 5 ms, which delivers events that arrive
    // meanwhile and sleeps instead of spinning.
    const QDeadlineTimer deadline(limitMs);
    while (busy()) {
        if (deadline.hasExpired())
            return false;
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

bool WaitForSoundAnswer() {
    return WaitWhile([] { return CSoundPlayer::IsStarting(); }, 10000);
}

bool WaitForPlayableChecks() {
    // Uses a longer limit than the sound wait because it waits for every check still counted,
    // including ones left over from earlier tests.
    return WaitWhile([] { return PlayableChecksRunning() > 0; }, 30000);
}

void SetRunProgramResult(bool started) {
    Seams().runProgramResult = started;
}

void SetOpenDocumentResult(bool opened) {
    Seams().openDocumentResult = opened;
}

void LetOpenerRun(bool run) {
    Seams().realOpener = run;
}

const std::vector<CShownMenu>& GetShownMenus() {
    return Seams().menus;
}

// Only the most recently shown menu is searched.
bool ChooseMenuItem(int commandId) {
    auto& s = Seams();
    if (s.menus.empty() || !FindMenuItem(s.menus.back().items, commandId))
        return false;
    auto owner = s.menuOwner.lock();
    // The owner is cleared before its checks run, so a second choice after a found item always
    // fails.
    s.menuOwner.reset();
    if (!owner || !owner->hasWindow)
        return false;
    // Delivers the command id as the menu's choice would, through the owner's EVT_MENU_COMMAND.
    owner->Raise(EVT_MENU_COMMAND, commandId);
    return true;
}

void DismissMenu() {
    Seams().menuOwner.reset();
}

CTrayState GetTrayState(const CWinForm& form) {
    CTrayState state;
    ReadFormTray(form, state.present, state.iconId, state.tip);
    return state;
}

// A form without a tray icon ignores the action; otherwise the action value is passed as the
// EVT_TRAY_NOTIFY argument.
void TrayAction(CWinForm& form, int action) {
    if (!form.HasTrayIcon())
        return;
    form.GetCore().Raise(EVT_TRAY_NOTIFY, action);
}

// Runs a fixed 20 rounds, so a chain of posted work longer than that is not fully drained.
void RunUntilIdle() {
    // Handlers may post more work; a few rounds drain every chain the program builds.
    for (int round = 0; round < 20; ++round) {
        ProcessPendingEvents();
        // Also delivers the deferred deletions that ProcessPendingEvents alone leaves queued.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Raises EVT_TIMER at once, without waiting for the interval. A stopped timer, or one without a
// window, is left alone.
void FireTimer(CTimer& timer) {
    if (timer.HasWindow() && timer.IsRunning())
        timer.GetCore().Raise(EVT_TIMER);
}

void UserClick(CWinControl& control) {
    if (!CanUserReach(control))
        return;
    // Radio and colour buttons are clicked through their Qt button so that the toolkit's own click
    // handling runs. Other button controls use Click, and any other control is ignored.
    if (dynamic_cast<CRadioButton*>(&control) || dynamic_cast<CColorButton*>(&control)) {
        if (auto* widget = qobject_cast<QAbstractButton*>(WidgetOf(control)))
            widget->click();
        return;
    }
    if (auto* button = dynamic_cast<CButtonBase*>(&control))
        button->Click();
}

// An index outside 0..count-1 is ignored. The selection event is raised explicitly after Select,
// as a user's pick would do.
void UserSelect(CComboBox& combo, int index) {
    if (!CanUserReach(combo) || index < 0 || index >= combo.GetCount())
        return;
    combo.Select(index);
    combo.GetCore().Raise(EVT_SELECTION_CHANGED);
}

// Replaces the whole text, because it selects all before inserting.
void UserType(CEditBox& edit, const std::string& text) {
    if (!CanUserReach(edit) || edit.IsReadOnly())
        return;
    QWidget* w = WidgetOf(edit);
    QString typed = QString::fromStdString(text);
    if (edit.GetInputMode() == CEditBox::INPUT_NUMBER) {
        // Typing goes through the key filter: refused characters never arrive.
        typed.removeIf([](QChar c) {
            // Only printable characters are dropped, so control characters get through. For
            // example, "1a2.5" becomes "12.5".
            return c.isPrint() && !c.isDigit() && c != QLatin1Char('-') && c != QLatin1Char('.');
        });
    }
    if (auto* line = qobject_cast<QLineEdit*>(w)) {
        line->selectAll();
        line->insert(typed); // keeps the maximum length as typing does
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) {
        plain->selectAll();
        plain->insertPlainText(typed);
    }
}

bool IsReachable(const CWinControl& control) {
    return CanUserReach(control);
}

std::vector<std::string> FindControlsOutsideParents(const CWinControl& root,
                                                    const std::vector<const CWinControl*>& parked) {
    std::vector<std::string> found;
    std::vector<QWidget*> parkedWidgets;
    for (const CWinControl* control : parked)
        parkedWidgets.push_back(WidgetOf(*control));
    QWidget* w = WidgetOf(root);
    if (!w)
        return found;
    // A top-level root is also checked against the screen's available area, using its frame
    // geometry, which includes the window manager's frame.
    if (w->isWindow()) {
        if (QScreen* screen = w->screen();
            screen && !screen->availableGeometry().contains(w->frameGeometry()))
            found.push_back(DescribeWidget(w) + " outside the screen's free area");
    }
    CollectOutside(w, parkedWidgets, found);
    return found;
}

// Leaves scroll positions changed as a side effect, since a control can only be judged once its
// views are scrolled to it.
std::vector<std::string> FindControlsNotShownWhole(const CWinControl& root) {
    std::vector<std::string> found;
    QWidget* top = WidgetOf(root);
    if (!top)
        return found;
    for (QWidget* w : top->findChildren<QWidget*>()) {
        // A container that shows controls of its own is judged through those controls instead.
        if (!w->isVisibleTo(top) || !FindCoreOfWidget(w) || HoldsShownControls(w, top))
            continue;
        // As a user scrolls every view around the control until it shows whole, the outer ones
        // last.
        for (QWidget* inner = w; inner && inner != top; inner = inner->parentWidget())
            if (auto* area = qobject_cast<QScrollArea*>(inner); area && area->widget())
                ScrollToShow(*area, QRect(w->mapTo(area->widget(), QPoint(0, 0)), w->size()));
        // Any difference from the full rectangle counts, whether the control is trimmed on one
        // edge or hidden entirely.
        if (VisiblePartOf(w) != w->rect())
            found.push_back(DescribeWidget(w) + " shows " +
                            std::to_string(VisiblePartOf(w).width()) + "x" +
                            std::to_string(VisiblePartOf(w).height()));
    }
    return found;
}

// For each kind of captioned control, compares the width its text needs with the room it has.
// Controls of any other kind are skipped.
std::vector<std::string> FindClippedCaptions(const CWinControl& root) {
    std::vector<std::string> found;
    QWidget* top = WidgetOf(root);
    if (!top)
        return found;
    for (QWidget* w : top->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(top) || !FindCoreOfWidget(w))
            continue;
        int needed = 0;
        int room = w->width();
        if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
            needed = w->sizeHint().width(); // mark, gap and caption
        } else if (auto* button = qobject_cast<QPushButton*>(w)) {
            QStyleOptionButton option;
            option.initFrom(button);
            const int margin =
                button->style()->pixelMetric(QStyle::PM_ButtonMargin, &option, button);
            needed = button->fontMetrics().horizontalAdvance(button->text()) + margin;
        } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            // The text shows between the frame, the text margins (spin arrows) and the box's
            // inner margin of two pixels each side.
            const int frame =
                edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit);
            const QMargins margins = edit->textMargins();
            needed = edit->fontMetrics().horizontalAdvance(edit->text());
            // Example: a box 100 wide with a frame width of 2 and no text margins leaves 100 - 4 -
            // 0 - 4 = 92 for the text.
            room = edit->width() - 2 * frame - margins.left() - margins.right() - 4;
        } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
            // The caption runs along the top edge, inside the frame.
            needed = group->fontMetrics().horizontalAdvance(group->title());
            room = group->contentsRect().width();
        } else if (auto* label = qobject_cast<QLabel*>(w); label && !label->wordWrap()) {
            const QStringList lines = label->text().split(QLatin1Char('\n'));
            for (const QString& line : lines)
                needed = std::max(needed, label->fontMetrics().horizontalAdvance(line.trimmed()));
            room = label->contentsRect().width();
            // Every line shows, one below the other.
            const auto tall = static_cast<int>(lines.size()) * label->fontMetrics().lineSpacing();
            // When the lines together are taller than the label, one more than the room is asked
            // for, so that the label is reported even if every line fits across.
            if (lines.size() > 1 && tall > label->contentsRect().height())
                needed = std::max(needed, room + 1);
        } else {
            continue;
        }
        if (needed > room)
            found.push_back(DescribeWidget(w) + " needs " + std::to_string(needed));
    }
    return found;
}

// Outside the grabbed image the result is 0, the same as a black pixel.
std::uint32_t GrabPixel(const CWinControl& control, int x, int y) {
    const CGrabbedPixels pixels = GrabControl(control);
    if (x < 0 || y < 0 || x >= pixels.width || y >= pixels.height)
        return 0;
    // 0xRRGGBB to COLORREF.
    const std::uint32_t rgb = pixels.At(x, y);
    // Swaps the red and blue bytes; for example, 0x112233 becomes 0x332211.
    return ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
}

void UserDoubleClick(CWinControl& control) {
    QWidget* w = WidgetOf(control);
    if (!IsReachableWidget(w))
        return;
    // Aims at the middle of the visible part, so a half-hidden control is hit where it shows.
    QPointF at = QRectF(VisiblePartOf(w)).center();
    // The mouse lands on a text box's viewport, not on its frame.
    QWidget* target = w;
    if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) {
        target = plain->viewport();
        at = target->mapFrom(w, at);
    }
    QMouseEvent event(QEvent::MouseButtonDblClick, at, target->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
}

// Sends the close event whatever the form's state, with no reachability check.
void UserCloseBox(CWinForm& form) {
    if (QWidget* w = WidgetOf(form)) {
        QCloseEvent event;
        QCoreApplication::sendEvent(w, &event);
    }
}

void UserPressEsc(CWinForm& form) {
    if (QWidget* w = WidgetOf(form)) {
        QKeyEvent event(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &event);
    }
}

// Raises the form's first activation, and only for a form that has a window.
void UserActivate(CWinForm& form) {
    if (form.HasWindow())
        RaiseFormFirstActivation(form);
}

void UserResize(CWinForm& form, int outerWidth, int outerHeight) {
    QWidget* w = WidgetOf(form);
    if (!w)
        return;
    // The frame margins are taken from the current frame. Example: a frame of 820x640 around a
    // client of 800x600, asked for 1000x700, gives a client of 980x660; a result below zero
    // becomes 0.
    const QRect frame = w->frameGeometry();
    const int dw = frame.width() - w->width();
    const int dh = frame.height() - w->height();
    w->resize(std::max(outerWidth - dw, 0), std::max(outerHeight - dh, 0));
    // Keeps the core's stored geometry in step with the move or resize just made.
    form.GetCore().SyncGeometryFromWidget();
}

void UserMove(CWinForm& form, int left, int top) {
    QWidget* w = WidgetOf(form);
    if (!w)
        return;
    w->move(left, top);
    form.GetCore().SyncGeometryFromWidget();
}

void UserMinimize(CWinForm& form) {
    if (QWidget* w = WidgetOf(form))
        w->showMinimized();
}

void UserKeys(CEditBox& edit, const std::string& text) {
    if (!CanUserReach(edit))
        return;
    const QString keys = QString::fromStdString(text);
    for (qsizetype i = 0; i < keys.size(); ++i) {
        // The widget is fetched again for each key, because handling one key can take the widget
        // away.
        QWidget* w = WidgetOf(edit);
        if (!w)
            return;
        // A surrogate pair is one key.
        const qsizetype length = keys[i].isHighSurrogate() && i + 1 < keys.size() ? 2 : 1;
        // Press events only, with key code 0, carrying just the typed text.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, keys.mid(i, length));
        QCoreApplication::sendEvent(w, &press);
        i += length - 1;
    }
}

void UserSpin(CEditBox& edit, int steps) {
    if (!CanUserReach(edit))
        return;
    const QString name = steps > 0 ? QStringLiteral("spinUp") : QStringLiteral("spinDown");
    for (int i = 0; i < std::abs(steps); ++i) {
        QWidget* w = WidgetOf(edit);
        // The arrows are found by object name, and each step checks again for reachability. The
        // loop ends early once an arrow goes out of reach, as when it is disabled.
        auto* arrow = w ? w->findChild<QToolButton*>(name) : nullptr;
        if (!IsReachableWidget(arrow))
            return;
        arrow->click();
    }
}

void UserSelectRow(CCheckedListBox& list, int row) {
    auto* view = qobject_cast<QListView*>(WidgetOf(list));
    // An out-of-range row is ignored; the row is made current without any mouse event.
    if (!CanUserReach(list) || !view || row < 0 || row >= view->model()->rowCount())
        return;
    view->setCurrentIndex(view->model()->index(row, 0));
}

void UserToggleRow(CCheckedListBox& list, int row) {
    auto* view = qobject_cast<QListView*>(WidgetOf(list));
    if (!CanUserReach(list) || !view || row < 0 || row >= view->model()->rowCount())
        return;
    // A click on the mark presses the row (selecting it) and toggles on release, through the
    // view's own path into the model.
    const QModelIndex index = view->model()->index(row, 0);
    view->setCurrentIndex(index);
    const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    // Writes the opposite check state straight into the model. A partially checked row becomes
    // checked.
    view->model()->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

void UserDoubleClickRow(CCheckedListBox& list, int row) {
    auto* view = qobject_cast<QListView*>(WidgetOf(list));
    if (!CanUserReach(list) || !view)
        return;
    // With no valid row, the double click goes to a point near the viewport's bottom-left corner,
    // 2 pixels in from each edge.
    QPointF at(2, view->viewport()->height() - 2.0);
    if (row >= 0 && row < view->model()->rowCount()) {
        const QModelIndex index = view->model()->index(row, 0);
        view->setCurrentIndex(index);
        view->scrollTo(index);
        at = view->visualRect(index).center();
    }
    QWidget* viewport = view->viewport();
    QMouseEvent event(QEvent::MouseButtonDblClick, at, viewport->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &event);
}

void UserSelectTab(CTabControl& tab, int index) {
    QWidget* w = WidgetOf(tab);
    // Only a direct child tab bar named "tabs" counts; without one the call does nothing.
    auto* bar =
        w ? w->findChild<QTabBar*>(QStringLiteral("tabs"), Qt::FindDirectChildrenOnly) : nullptr;
    if (!CanUserReach(tab) || !bar || index < 0 || index >= bar->count())
        return;
    bar->setCurrentIndex(index);
}

void UserSetDate(CDatePicker& picker, int year, int month, int day) {
    auto* edit = qobject_cast<QDateTimeEdit*>(WidgetOf(picker));
    if (!CanUserReach(picker) || !edit)
        return;
    edit->setDate(QDate(year, month, day));
}

void UserTypeDate(CDatePicker& picker, int charIndex, const std::string& keys) {
    auto* edit = qobject_cast<QDateTimeEdit*>(WidgetOf(picker));
    auto* text = edit ? edit->findChild<QLineEdit*>() : nullptr;
    if (!CanUserReach(picker) || !text || !IsReachableWidget(text))
        return;
    // Just left of the character's middle: the caret lands before it.
    int x = -1;
    // Scans every x across the box and keeps the last x whose caret position is charIndex. When no
    // x gives that position, nothing happens.
    for (int probe = 0; probe < text->width(); ++probe)
        if (text->cursorPositionAt(QPoint(probe, text->height() / 2)) == charIndex)
            x = probe;
    if (x < 0)
        return;
    const QPointF at(x, text->height() / 2.0);
    const QPointF global = text->mapToGlobal(at);
    edit->setFocus(Qt::MouseFocusReason);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent click(type, at, global, Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(text, &click);
    }
    for (const QChar key : QString::fromStdString(keys)) {
        // A digit key carries its Key_0-based code. Any other key carries its upper-case character
        // code as the key code, along with the original character as its text.
        const int code = key.isDigit() ? Qt::Key_0 + key.digitValue() : key.toUpper().unicode();
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, QString(key));
        // Keys go to the date edit itself, not to its inner line edit, and each one gets both a
        // press and a release.
        QCoreApplication::sendEvent(edit, &press);
        QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, QString(key));
        QCoreApplication::sendEvent(edit, &release);
    }
}

void UserScroll(CScrollBar& bar, int position) {
    auto* widget = qobject_cast<QScrollBar*>(WidgetOf(bar));
    if (!CanUserReach(bar) || !widget)
        return;
    // Values outside the bar's range are clamped by the Qt scroll bar.
    widget->setValue(position);
}

void UserWheel(CWinControl& control, int notches) {
    if (!CanUserReach(control))
        return;
    // Qt hands a sent wheel event to its receiver only; a real wheel goes on to the parents
    // until one takes it, which is what a frame of tiles relies on.
    QWidget* w = WidgetOf(control);
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    const QPointF global = w->mapToGlobal(at);
    for (QWidget* target = w; target; target = target->parentWidget()) {
        // One notch is 120 units of vertical angle delta. Positive notches give a positive delta.
        QWheelEvent event(target->mapFromGlobal(global), global, QPoint(), QPoint(0, notches * 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(target, &event);
        // Stops at the first receiver that accepts the event, or at the window.
        if (event.isAccepted() || target->isWindow())
            break;
    }
}

namespace {

std::atomic<bool>& DebugOutput() {
    static std::atomic<bool> on{false};
    return on;
}

int& EditBeeps() {
    static int beeps = 0;
    return beeps;
}

} // namespace

void InstallSeams() {
    auto& hooks = GetPlatformHooks();
    hooks.modal = AnswerModal;
    hooks.menu = [](const CWinControl& owner, const std::vector<CMenuItem>& items) {
        auto& s = Seams();
        s.menus.push_back({owner.GetHandle(), items});
        s.menuOwner = owner.GetCorePtr();
        return true;
    };
    hooks.balloon = [](const CWinControl& control, const std::string& title,
                       const std::string& text) {
        Seams().balloons.push_back({control.GetHandle(), title, text});
    };
    // Records the address and reports the set result. Its return is true unless the real opener is
    // asked to run.
    hooks.openDocument = [](const std::string& address, bool* result) {
        Seams().documents.push_back(address);
        *result = Seams().openDocumentResult;
        return !Seams().realOpener;
    };
    // Always returns true, with the set result reported through `result`.
    hooks.runProgram = [](const std::string& path, bool* result) {
        Seams().programs.push_back(path);
        *result = Seams().runProgramResult;
        return true;
    };
    hooks.soundPlayed = [](const std::string& wavPath, const std::vector<std::uint8_t>& wavBytes) {
        Seams().sounds.push_back({wavPath, wavBytes});
    };
    // Counted across tests: a check a test left running is still answered in the next.
    hooks.playableCheck = [](bool started) { PlayableChecksRunning() += started ? 1 : -1; };
    // Counted for the whole run, so the count only grows (tests compare before and after).
    hooks.beeped = [] { ++EditBeeps(); };
    // Makes the platform behave as if no system tray exists.
    hooks.noSystemTray = true;
    RouteHttpToTests(hooks);
    AnswerProgramFolderFromTests(hooks);
    AnswerCamerasFromTests(hooks);
    hooks.debugOutput = [] { return DebugOutput().load(); };
}

void WatchPlayableCheckProcesses(std::function<void(std::int64_t process)> watch) {
    GetPlatformHooks().playableCheckProcess = std::move(watch);
}

void SetMediaModuleFile(const std::string& path) {
    auto& hooks = GetPlatformHooks();
    // An empty path removes the hook, as ResetSeams does.
    if (path.empty())
        hooks.mediaModuleFile = nullptr;
    else
        hooks.mediaModuleFile = [path] { return path; };
}

void SetDebugOutput(bool on) {
    DebugOutput().store(on);
}

int GetEditBeepCount() {
    return EditBeeps();
}

CGrabbedPixels GrabControl(const CWinControl& control) {
    CGrabbedPixels out;
    QWidget* widget = control.GetCore().widget;
    if (widget == nullptr)
        return out;
    // Converted to RGB32, with the alpha byte masked off below. The result holds width times
    // height values, row by row, top row first.
    const QImage image = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    out.width = image.width();
    out.height = image.height();
    out.rgb.reserve(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height));
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            out.rgb.push_back(row[x] & 0xFFFFFFu);
    }
    return out;
}

void ResetSeams() {
    auto& s = Seams();
    // The failure for unused answers comes before the state is cleared, so the test that left them
    // is the one that fails.
    if (!s.answers.empty())
        ADD_FAILURE() << s.answers.size() << " scripted modal answer(s) were never used";
    // Clears every recorded call, menu, sound and setting. The running-check count and the beep
    // count are kept, as they are stored outside the seams.
    s = CSeams();
    SetVirtualMsPerClockRead(0);
    DisableVirtualTime();
    ClearPumpLog();
    ResetQuitting();
    g_mainWindow = 0;
    UseModuleMediaBackend();
    // A test never reaches the machine's camera or the network unless it routes them itself.
    UseFakeCamera(nullptr);
    SetHttpRoute("", "");
    SetDebugOutput(false);
    SetMediaModuleFile("");
}

} // namespace ptest
