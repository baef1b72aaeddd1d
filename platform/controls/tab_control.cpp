#include "platform/controls/tab_control.h"

#include "platform/controls/control_internal.h"
#include "platform/core/message_loop.h"

#include <QEvent>
#include <QScrollArea>
#include <QStyle>
#include <QTabBar>

#include <algorithm>
#include <vector>

namespace {

struct CPage {
    std::weak_ptr<CControlCore> core;
    std::string title;
    QPointer<QScrollArea> area;
};

// Room left past the farthest control of a page that scrolls, so that control does not touch the
// edge of the view.
constexpr int SCROLLED_PAGE_MARGIN = 10;
// A page laid out again at the size its controls asked for may ask for more (a control placed
// from the page's size); a few rounds settle every layout that converges at all.
constexpr int FIT_ROUNDS = 4;

// How far the program's controls under `parent` reach past the control they are in (a group
// sized from the page holds controls of fixed sizes), or past the page.
void MeasureOverflow(QWidget* parent, QSize& overflow) {
    for (QObject* object : parent->children()) {
        auto* child = qobject_cast<QWidget*>(object);
        if (!child || child->isWindow() || child->isHidden())
            continue;
        if (FindCoreOfWidget(child)) {
            const QRect g = child->geometry();
            overflow = overflow.expandedTo(
                QSize(g.right() + 1 - parent->width(), g.bottom() + 1 - parent->height()));
        }
        MeasureOverflow(child, overflow);
    }
}

// Lays the page out at `size` and grows it until its controls lie inside it and inside the
// controls they are in: the size it takes.
QSize GrowToControls(CControlCore& core, QSize size, int rounds = FIT_ROUNDS) {
    QWidget* page = core.widget.data();
    if (!page)
        return size;
    for (int round = 0; round < rounds; ++round) {
        core.ApplyGeometry(page->x(), page->y(), size.width(), size.height());
        QSize overflow(0, 0);
        MeasureOverflow(page, overflow);
        QSize grown = size;
        if (overflow.width() > 0)
            grown.rwidth() += overflow.width() + SCROLLED_PAGE_MARGIN;
        if (overflow.height() > 0)
            grown.rheight() += overflow.height() + SCROLLED_PAGE_MARGIN;
        if (grown == size)
            return size;
        size = grown;
    }
    core.ApplyGeometry(page->x(), page->y(), size.width(), size.height());
    return size;
}

// Each page sits in a view of its own, placed by us below the tab bar, so each page hears of its
// size through the platform's own EVT_RESIZED at once. A page takes the whole view; where its
// controls need more than the view has (a small screen, a window beside the live room), it takes
// what they need and the view scrolls, so every control can still be reached whole.
class CTabCore : public CCoreOf<CTabCore> {
public:
    QWidget* CreateWidget(QWidget* parent) override {
        auto* host = new QWidget(parent);
        auto* bar = new QTabBar(host);
        bar->setObjectName(QStringLiteral("tabs"));
        bar->setDrawBase(true);
        bar->setExpanding(false);
        std::weak_ptr<CControlCore> weak = shared_from_this();
        QObject::connect(bar, &QTabBar::currentChanged, bar, [weak](int index) {
            if (auto core = weak.lock())
                static_cast<CTabCore&>(*core).OnUserSwitch(index);
        });
        return host;
    }
    bool FilterEvent(QWidget*, QEvent* event) override {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show)
            LayoutPages();
        return false;
    }
    void OnWidgetDestroying(QWidget*) override {
        pages.clear();
        selected = -1;
    }

    QTabBar* Bar() const {
        QWidget* host = widget.data();
        return host ? host->findChild<QTabBar*>(QStringLiteral("tabs"), Qt::FindDirectChildrenOnly)
                    : nullptr;
    }

    void LayoutPages() {
        QWidget* host = widget.data();
        QTabBar* bar = Bar();
        if (!host || !bar)
            return;
        const int barHeight = bar->sizeHint().height();
        bar->setGeometry(0, 0, host->width(), barHeight);
        const int pageHeight = std::max(host->height() - barHeight, 0);
        for (const CPage& page : pages) {
            auto core = page.core.lock();
            if (!core || !page.area)
                continue;
            page.area->setGeometry(0, barHeight, host->width(), pageHeight);
            FitPage(*core, *page.area);
        }
    }

    // The scroll bars are decided here rather than by the view: a bar that appears takes room
    // from the other direction, and the page is laid out again for the room left.
    static void FitPage(CControlCore& core, QScrollArea& area) {
        const QSize whole = area.size();
        // A page area not yet given its size (the tab control being made) holds nothing to fit.
        if (whole.isEmpty()) {
            GrowToControls(core, whole, 0);
            return;
        }
        const int bar = area.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &area);
        bool across = false;
        bool down = false;
        for (int round = 0; round < FIT_ROUNDS; ++round) {
            const QSize room(std::max(whole.width() - (down ? bar : 0), 0),
                             std::max(whole.height() - (across ? bar : 0), 0));
            const QSize taken = GrowToControls(core, room);
            const bool wider = taken.width() > room.width();
            const bool taller = taken.height() > room.height();
            // Bars only come on, so the rounds end.
            if ((!wider || across) && (!taller || down))
                break;
            across = across || wider;
            down = down || taller;
        }
        area.setHorizontalScrollBarPolicy(across ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        area.setVerticalScrollBarPolicy(down ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    }

    void ShowSelected(bool focus) {
        for (int i = 0; i < static_cast<int>(pages.size()); ++i) {
            auto core = pages[static_cast<std::size_t>(i)].core.lock();
            if (!core)
                continue;
            const bool shown = i == selected;
            {
                std::lock_guard guard(core->lock);
                core->visible = shown;
            }
            if (QScrollArea* area = pages[static_cast<std::size_t>(i)].area) {
                area->setVisible(shown);
                // A page's controls may have moved since the last fit (a choice that lays them
                // out again), so the page shown is fitted again.
                if (shown)
                    FitPage(*core, *area);
            }
            if (QWidget* w = core->widget.data()) {
                w->setVisible(shown);
                if (shown && focus)
                    w->setFocus(Qt::OtherFocusReason);
            }
        }
    }

    void OnUserSwitch(int index) {
        if (index < 0 || index >= static_cast<int>(pages.size()) || index == selected)
            return;
        selected = index;
        ShowSelected(false);
        Raise(EVT_TAB_CHANGED);
    }

    std::vector<CPage> pages;
    int selected = -1;
};

CTabCore& Core(const CWinControl& c) {
    return static_cast<CTabCore&>(c.GetCore());
}

} // namespace

CTabControl::CTabControl() : CWinControl(std::make_shared<CTabCore>()) {}

int CTabControl::AddPage(const CWinControl& page, const std::string& title) {
    int index = -1;
    RunOnUiThread([&] {
        auto& core = Core(*this);
        QWidget* host = core.widget.data();
        QTabBar* bar = core.Bar();
        QWidget* pageWidget = page.GetCore().widget.data();
        if (!host || !bar || !pageWidget || page.IsSameControl(*this))
            return;
        auto* area = new QScrollArea(host);
        area->setFrameShape(QFrame::NoFrame);
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area->setWidget(pageWidget);
        core.pages.push_back({page.GetCorePtr(), title, area});
        index = static_cast<int>(core.pages.size()) - 1;
        {
            const QSignalBlocker block(bar);
            bar->addTab(QString::fromStdString(title));
            if (core.selected < 0)
                core.selected = 0;
            bar->setCurrentIndex(core.selected);
        }
        core.LayoutPages();
        core.ShowSelected(false);
    });
    return index;
}

int CTabControl::GetPageCount() const {
    return static_cast<int>(Core(*this).pages.size());
}

std::string CTabControl::GetPageTitle(int index) const {
    const auto& pages = Core(*this).pages;
    if (index < 0 || index >= static_cast<int>(pages.size()))
        return {};
    return pages[static_cast<std::size_t>(index)].title;
}

int CTabControl::GetSelectedIndex() const {
    return Core(*this).selected;
}

void CTabControl::SelectPage(int index) {
    RunOnUiThread([&] {
        auto& core = Core(*this);
        if (index < 0 || index >= static_cast<int>(core.pages.size()))
            return;
        core.selected = index;
        if (QTabBar* bar = core.Bar()) {
            const QSignalBlocker block(bar);
            bar->setCurrentIndex(index);
        }
        core.ShowSelected(true);
    });
}
