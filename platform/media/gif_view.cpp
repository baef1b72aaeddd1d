#include "platform/media/gif_view.h"

#include "platform/controls/control_internal.h"
#include "platform/core/clock.h"
#include "platform/core/timer_queue.h"
#include "platform/drawing/gif_frame_stream_internal.h"
#include "platform/drawing/picture_internal.h"
#include "platform/media/gif_view_internal.h"
#include "platform/media/picture_aside_internal.h"
#include "platform/system/files.h"

#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <system_error>

// The animation plays on the platform clock, as the live room's does, from a stream that decodes
// its frames at the size they are drawn: a loop that fits once, a longer GIF a few frames ahead.
class CGifViewCore : public CCoreOf<CGifViewCore> {
public:
    ~CGifViewCore() override { StopTimer(); }
    QWidget* CreateWidget(QWidget* parent) override;
    void OnWidgetCreated(QWidget* made) override {
        CControlCore::OnWidgetCreated(made);
        Start();
    }
    void OnWidgetDestroying(QWidget* destroyed) override {
        StopTimer();
        stream.reset();
        CControlCore::OnWidgetDestroying(destroyed);
    }

    bool Animates() const { return picture && picture->GetFrameCount() > 1; }

    void Start() {
        StopTimer();
        stream.reset();
        position = 0;
        startMs = GetTickCountMs();
        if (widget && Animates())
            stream = std::make_unique<CGifFrameStream>(picture);
        Follow();
    }

    // Brings the frame shown to the clock and wakes when the next one is due.
    void Follow() {
        StopTimer();
        if (!widget || !Animates())
            return;
        const CPictureFrames::CPlace place = picture->FindPlace(GetTickCountMs() - startMs);
        if (place.position != position) {
            position = place.position;
            widget->update();
        }
        const std::int64_t waitMs = place.leftMs;
        std::weak_ptr<CControlCore> weak = weak_from_this();
        timer = CTimerQueue::AddTimer(waitMs, false, [weak] {
            if (auto core = std::static_pointer_cast<CGifViewCore>(weak.lock())) {
                core->timer = 0;
                core->Follow();
            }
        });
    }
    void StopTimer() {
        if (timer)
            CTimerQueue::RemoveTimer(timer);
        timer = 0;
    }

    // The frame shown now at the size it is drawn.
    QImage ShownFrame(const QSize& viewSize) const {
        if (!picture)
            return {};
        const QSize size = drawMode == CGifView::DRAW_MODE_STRETCH ? viewSize : picture->GetSize();
        if (size.isEmpty())
            return {};
        if (!stream)
            return picture->first;
        return stream->GetFrame(position, size);
    }

    // Reads and decodes the file on the decoding pool; the view shows it once ready, unless
    // something else was loaded meanwhile.
    void LoadAside(const std::string& path) {
        picture.reset();
        Start();
        if (widget)
            widget->update();
        std::weak_ptr<CControlCore> weak = weak_from_this();
        aside.Load(nullptr, path, nullptr,
                   [weak](CPictureAside::CFrames frames, CPictureAside::CStream) {
                       auto core = std::static_pointer_cast<CGifViewCore>(weak.lock());
                       if (!core)
                           return;
                       core->picture = std::move(frames);
                       core->Start();
                       if (core->widget)
                           core->widget->update();
                   });
    }

    std::uint32_t backgroundColor = 0xF0F0F0;
    CPictureAside aside; // a large file read and decoded off the UI thread
    int drawMode = CGifView::DRAW_MODE_CENTER;
    std::shared_ptr<const CPictureFrames> picture;
    std::unique_ptr<CGifFrameStream> stream; // while the window exists and the GIF animates
    std::int64_t startMs = 0;
    std::int64_t position = 0; // passes done * frame count + frame shown
    CTimerQueue::CTimerId timer = 0;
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
        const QImage frame = core->ShownFrame(size());
        if (frame.isNull())
            return;
        if (core->drawMode == CGifView::DRAW_MODE_STRETCH) {
            if (frame.size() != size())
                painter.setRenderHint(QPainter::SmoothPixmapTransform);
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
    std::error_code error;
    const std::uintmax_t fileBytes = std::filesystem::file_size(std::filesystem::path(path), error);
    if (!error && fileBytes >= LIMIT_INLINE_FILE_BYTES) {
        ViewCore(*this).LoadAside(path);
        return true;
    }
    std::vector<std::uint8_t> bytes;
    if (!ReadFileBytes(path, bytes)) {
        LoadData({});
        return false;
    }
    return LoadData(bytes);
}

bool CGifView::LoadData(const std::vector<std::uint8_t>& bytes) {
    CGifViewCore& core = ViewCore(*this);
    core.aside.Cancel(); // what a file read aside brings later is no longer wanted
    // The first frame and the timing of the others, from a walk over the file's blocks.
    core.picture = DecodeAnimation(bytes);
    core.Start();
    if (core.widget)
        core.widget->update();
    return bytes.empty() || core.picture != nullptr;
}

bool CGifView::HasPicture() const {
    return ViewCore(*this).picture != nullptr;
}
int CGifView::GetFrameCount() const {
    const auto& picture = ViewCore(*this).picture;
    return picture ? picture->GetFrameCount() : 0;
}

int StepGifViewAnimation(const CGifView& view) {
    CGifViewCore& core = ViewCore(view);
    if (!core.widget || !core.Animates())
        return -1;
    // The clock of the animation moves on to the end of the frame shown: the next one is due.
    core.startMs -= core.picture->FindPlace(GetTickCountMs() - core.startMs).leftMs;
    core.Follow();
    return static_cast<int>(core.position % core.picture->GetFrameCount());
}
