/*
 * Turns a definition text of five lines per part into part records kept in the core. Each part is
 * shown as a sunken plain-text QLabel, placed by hand inside a plain host widget, with an optional
 * QSizeGrip at the right end. Rebuild replaces every label from the records and Layout positions
 * them; resizes and shows of the host re-run Layout through FilterEvent. Label order among the
 * host's children follows part order, which SetPartText relies on.
 */
#include "platform/controls/status_bar.h"

#include "platform/controls/control_internal.h"
#include "platform/core/message_loop.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QSizeGrip>
#include <QStringList>

#include <algorithm>

namespace {

constexpr int STATUS_FIELDS_PER_PART = 5;

std::vector<CStatusBar::CPart> ParseDefinition(const std::string& definition) {
    const QStringList lines = QString::fromStdString(definition).split(QLatin1Char('\n'));
    std::vector<CStatusBar::CPart> parts;
    // Only whole groups of five lines are read: seven lines give one part and the last two are
    // dropped, and an empty text gives no part.
    for (qsizetype at = 0; at + STATUS_FIELDS_PER_PART <= lines.size();
         at += STATUS_FIELDS_PER_PART) {
        CStatusBar::CPart part;
        // The numbers are trimmed and read with toInt, which yields 0 for a line that is not a
        // number; text and tip are kept untrimmed.
        part.width = lines[at].trimmed().toInt();
        part.drawType = lines[at + 1].trimmed().toInt();
        part.icon = lines[at + 2].trimmed().toInt();
        part.text = lines[at + 3].toStdString();
        part.tip = lines[at + 4].toStdString();
        parts.push_back(std::move(part));
    }
    return parts;
}

// One sunken label per part, laid out by hand from the part widths.
class CStatusCore : public CCoreOf<CStatusCore> {
public:
    QWidget* CreateWidget(QWidget* parent) override {
        auto* bar = new QWidget(parent);
        // The grip is only made here, so SetSizeGrip after the window exists leaves the widget as
        // it was.
        if (sizeGrip) {
            auto* grip = new QSizeGrip(bar);
            grip->setObjectName(QStringLiteral("grip"));
        }
        Rebuild(bar);
        return bar;
    }
    bool FilterEvent(QWidget* w, QEvent* event) override {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show)
            Layout(w);
        return false;
    }

    std::vector<QLabel*> Labels(QWidget* bar) const {
        std::vector<QLabel*> labels;
        // These are direct QLabel children in creation order, which is the order of the parts.
        for (QObject* child : bar->children())
            if (auto* label = qobject_cast<QLabel*>(child))
                labels.push_back(label);
        return labels;
    }

    void Rebuild(QWidget* bar) {
        for (QLabel* label : Labels(bar))
            delete label;
        for (const CStatusBar::CPart& part : parts) {
            auto* label = new QLabel(bar);
            label->setFrameShape(QFrame::Panel);
            label->setFrameShadow(QFrame::Sunken);
            label->setTextFormat(Qt::PlainText);
            label->setText(QString::fromStdString(part.text));
            if (!part.tip.empty())
                label->setToolTip(QString::fromStdString(part.tip));
            // A label added to a host that is already showing stays hidden until it is shown.
            label->show();
        }
        Layout(bar);
    }

    void Layout(QWidget* bar) {
        const std::vector<QLabel*> labels = Labels(bar);
        auto* grip = bar->findChild<QSizeGrip*>(QStringLiteral("grip"));
        const int gripWidth = grip ? grip->sizeHint().width() : 0;
        if (grip)
            grip->setGeometry(bar->width() - gripWidth, 0, gripWidth, bar->height());
        // Parts run from the left edge, each at its own width; a negative width takes what is left
        // before the grip, never less than 0. For a host 300 wide, a grip 16 wide and widths 100,
        // -1, 50, the parts start at 0, 100 and 284, and the second is 184 wide.
        int x = 0;
        const int right = std::max(bar->width() - gripWidth, 0);
        for (std::size_t i = 0; i < labels.size() && i < parts.size(); ++i) {
            const int partWidth = parts[i].width < 0 ? std::max(right - x, 0) : parts[i].width;
            labels[i]->setGeometry(x, 0, partWidth, bar->height());
            x += partWidth;
        }
    }

    bool sizeGrip = false;
    std::vector<CStatusBar::CPart> parts;
};

CStatusCore& Core(const CWinControl& c) {
    return static_cast<CStatusCore&>(c.GetCore());
}

bool IsPart(const CStatusCore& core, int index) {
    return index >= 0 && index < static_cast<int>(core.parts.size());
}

} // namespace

CStatusBar::CStatusBar() : CWinControl(std::make_shared<CStatusCore>()) {}

void CStatusBar::SetPartDefinition(const std::string& definition) {
    RunOnUiThread([&] {
        auto& core = Core(*this);
        core.parts = ParseDefinition(definition);
        if (QWidget* bar = core.widget.data())
            core.Rebuild(bar);
    });
}

int CStatusBar::GetPartCount() const {
    return static_cast<int>(Core(*this).parts.size());
}

CStatusBar::CPart CStatusBar::GetPart(int index) const {
    const auto& core = Core(*this);
    // An index out of range yields a default part: width -1, icon -1 and empty texts.
    return IsPart(core, index) ? core.parts[static_cast<std::size_t>(index)] : CPart();
}

bool CStatusBar::SetPartText(int index, const std::string& text) {
    bool done = false;
    RunOnUiThread([&] {
        auto& core = Core(*this);
        if (!IsPart(core, index))
            return;
        core.parts[static_cast<std::size_t>(index)].text = text;
        if (QWidget* bar = core.widget.data()) {
            const auto labels = core.Labels(bar);
            // The part's text is stored even when no label exists yet for it.
            if (static_cast<std::size_t>(index) < labels.size())
                labels[static_cast<std::size_t>(index)]->setText(QString::fromStdString(text));
        }
        done = true;
    });
    return done;
}

std::string CStatusBar::GetPartText(int index) const {
    const auto& core = Core(*this);
    return IsPart(core, index) ? core.parts[static_cast<std::size_t>(index)].text : std::string();
}

void CStatusBar::SetSizeGrip(bool on) {
    Core(*this).sizeGrip = on;
}

bool CStatusBar::HasSizeGrip() const {
    return Core(*this).sizeGrip;
}
