/*
 * Shows a label's text in a plain-text QLabel and raises EVT_LBUTTON_DBLCLK on a left double
 * click; other events go to HandleBodyDrag. The setters run on the UI thread, store their option
 * in the core and, once a QLabel exists, reapply the whole set through ApplyOptions. CreateWidget
 * applies the stored options too, so options set before the window exists still take effect.
 */
#include "platform/controls/label.h"

#include "platform/controls/control_internal.h"
#include "platform/core/message_loop.h"
#include "platform/drawing/font.h"

#include <QLabel>
#include <QMouseEvent>

namespace {

class CLabelCore : public CCoreOf<CLabelCore> {
public:
    QWidget* CreateWidget(QWidget* parent) override {
        auto* label = new QLabel(parent);
        label->setTextFormat(Qt::PlainText);
        ApplyOptions(label);
        return label;
    }
    void WriteText(QWidget* w, const std::string& t) override {
        QString shown = QString::fromStdString(t);
        // Each CR LF pair becomes a single LF, so it shows as one line break.
        shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        static_cast<QLabel*>(w)->setText(shown);
    }
    bool FilterEvent(QWidget* w, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonDblClick &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            Raise(EVT_LBUTTON_DBLCLK);
            // Returning false leaves the double click unconsumed, so the QLabel still gets it
            // after the event is raised.
            return false;
        }
        return HandleBodyDrag(w, event);
    }
    void ApplyOptions(QLabel* label) const {
        Qt::Alignment a = Qt::AlignLeft;
        if (align == CLabel::ALIGN_CENTER)
            a = Qt::AlignHCenter;
        else if (align == CLabel::ALIGN_RIGHT)
            a = Qt::AlignRight;
        // A single-line label centres its text vertically; a multi-line one starts at the top.
        label->setAlignment(a | (singleLine ? Qt::AlignVCenter : Qt::AlignTop));
        // A label never fills its background, so "transparent" needs nothing more.
        label->setAutoFillBackground(false);
    }

    int align = CLabel::ALIGN_LEFT;
    bool singleLine = false;
    bool transparent = false;
};

CLabelCore& Core(const CWinControl& c) {
    return static_cast<CLabelCore&>(c.GetCore());
}

void Reapply(CLabelCore& core) {
    // The cast yields null when no QLabel exists yet, so the options only stay in the core until
    // CreateWidget applies them.
    if (auto* label = qobject_cast<QLabel*>(core.widget.data()))
        core.ApplyOptions(label);
}

} // namespace

CLabel::CLabel() : CWinControl(std::make_shared<CLabelCore>()) {}

void CLabel::SetAlignment(int align) {
    RunOnUiThread([&] {
        Core(*this).align = align;
        Reapply(Core(*this));
    });
}

int CLabel::GetAlignment() const {
    return Core(*this).align;
}

void CLabel::SetSingleLine(bool on) {
    RunOnUiThread([&] {
        Core(*this).singleLine = on;
        Reapply(Core(*this));
    });
}

void CLabel::SetTransparent(bool on) {
    RunOnUiThread([&] {
        Core(*this).transparent = on;
        Reapply(Core(*this));
    });
}

int CLabel::MeasureTextWidth() const {
    return MeasureText(GetText(), GetFont()).width;
}

int CLabel::MeasureTextHeight() const {
    return MeasureText(GetText(), GetFont()).height;
}
