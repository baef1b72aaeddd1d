#include "platform/controls/tab_control.h"

#include "platform/controls/control_internal.h"
#include "platform/core/message_loop.h"

#include <QEvent>
#include <QTabBar>

#include <algorithm>
#include <vector>

namespace {

struct CPage {
    std::weak_ptr<CControlCore> core;
    std::string title;
};

// The pages are plain children of the tab control's widget, placed by us below the tab bar, so
// each page hears of its size through the platform's own EVT_RESIZED at once.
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
        for (const CPage& page : pages)
            if (auto core = page.core.lock())
                core->ApplyGeometry(0, barHeight, host->width(), pageHeight);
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
        pageWidget->setParent(host);
        core.pages.push_back({page.GetCorePtr(), title});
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
