/*
 * A button that paints a colour swatch over its push-button face and lets the user pick a colour.
 * The core keeps the colour normalised, so any value with a set top byte becomes COLOR_NONE.
 * SetColor and a confirmed pick both store the colour and repaint through Show, and only the pick
 * raises EVT_COLOR_CHANGED. Picking goes through the platform's modal hook when one is set;
 * otherwise a menu is shown, followed by the colour dialog.
 */
#include "platform/controls/color_button.h"

#include "platform/controls/common_dialogs.h"
#include "platform/controls/control_internal.h"
#include "platform/core/message_loop.h"
#include "platform/drawing/picture_internal.h"
#include "platform/hooks/platform_hooks.h"

#include <QMenu>
#include <QPainter>
#include <QPushButton>

namespace {

std::uint32_t Normalize(std::uint32_t colorref) {
    // For example, 0xFFFFFFFF (-1) and 0x01000000 both become COLOR_NONE, while 0x000000FF stays
    // as it is.
    return (colorref & 0xFF000000u) != 0 ? CColorButton::COLOR_NONE : colorref;
}

class CSwatchButton : public QPushButton {
public:
    CSwatchButton(QWidget* parent, std::uint32_t colorref)
        : QPushButton(parent), m_color(colorref) {
        setAutoDefault(false);
    }
    void SetColor(std::uint32_t colorref) {
        m_color = colorref;
        update();
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPushButton::paintEvent(event);
        QPainter painter(this);
        // The swatch sits 5 pixels inside the left and top edges and 6 inside the right and bottom
        // edges. A 20 by 20 button gives a 9 by 9 box, and a button too small for any box shows
        // only its face.
        const QRect swatch = rect().adjusted(5, 5, -6, -6);
        if (swatch.width() <= 0 || swatch.height() <= 0)
            return;
        painter.setPen(QColor(0x80, 0x80, 0x80));
        if (m_color == CColorButton::COLOR_NONE) {
            // No colour: an empty box crossed out.
            painter.fillRect(swatch, Qt::white);
            painter.drawRect(swatch);
            painter.setPen(QColor(0xC0, 0, 0));
            painter.drawLine(swatch.bottomLeft(), swatch.topRight());
            return;
        }
        painter.fillRect(swatch, ColorFromColorRef(m_color));
        painter.drawRect(swatch);
    }

private:
    std::uint32_t m_color;
};

class CColorButtonCore : public CCoreOf<CColorButtonCore> {
public:
    QWidget* CreateWidget(QWidget* parent) override {
        auto* button = new CSwatchButton(parent, color);
        std::weak_ptr<CControlCore> weak = shared_from_this();
        QObject::connect(button, &QAbstractButton::clicked, button, [weak] {
            if (auto core = weak.lock())
                static_cast<CColorButtonCore&>(*core).OnUserClick();
        });
        return button;
    }

    void Show() {
        if (auto* button = dynamic_cast<CSwatchButton*>(widget.data()))
            button->SetColor(color);
    }

    void OnUserClick() {
        // COLOR_NONE is no real colour, so in that case the dialog starts from black (0).
        std::uint32_t chosen = color == CColorButton::COLOR_NONE ? 0 : color;
        if (!PickColor(chosen))
            return;
        // The dialog's result has a zero top byte and stays as chosen; the transparent entry's
        // COLOR_NONE also passes through unchanged.
        color = Normalize(chosen);
        Show();
        Raise(EVT_COLOR_CHANGED);
    }

    // Under test the modal seam answers for the whole choice (COLOR_NONE for the transparent
    // entry); on screen a small menu offers the transparent entry before the dialog.
    bool PickColor(std::uint32_t& chosen) {
        QWidget* button = widget.data();
        if (!button)
            return false;
        if (GetPlatformHooks().modal)
            return ChooseColorDialog(Owner(), chosen);
        QMenu menu(button);
        QAction* none = menu.addAction(QStringLiteral("透明色"));
        QAction* other = menu.addAction(QStringLiteral("其他颜色…"));
        // menu.exec runs a nested event loop in which the button may be destroyed; the QPointer
        // detects that. A dismissed menu returns null, and both cases count as no choice.
        QPointer<QWidget> alive = button;
        QAction* taken = menu.exec(button->mapToGlobal(QPoint(0, button->height())));
        if (!alive || !taken)
            return false;
        if (taken == none) {
            chosen = CColorButton::COLOR_NONE;
            return true;
        }
        // Any other action, or a cancelled dialog, counts as no choice.
        return taken == other && ChooseColorDialog(Owner(), chosen);
    }

    // The dialog belongs to the button's window (none once the button object is gone).
    const CWinControl* Owner() {
        // The control pointer is read under the core's lock.
        std::lock_guard guard(lock);
        return static_cast<CWinControl*>(sender);
    }

    std::uint32_t color = 0;
};

CColorButtonCore& Core(const CWinControl& c) {
    return static_cast<CColorButtonCore&>(c.GetCore());
}

} // namespace

CColorButton::CColorButton() : CWinControl(std::make_shared<CColorButtonCore>()) {}

void CColorButton::SetColor(std::uint32_t colorref) {
    RunOnUiThread([&] {
        auto& core = Core(*this);
        core.color = Normalize(colorref);
        core.Show();
    });
}

std::uint32_t CColorButton::GetColor() const {
    return Core(*this).color;
}
