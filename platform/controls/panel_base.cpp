/*
 * Implements the panel control. CPanelBase's setters write colour, picture, stretch and border
 * into a shared CPanelCore inside RunOnUiThread, then ask its widget, where one exists, to
 * repaint. The widget that CreateWidget makes paints by calling back into the core, so each paint
 * reads the current fields.
 */
#include "platform/controls/panel_base.h"

#include "platform/controls/panel_base_internal.h"
#include "platform/core/message_loop.h"
#include "platform/drawing/picture_internal.h"
#include "platform/drawing/resources.h"
#include "platform/system/files.h"

#include <QMouseEvent>
#include <QPainter>

CPanelWidget::CPanelWidget(QWidget* parent, std::weak_ptr<CPanelCore> core)
    : QWidget(parent), m_core(std::move(core)) {}

void CPanelWidget::paintEvent(QPaintEvent*) {
    // Held weakly, the core is not kept alive by its widget; once the core is gone, the widget
    // paints nothing of its own.
    if (auto core = m_core.lock())
        core->PaintBackground(this);
}

QWidget* CPanelCore::CreateWidget(QWidget* parent) {
    return new CPanelWidget(parent, std::static_pointer_cast<CPanelCore>(shared_from_this()));
}

bool CPanelCore::FilterEvent(QWidget*, QEvent* event) {
    // Returns false for every event; only a left double click is reported.
    if (event->type() == QEvent::MouseButtonDblClick &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        Raise(EVT_LBUTTON_DBLCLK);
    return false;
}

void CPanelCore::PaintBackground(QWidget* w) {
    // Drawn in the order colour, picture, border, so the border stays visible over a stretched
    // picture.
    QPainter painter(w);
    if (backgroundColor != CPanelBase::COLOR_NONE)
        painter.fillRect(w->rect(), ColorFromColorRef(backgroundColor));
    if (!picture.isNull()) {
        if (stretch)
            painter.drawImage(w->rect(), picture);
        else
            painter.drawImage(QPoint(0, 0), picture);
    }
    if (border) {
        // Black, as a window frame line: a grey line vanished against the grey of an empty
        // preview, so a layout of empty slots read as one block.
        painter.setPen(QColor(0, 0, 0));
        // QPainter's one-pixel outline reaches one pixel past the width and height. On a 100×50
        // widget the shrunk rectangle puts the lines at x 0 and 99, y 0 and 49.
        painter.drawRect(w->rect().adjusted(0, 0, -1, -1));
    }
}

void CPanelCore::SetPicture(QImage image) {
    picture = std::move(image);
    if (QWidget* w = widget.data())
        w->update();
}

namespace {

// Every CPanelBase core must be a CPanelCore; a derived class passing its own core through the
// protected constructor must keep this true.
CPanelCore& PanelCore(const CWinControl& control) {
    return static_cast<CPanelCore&>(control.GetCore());
}

void UpdatePanel(CPanelCore& core) {
    if (QWidget* w = core.widget.data())
        w->update();
}

} // namespace

CPanelBase::CPanelBase() : CWinControl(std::make_shared<CPanelCore>()) {}

CPanelBase::CPanelBase(std::shared_ptr<CControlCore> core) : CWinControl(std::move(core)) {}

void CPanelBase::SetBackgroundColor(std::uint32_t colorref) {
    RunOnUiThread([&] {
        PanelCore(*this).backgroundColor = colorref;
        UpdatePanel(PanelCore(*this));
    });
}

std::uint32_t CPanelBase::GetBackgroundColor() const {
    return PanelCore(*this).backgroundColor;
}

bool CPanelBase::SetBackgroundFile(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    // A failed read becomes empty bytes, so it removes the picture just as the empty path does.
    if (path.empty() || !ReadFileBytes(path, bytes))
        bytes.clear();
    return SetBackgroundData(bytes);
}

bool CPanelBase::SetBackgroundData(const std::vector<std::uint8_t>& bytes) {
    QImage image;
    if (!bytes.empty())
        image = DecodePictureImage(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // Read before the image is moved into the core.
    const bool taken = !image.isNull();
    RunOnUiThread([&] { PanelCore(*this).SetPicture(std::move(image)); });
    return taken;
}

bool CPanelBase::SetBackgroundResource(int resourceId) {
    return SetBackgroundData(LoadResourceBytes(resourceId));
}

void CPanelBase::ClearBackground() {
    RunOnUiThread([&] { PanelCore(*this).SetPicture(QImage()); });
}

bool CPanelBase::HasBackgroundPicture() const {
    return !PanelCore(*this).picture.isNull();
}

void CPanelBase::SetBackgroundStretch(bool stretch) {
    RunOnUiThread([&] {
        PanelCore(*this).stretch = stretch;
        UpdatePanel(PanelCore(*this));
    });
}

bool CPanelBase::IsBackgroundStretch() const {
    return PanelCore(*this).stretch;
}

void CPanelBase::SetBorder(bool thinLine) {
    RunOnUiThread([&] {
        PanelCore(*this).border = thinLine;
        UpdatePanel(PanelCore(*this));
    });
}
