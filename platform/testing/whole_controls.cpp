#include "platform/testing/whole_controls.h"

#include "platform/controls/control_internal.h"
#include "platform/controls/win_control.h"
#include "platform/testing/widget_view_internal.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTextEdit>
#include <QWidget>

#include <algorithm>
#include <functional>

namespace ptest {
namespace {

// Which widgets of the tree are the controls judged (the toolkit's inner parts follow their
// owner).
using CIsControl = std::function<bool(QWidget*)>;

// The longest scan of a bar's positions for one that shows a control.
constexpr int COUNT_SCAN_LIMIT = 4000;

bool IsParked(QWidget* w, const std::vector<QWidget*>& parked) {
    for (QWidget* at = w; at; at = at->parentWidget())
        if (std::find(parked.begin(), parked.end(), at) != parked.end())
            return true;
    return false;
}

// The program's scroll bar beside `page` in their parent, which moves the page up and down.
QScrollBar* FindBarBeside(QWidget* page) {
    QWidget* parent = page->parentWidget();
    if (!parent || qobject_cast<QScrollBar*>(page) || page->isWindow())
        return nullptr;
    for (QObject* object : parent->children()) {
        auto* bar = qobject_cast<QScrollBar*>(object);
        if (bar && !bar->isHidden() && FindCoreOfWidget(bar))
            return bar;
    }
    return nullptr;
}

// A page a view scrolls: a scroll area's page, or one moved by a scroll bar beside it.
bool IsScrolledPage(QWidget* w) {
    QWidget* view = w->parentWidget();
    auto* area = view ? qobject_cast<QScrollArea*>(view->parentWidget()) : nullptr;
    return (area && area->widget() == w) || FindBarBeside(w) != nullptr;
}

// Where `w` lies in `ancestor`'s coordinates.
QRect RectIn(QWidget* w, QWidget* ancestor) {
    return QRect(w->mapTo(ancestor, QPoint(0, 0)), w->size());
}

// Moves the bar as a user drags it, to the first position where `w` lies whole in the view (the
// page's parent): first where the page would move one pixel per step, then by trying each.
void ScrollBarToShow(QScrollBar& bar, QWidget* page, QWidget* w) {
    QWidget* view = page->parentWidget();
    const auto shown = [&] { return view->rect().contains(RectIn(w, view)); };
    if (shown())
        return;
    const QRect inPage = RectIn(w, page);
    bar.setValue(std::clamp(inPage.bottom() + 1 - view->height(), bar.minimum(), bar.maximum()));
    if (shown())
        return;
    const int nearest = std::clamp(inPage.top(), bar.minimum(), bar.maximum());
    bar.setValue(nearest);
    for (int value = bar.minimum(), tries = 0;
         !shown() && value <= bar.maximum() && tries < COUNT_SCAN_LIMIT; ++value, ++tries)
        bar.setValue(value);
    // Never whole: left where as much of it shows as a user can bring into view.
    if (!shown())
        bar.setValue(nearest);
}

// Scrolls every view around `w` to show it, the inner ones first.
void ScrollViewsToShow(QWidget* w, QWidget* top) {
    for (QWidget* inner = w; inner && inner != top; inner = inner->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(inner); area && area->widget())
            ScrollToShow(*area, RectIn(w, area->widget()));
        if (inner != w)
            if (QScrollBar* bar = FindBarBeside(inner))
                ScrollBarToShow(*bar, inner, w);
    }
}

// The size of the innermost view that scrolls around `w`; empty when none does.
QSize InnermostViewOf(QWidget* w, QWidget* top) {
    for (QWidget* inner = w->parentWidget(); inner && inner != top; inner = inner->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(inner); area && area->widget())
            return area->viewport()->size();
        if (FindBarBeside(inner))
            return inner->parentWidget()->size();
    }
    return {};
}

bool HoldsControls(QWidget* w, QWidget* top, const CIsControl& isControl) {
    const QList<QWidget*> inside = w->findChildren<QWidget*>();
    return std::any_of(inside.begin(), inside.end(),
                       [&](QWidget* child) { return child->isVisibleTo(top) && isControl(child); });
}

// A control that takes typing, clicks or choices, where a label over it would take them.
bool TakesInput(QWidget* w) {
    const auto input = [](QWidget* c) {
        return qobject_cast<QAbstractButton*>(c) || qobject_cast<QLineEdit*>(c) ||
               qobject_cast<QComboBox*>(c) || qobject_cast<QAbstractSpinBox*>(c) ||
               qobject_cast<QTextEdit*>(c) || qobject_cast<QPlainTextEdit*>(c) ||
               qobject_cast<QAbstractItemView*>(c) || qobject_cast<QAbstractSlider*>(c) ||
               qobject_cast<QTabBar*>(c);
    };
    if (input(w))
        return true;
    const QList<QWidget*> inside = w->findChildren<QWidget*>();
    return std::any_of(inside.begin(), inside.end(), input);
}

// Why `w` does not show whole: the ancestor (or the screen) that cuts it.
std::string DescribeCut(QWidget* w) {
    for (QWidget* ancestor = w->parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        if (!ancestor->rect().contains(RectIn(w, ancestor)))
            return "cut by " + DescribeWidget(ancestor);
        if (ancestor->isWindow())
            break;
    }
    return "cut by the screen";
}

// The sibling drawn over `w` that hides some of it, or null.
QWidget* FindCover(QWidget* w, QWidget* top, const std::vector<QWidget*>& parked) {
    QWidget* parent = w->parentWidget();
    if (!parent)
        return nullptr;
    const QObjectList& siblings = parent->children(); // bottom first
    const auto self = std::find(siblings.begin(), siblings.end(), w);
    for (auto it = self == siblings.end() ? self : self + 1; it != siblings.end(); ++it) {
        auto* above = qobject_cast<QWidget*>(*it);
        // Only what the parent shows of a sibling is drawn over `w`.
        if (!above || above->isWindow() || !above->isVisibleTo(top) || IsParked(above, parked) ||
            !(above->geometry() & parent->rect()).intersects(w->geometry()))
            continue;
        // Text drawn on a picture.
        auto* label = qobject_cast<QLabel*>(above);
        if (label && !label->autoFillBackground() && !TakesInput(w))
            continue;
        return above;
    }
    return nullptr;
}

void Walk(QWidget* top, const CIsControl& isControl, const std::vector<QWidget*>& parked,
          std::vector<std::string>& found) {
    for (QWidget* w : top->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(top) || !isControl(w) || IsParked(w, parked))
            continue;
        bool inWindow = true;
        for (QWidget* at = w->parentWidget(); at && at != top; at = at->parentWidget())
            inWindow = inWindow && !at->isWindow();
        if (!inWindow)
            continue;
        if (QWidget* cover = FindCover(w, top, parked))
            found.push_back(DescribeWidget(w) + " covered by " + DescribeWidget(cover));
        // A page is larger than the view that scrolls it: its controls show whole one by one.
        if (IsScrolledPage(w))
            continue;
        ScrollViewsToShow(w, top);
        if (VisiblePartOf(w) != w->rect()) {
            const QSize view = InnermostViewOf(w, top);
            const bool largerThanView =
                view.isValid() && (w->width() > view.width() || w->height() > view.height());
            // A panel larger than the view that scrolls it is seen through what it holds.
            if (!(largerThanView && HoldsControls(w, top, isControl))) {
                const QRect part = VisiblePartOf(w);
                found.push_back(DescribeWidget(w) + " shows " + std::to_string(part.width()) + "x" +
                                std::to_string(part.height()) + ", " + DescribeCut(w));
            }
        }
    }
}

std::vector<std::string>& MessageBoxFaults() {
    static std::vector<std::string> faults;
    return faults;
}

} // namespace

std::vector<std::string> FindControlsNotWhole(const CWinControl& root,
                                              const std::vector<const CWinControl*>& parked) {
    std::vector<std::string> found;
    QWidget* top = root.GetCore().widget.data();
    if (!top)
        return found;
    std::vector<QWidget*> parkedWidgets;
    for (const CWinControl* control : parked)
        parkedWidgets.push_back(control->GetCore().widget.data());
    const auto program = [](QWidget* w) { return FindCoreOfWidget(w) != nullptr; };
    Walk(top, program, parkedWidgets, found);
    return found;
}

void WalkShownMessageBox(QWidget* box) {
    if (!box)
        return;
    // The box is the toolkit's own: its text, icon and buttons are what the user reads and
    // presses.
    const auto shownPart = [](QWidget* w) {
        auto* label = qobject_cast<QLabel*>(w);
        return (label && (!label->text().isEmpty() || !label->pixmap().isNull())) ||
               qobject_cast<QAbstractButton*>(w);
    };
    std::vector<std::string> found;
    Walk(box, shownPart, {}, found);
    for (const std::string& fault : found)
        MessageBoxFaults().push_back("\"" + box->windowTitle().toStdString() + "\": " + fault);
}

std::vector<std::string> TakeMessageBoxFaults() {
    std::vector<std::string> faults;
    faults.swap(MessageBoxFaults());
    return faults;
}

} // namespace ptest
