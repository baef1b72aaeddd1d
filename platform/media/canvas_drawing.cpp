// Drawing the canvas: the background under the sprites, each paint of the window, the hit test
// and the window's mouse input.

#include "platform/core/clock.h"
#include "platform/drawing/image_draw_internal.h"
#include "platform/media/canvas_core_internal.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QWheelEvent>
#include <QWidget>

void CCanvasCore::RenderBase(const QSize& size) {
    if (baseValid && (background.isNull() || base.size() == size))
        return;
    // A plain colour is filled under each paint rather than kept as a canvas-sized picture.
    if (background.isNull()) {
        base = QImage();
        baseValid = true;
        return;
    }
    // A picture at the canvas size with no see-through pixel is the base itself, shared
    // rather than copied into a second canvas-sized image.
    if (background.size() == size && MarkOpaqueInPlace(background)) {
        base = background;
        baseValid = true;
        return;
    }
    // Opaque, so that it is copied under every paint with no blending.
    base = QImage(size, QImage::Format_RGB32);
    base.fill(ColorFromColorRef(backgroundColor));
    if (!background.isNull()) {
        QPainter painter(&base);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        DrawImageOnCallingThread(painter, QRect(QPoint(0, 0), size), background);
    }
    baseValid = true;
}

void CCanvasCore::Compose(QPainter& painter, const QSize& size, const QRegion& region) {
    RenderBase(size);
    for (const QRect& rect : region) {
        painter.setClipRect(rect);
        // What lies under a sprite that covers the whole rectangle with opaque pixels (an
        // opaque GIF's frame as the big screen) is not drawn to be hidden again.
        std::size_t from = 0;
        bool covered = false;
        for (std::size_t i = sprites.size(); i-- > 0 && !covered;) {
            CSprite& sprite = *sprites[i];
            // Only an opaque animation's frame is drawn without alpha.
            if (!sprite.Streams() || !sprite.frames->opaque || !sprite.DrawnRect().contains(rect))
                continue;
            const CFrameLook look = sprite.CurrentLook();
            if (!look.IsNull() && look.image.size() == look.size &&
                look.image.format() == QImage::Format_RGB32) {
                from = i;
                covered = true;
            }
        }
        if (!covered && base.isNull())
            painter.fillRect(rect, ColorFromColorRef(backgroundColor));
        else if (!covered)
            painter.drawImage(rect.topLeft(), base, rect);
        for (std::size_t i = from; i < sprites.size(); ++i)
            if (rect.intersects(sprites[i]->DrawnRect()))
                DrawSprite(painter, *sprites[i]);
    }
}

void CCanvasCore::DrawSprite(QPainter& painter, CSprite& sprite) {
    const CFrameLook look = sprite.CurrentLook();
    if (look.IsNull())
        return;
    if (look.image.size() == look.size) {
        painter.drawImage(sprite.x, sprite.y, look.image);
    } else {
        // Smoothing only here: the hint slows every plain blit down many times over.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.drawImage(QRect(QPoint(sprite.x, sprite.y), look.size), look.image);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    }
}

int CCanvasCore::HitTest(int px, int py) {
    CatchUp();
    for (auto it = sprites.rbegin(); it != sprites.rend(); ++it) {
        CSprite& sprite = **it;
        const CFrameLook look = sprite.CurrentLook();
        if (look.IsNull())
            continue;
        const int lx = px - sprite.x;
        const int ly = py - sprite.y;
        if (lx < 0 || ly < 0 || lx >= look.size.width() || ly >= look.size.height())
            continue;
        // A frame drawn scaled by the painter: the pixel it shows here.
        const int sx = static_cast<int>(static_cast<std::int64_t>(lx) * look.image.width() /
                                        look.size.width());
        const int sy = static_cast<int>(static_cast<std::int64_t>(ly) * look.image.height() /
                                        look.size.height());
        if (qAlpha(look.image.pixel(sx, sy)) > 0)
            return sprite.id;
    }
    return 0;
}

namespace {

class CCanvasWidget : public QWidget {
public:
    CCanvasWidget(QWidget* parent, std::weak_ptr<CControlCore> core)
        : QWidget(parent), m_core(std::move(core)) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setMouseTracking(true);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        auto core = Core();
        if (!core)
            return;
        // One reading for the picture and the next wake: read again after drawing, the clock
        // may have passed a frame change while the paint ran, which would then be neither drawn
        // nor woken for until the change after it.
        const std::int64_t now = GetTickCountMs();
        // What changed since the paint was asked for and lies outside it gets a paint of its
        // own; what lies inside is drawn now.
        core->StartShownAnimations(now);
        const QRegion changed = core->Advance(now);
        const QRegion missed = changed - event->region();
        if (!missed.isEmpty())
            update(missed);
        QPainter painter(this);
        core->Compose(painter, size(), event->region());
        core->ScheduleWake();
    }
    void mousePressEvent(QMouseEvent* event) override {
        auto core = Core();
        if (!core)
            return;
        const QPoint p = event->position().toPoint();
        if (event->button() == Qt::LeftButton)
            core->LeftDown(p.x(), p.y());
        else if (event->button() == Qt::RightButton)
            core->RightDown(p.x(), p.y());
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        auto core = Core();
        if (!core)
            return;
        if (event->button() == Qt::LeftButton)
            core->LeftUp();
        else if (event->button() == Qt::RightButton)
            core->RightUp();
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (auto core = Core()) {
            const QPoint p = event->position().toPoint();
            core->MouseMove(p.x(), p.y());
        }
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        auto core = Core();
        if (!core)
            return;
        const QPoint p = event->position().toPoint();
        if (event->button() == Qt::LeftButton)
            core->DoubleClick(p.x(), p.y());
        else if (event->button() == Qt::RightButton)
            core->RightDown(p.x(), p.y());
    }
    void wheelEvent(QWheelEvent* event) override {
        if (auto core = Core())
            core->Wheel(event->angleDelta().y());
        event->accept();
    }

private:
    std::shared_ptr<CCanvasCore> Core() const {
        return std::static_pointer_cast<CCanvasCore>(m_core.lock());
    }
    std::weak_ptr<CControlCore> m_core;
};

} // namespace

QWidget* CCanvasCore::CreateWidget(QWidget* parent) {
    auto* made = new CCanvasWidget(parent, weak_from_this());
    StopWake();
    sprites.clear();
    pressedId = 0;
    pressedRemoved = false;
    pressPoint = {};
    baseValid = false;
    return made;
}

void CCanvasCore::OnWidgetDestroying(QWidget* destroyed) {
    sprites.clear();
    background = QImage();
    base = QImage();
    baseValid = false;
    pressedId = 0;
    StopWake();
    CControlCore::OnWidgetDestroying(destroyed);
}
