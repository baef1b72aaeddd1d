#include "platform/media/gif_view.h"

#include "platform/controls/control_internal.h"
#include "platform/drawing/picture_internal.h"
#include "platform/system/files.h"

#include <QBuffer>
#include <QMovie>
#include <QPainter>
#include <QPointer>
#include <QWidget>

class CGifViewCore : public CCoreOf<CGifViewCore> {
public:
    QWidget* CreateWidget(QWidget* parent) override;
    void OnWidgetCreated(QWidget* made) override {
        CControlCore::OnWidgetCreated(made);
        StartMovie();
    }
    void OnWidgetDestroying(QWidget* destroyed) override {
        StopMovie();
        CControlCore::OnWidgetDestroying(destroyed);
    }

    void StartMovie() {
        StopMovie();
        if (!widget || bytes.isEmpty())
            return;
        buffer = new QBuffer(widget);
        buffer->setData(bytes);
        buffer->open(QIODevice::ReadOnly);
        movie = new QMovie(buffer, QByteArray(), widget);
        movie->setCacheMode(QMovie::CacheNone);
        QObject::connect(movie, &QMovie::frameChanged, widget,
                         [w = widget.data()] { w->update(); });
        // The movie stops after the passes the file asks for (one pass without a loop block),
        // while the live room loops every GIF without end: the view shows it as the room will.
        // A single frame needs no restarts.
        if (frameCount > 1)
            QObject::connect(movie, &QMovie::finished, movie, &QMovie::start);
        movie->start();
        widget->update();
    }
    void StopMovie() {
        delete movie.data();
        movie = nullptr;
        delete buffer.data();
        buffer = nullptr;
        if (widget)
            widget->update();
    }

    std::uint32_t backgroundColor = 0xF0F0F0;
    int drawMode = CGifView::DRAW_MODE_CENTER;
    QByteArray bytes;
    int frameCount = 0;
    QPointer<QBuffer> buffer; // children of the widget: gone with it
    QPointer<QMovie> movie;
};

namespace {

class CGifWidget : public QWidget {
public:
    CGifWidget(QWidget* parent, std::weak_ptr<CControlCore> core)
        : QWidget(parent), m_core(std::move(core)) {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        auto core = std::static_pointer_cast<CGifViewCore>(m_core.lock());
        if (!core)
            return;
        painter.fillRect(rect(), ColorFromColorRef(core->backgroundColor));
        if (!core->movie)
            return;
        const QImage frame = core->movie->currentImage();
        if (frame.isNull())
            return;
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        if (core->drawMode == CGifView::DRAW_MODE_STRETCH) {
            painter.drawImage(rect(), frame);
        } else {
            QRect target(QPoint(0, 0), frame.size());
            target.moveCenter(rect().center());
            painter.drawImage(target, frame);
        }
    }

private:
    std::weak_ptr<CControlCore> m_core;
};

CGifViewCore& ViewCore(const CWinControl& control) {
    return static_cast<CGifViewCore&>(control.GetCore());
}

} // namespace

QWidget* CGifViewCore::CreateWidget(QWidget* parent) {
    return new CGifWidget(parent, weak_from_this());
}

CGifView::CGifView() : CWinControl(std::make_shared<CGifViewCore>()) {}

void CGifView::SetBackgroundColor(std::uint32_t colorref) {
    CGifViewCore& core = ViewCore(*this);
    core.backgroundColor = colorref;
    if (core.widget)
        core.widget->update();
}

void CGifView::SetDrawMode(int mode) {
    CGifViewCore& core = ViewCore(*this);
    core.drawMode = mode;
    if (core.widget)
        core.widget->update();
}

bool CGifView::LoadFile(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    if (!ReadFileBytes(path, bytes)) {
        LoadData({});
        return false;
    }
    return LoadData(bytes);
}

bool CGifView::LoadData(const std::vector<std::uint8_t>& bytes) {
    CGifViewCore& core = ViewCore(*this);
    core.frameCount = 0;
    core.bytes.clear();
    if (!bytes.empty()) {
        // The first frame and the frame count, from a walk over the file's blocks: the movie
        // decodes one frame at a time as it plays, so a GIF of any length costs one frame.
        const CPictureFrames frames =
            DecodePictureFrames(reinterpret_cast<const char*>(bytes.data()), bytes.size(), true);
        if (!frames.IsEmpty()) {
            core.bytes = QByteArray(reinterpret_cast<const char*>(bytes.data()),
                                    static_cast<qsizetype>(bytes.size()));
            core.frameCount = frames.GetFrameCount();
        }
    }
    core.StartMovie();
    return bytes.empty() || !core.bytes.isEmpty();
}

bool CGifView::HasPicture() const {
    return !ViewCore(*this).bytes.isEmpty();
}
int CGifView::GetFrameCount() const {
    return ViewCore(*this).frameCount;
}
