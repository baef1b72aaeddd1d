#include "platform/media/media_player.h"

#include "platform/controls/control_core.h"
#include "platform/media/decode_scale.h"

#include <QAudioOutput>
#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QMediaMetaData>
#include <QMediaPlayer>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

extern "C" {
#include <libavutil/cpu.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

namespace {

// What reached the player's window.
constexpr int MOUSE_DOWN = 0;
constexpr int MOUSE_MOVE = 1;
constexpr int MOUSE_UP = 2;
constexpr int MOUSE_DBLCLK = 3;

CMediaBackendFactory& Factory() {
    static CMediaBackendFactory factory;
    return factory;
}

// A player takes frames no bigger than the pictures the program decodes (the same allocation
// bound): a 16000 x 16000 video would otherwise hold gigabytes for frames it shows at 450 x 800.
bool IsFrameWithinBound(const QSize& size) {
    if (size.isEmpty())
        return true;
    const qint64 limitBytes = static_cast<qint64>(QImageReader::allocationLimit()) << 20;
    return limitBytes <= 0 || static_cast<qint64>(size.width()) * size.height() * 4 <= limitBytes;
}

// Frames up to full HD are converted on the UI thread as they come (a few milliseconds at
// most); bigger ones on the player's converter thread, so a 4K or 8K video never holds up the
// room for a frame.
inline constexpr qint64 LIMIT_UI_CONVERT_PIXELS = 1920LL * 1088;

bool IsLightFrame(const QSize& size) {
    return static_cast<qint64>(size.width()) * size.height() <= LIMIT_UI_CONVERT_PIXELS;
}

// Qt Multimedia reports PlayingState (and the ffmpeg backend even LoadedMedia) for media that
// cannot be opened, so "loaded" here needs no error and a track or a duration as well; until
// then nothing is reported, and after a failure nothing more.
class CQtMediaBackend : public CMediaBackend {
public:
    CQtMediaBackend() {
        m_player = new QMediaPlayer();
        m_audio = new QAudioOutput(m_player);
        m_player->setAudioOutput(m_audio);
        QObject::connect(m_player, &QMediaPlayer::mediaStatusChanged, m_player,
                         [this](QMediaPlayer::MediaStatus status) { OnStatus(status); });
        QObject::connect(m_player, &QMediaPlayer::errorOccurred, m_player,
                         [this](QMediaPlayer::Error error, const QString&) {
                             if (error != QMediaPlayer::NoError)
                                 Fail();
                         });
        QObject::connect(m_player, &QMediaPlayer::playbackStateChanged, m_player,
                         [this](QMediaPlayer::PlaybackState state) { OnPlayback(state); });
        QObject::connect(m_player, &QMediaPlayer::hasVideoChanged, m_player,
                         [this](bool) { CheckLoaded(); });
        QObject::connect(m_player, &QMediaPlayer::durationChanged, m_player,
                         [this](qint64) { CheckLoaded(); });
    }
    ~CQtMediaBackend() override {
        QObject::disconnect(m_player, nullptr, nullptr, nullptr);
        m_player->stop();
        delete m_player;
    }

    void SetVideoSink(QVideoSink* sink) override { m_player->setVideoSink(sink); }

    void Open(const std::string& url) override {
        m_loaded = false;
        m_failed = false;
        m_ended = false;
        if (url.empty()) {
            m_player->stop();
            m_player->setSource(QUrl());
            return;
        }
        const QString text = QString::fromStdString(url);
        const QUrl parsed(text);
        m_player->setSource(parsed.scheme().size() > 1 ? parsed : QUrl::fromLocalFile(text));
    }
    void Play() override {
        // Played again from its end: from the beginning, also before the engine has said so.
        if (IsAtEnd() && m_player->mediaStatus() != QMediaPlayer::EndOfMedia)
            m_player->setPosition(0);
        m_player->play();
    }
    void Pause() override { m_player->pause(); }
    void Stop() override { m_player->stop(); }
    void SetMuted(bool muted) override { m_audio->setMuted(muted); }
    void SetVolume(int volume) override {
        m_audio->setVolume(static_cast<float>(std::clamp(volume, 0, 100)) / 100.0f);
    }

private:
    void Report(CMediaEvent event) {
        if (onEvent)
            onEvent(event);
    }
    void Fail() {
        if (m_failed)
            return;
        m_failed = true;
        m_loaded = false;
        m_player->stop();
        Report(CMediaEvent::FAILED);
    }
    void CheckLoaded() {
        if (m_loaded || m_failed || m_player->error() != QMediaPlayer::NoError)
            return;
        const auto status = m_player->mediaStatus();
        if (status != QMediaPlayer::LoadedMedia && status != QMediaPlayer::BufferingMedia &&
            status != QMediaPlayer::BufferedMedia)
            return;
        if (!m_player->hasVideo() && !m_player->hasAudio() && m_player->duration() <= 0)
            return;
        // Refused before its frames are decoded, where the media says how big they are.
        if (m_player->hasVideo() && !IsFrameWithinBound(VideoResolution())) {
            Fail();
            return;
        }
        m_loaded = true;
        Report(CMediaEvent::LOADED);
        if (m_player->playbackState() == QMediaPlayer::PlayingState)
            Report(CMediaEvent::PLAYING);
    }
    // The engine stops, then says "end of media", within one of its own calls; a program that
    // plays again at once (the loop on "stopped") would restart it before it has rewound, and
    // the media would end again at once. So the end is reported on a later turn of the loop.
    void ReportEndedLater() {
        if (m_endPending)
            return;
        m_endPending = true;
        QMetaObject::invokeMethod(
            m_player,
            [this] {
                m_endPending = false;
                if (m_ended || !m_loaded || m_failed ||
                    m_player->playbackState() == QMediaPlayer::PlayingState)
                    return;
                m_ended = true;
                Report(CMediaEvent::ENDED);
            },
            Qt::QueuedConnection);
    }
    void OnStatus(QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::InvalidMedia)
            Fail();
        else if (status == QMediaPlayer::EndOfMedia)
            ReportEndedLater();
        else
            CheckLoaded();
    }
    QSize VideoResolution() const {
        QSize size = m_player->metaData().value(QMediaMetaData::Resolution).toSize();
        const auto tracks = m_player->videoTracks();
        const int active = m_player->activeVideoTrack();
        if (size.isEmpty() && active >= 0 && active < tracks.size())
            size = tracks[active].value(QMediaMetaData::Resolution).toSize();
        return size;
    }
    bool IsAtEnd() const {
        if (m_player->mediaStatus() == QMediaPlayer::EndOfMedia)
            return true;
        const qint64 duration = m_player->duration();
        return duration > 0 && m_player->position() >= duration;
    }
    void OnPlayback(QMediaPlayer::PlaybackState state) {
        if (!m_loaded || m_failed)
            return;
        if (state == QMediaPlayer::PlayingState) {
            m_ended = false;
            Report(CMediaEvent::PLAYING);
        } else if (state == QMediaPlayer::PausedState) {
            Report(CMediaEvent::PAUSED);
        } else if (IsAtEnd()) {
            ReportEndedLater();
        } else if (!m_ended) {
            Report(CMediaEvent::STOPPED);
        }
    }

    QMediaPlayer* m_player = nullptr;
    QAudioOutput* m_audio = nullptr;
    bool m_loaded = false;
    bool m_failed = false;
    bool m_ended = false;
    bool m_endPending = false;
};

inline constexpr int LIMIT_DECODER_CPUS = 3;

// Called before the first sink or engine exists: Qt Multimedia picks its backend once.
void PrepareMultimedia() {
    // The ffmpeg backend decodes mp4, avi and mkv with the system's codecs.
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    // Where OpenGL exists, Qt turns every video frame into a picture by drawing it with OpenGL
    // and reading it back: on a machine without a graphics driver that runs in software and
    // costs several times the plain conversion. Our windows are raster widgets anyway.
    QCoreApplication::setAttribute(Qt::AA_ForceRasterWidgets);
    // The engine decodes with a thread per core (plus one), and each thread of a frame-threaded
    // decoder holds frames of its own: 12 MB each for 4K. Four threads decode 4K at 30 frames a
    // second with room to spare, at a fraction of the memory.
    static const bool bounded = [] {
        av_cpu_force_count(std::min(av_cpu_count(), LIMIT_DECODER_CPUS));
        return true;
    }();
    (void)bounded;
    EnableDecodeScaling();
}

std::unique_ptr<CMediaBackend> MakeBackend() {
    if (Factory())
        return Factory()();
    return std::make_unique<CQtMediaBackend>();
}

// The newest frame the sink got, handed from the engine's render thread to the UI thread. Only
// one hand-over is queued at a time: frames that come faster than the UI takes them replace
// each other instead of being converted in turn. Each frame carries the number of the media
// that was open when it came, so a late frame of earlier media is known as such.
struct CFrameMailbox {
    std::mutex lock;
    QVideoFrame frame;
    std::uint64_t media = 0;
    bool queued = false;
    std::atomic<std::uint64_t> currentMedia{0};
};

// The frame's pixel layout as libswscale names it; NONE where only Qt can read it. Planes come
// in Qt's order (YV12 has V before U, which Convert swaps).
AVPixelFormat SwsFormatOf(QVideoFrameFormat::PixelFormat format) {
    switch (format) {
    case QVideoFrameFormat::Format_ARGB8888:
    case QVideoFrameFormat::Format_ARGB8888_Premultiplied:
        return AV_PIX_FMT_ARGB;
    case QVideoFrameFormat::Format_XRGB8888:
        return AV_PIX_FMT_0RGB;
    case QVideoFrameFormat::Format_BGRA8888:
    case QVideoFrameFormat::Format_BGRA8888_Premultiplied:
        return AV_PIX_FMT_BGRA;
    case QVideoFrameFormat::Format_BGRX8888:
        return AV_PIX_FMT_BGR0;
    case QVideoFrameFormat::Format_ABGR8888:
        return AV_PIX_FMT_ABGR;
    case QVideoFrameFormat::Format_XBGR8888:
        return AV_PIX_FMT_0BGR;
    case QVideoFrameFormat::Format_RGBA8888:
        return AV_PIX_FMT_RGBA;
    case QVideoFrameFormat::Format_RGBX8888:
        return AV_PIX_FMT_RGB0;
    case QVideoFrameFormat::Format_YUV420P:
    case QVideoFrameFormat::Format_YV12:
        return AV_PIX_FMT_YUV420P;
    case QVideoFrameFormat::Format_YUV422P:
        return AV_PIX_FMT_YUV422P;
    case QVideoFrameFormat::Format_YUV420P10:
        return AV_PIX_FMT_YUV420P10LE;
    case QVideoFrameFormat::Format_UYVY:
        return AV_PIX_FMT_UYVY422;
    case QVideoFrameFormat::Format_YUYV:
        return AV_PIX_FMT_YUYV422;
    case QVideoFrameFormat::Format_NV12:
        return AV_PIX_FMT_NV12;
    case QVideoFrameFormat::Format_NV21:
        return AV_PIX_FMT_NV21;
    case QVideoFrameFormat::Format_P010:
        return AV_PIX_FMT_P010LE;
    case QVideoFrameFormat::Format_P016:
        return AV_PIX_FMT_P016LE;
    case QVideoFrameFormat::Format_Y8:
        return AV_PIX_FMT_GRAY8;
    case QVideoFrameFormat::Format_Y16:
        return AV_PIX_FMT_GRAY16LE;
    default:
        return AV_PIX_FMT_NONE;
    }
}

bool IsYuvFormat(QVideoFrameFormat::PixelFormat format) {
    return format >= QVideoFrameFormat::Format_AYUV;
}

// Picture format written: QImage::Format_RGB32 in memory order.
constexpr AVPixelFormat SWS_FORMAT_RGB32 =
    Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? AV_PIX_FMT_BGRA : AV_PIX_FMT_ARGB;

// Turns a decoded frame into the picture painted, pixel format and size in one pass. One per
// thread that converts: it keeps the scaler for the next frame of the same shape.
class CFrameScaler {
public:
    CFrameScaler() = default;
    CFrameScaler(const CFrameScaler&) = delete;
    CFrameScaler& operator=(const CFrameScaler&) = delete;
    ~CFrameScaler() { sws_freeContext(m_context); }

    QImage Convert(const QVideoFrame& source, const QSize& size) {
        if (!source.isValid() || size.isEmpty())
            return {};
        QVideoFrame frame(source);
        const AVPixelFormat format = SwsFormatOf(frame.pixelFormat());
        if (format != AV_PIX_FMT_NONE && frame.map(QVideoFrame::ReadOnly)) {
            QImage picture = Scale(frame, format, size);
            frame.unmap();
            if (!picture.isNull())
                return picture;
        }
        // A layout the scaler does not know: Qt's own conversion at full size, then the scale.
        QImage picture = source.toImage();
        if (!picture.isNull() && picture.size() != size)
            picture = picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // Video has no transparency; as RGB32 the paint is a plain copy into the window.
        if (picture.format() == QImage::Format_ARGB32_Premultiplied ||
            picture.format() == QImage::Format_ARGB32)
            picture.reinterpretAsFormat(QImage::Format_RGB32);
        return picture;
    }

private:
    QImage Scale(const QVideoFrame& frame, AVPixelFormat format, const QSize& size) {
        const int planeCount = std::min(frame.planeCount(), 4);
        const std::uint8_t* planes[4] = {};
        int strides[4] = {};
        for (int plane = 0; plane < planeCount; ++plane) {
            planes[plane] = frame.bits(plane);
            strides[plane] = frame.bytesPerLine(plane);
            if (planes[plane] == nullptr)
                return {};
        }
        if (frame.pixelFormat() == QVideoFrameFormat::Format_YV12) {
            std::swap(planes[1], planes[2]);
            std::swap(strides[1], strides[2]);
        }
        m_context = sws_getCachedContext(m_context, frame.width(), frame.height(), format,
                                         size.width(), size.height(), SWS_FORMAT_RGB32,
                                         SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (m_context == nullptr)
            return {};
        if (IsYuvFormat(frame.pixelFormat()))
            ApplyColorSpace(frame.surfaceFormat());
        QImage picture(size, QImage::Format_RGB32);
        if (picture.isNull())
            return {};
        std::uint8_t* target[4] = {picture.bits(), nullptr, nullptr, nullptr};
        const int targetStrides[4] = {static_cast<int>(picture.bytesPerLine()), 0, 0, 0};
        if (sws_scale(m_context, planes, strides, 0, frame.height(), target, targetStrides) <= 0)
            return {};
        return picture;
    }

    // The frame's matrix and range; an unmarked frame is taken as HD video is made (BT.709
    // above 576 lines, BT.601 below) at video range.
    void ApplyColorSpace(const QVideoFrameFormat& format) {
        int space = format.frameHeight() > 576 ? SWS_CS_ITU709 : SWS_CS_ITU601;
        switch (format.colorSpace()) {
        case QVideoFrameFormat::ColorSpace_BT601:
            space = SWS_CS_ITU601;
            break;
        case QVideoFrameFormat::ColorSpace_BT709:
            space = SWS_CS_ITU709;
            break;
        case QVideoFrameFormat::ColorSpace_BT2020:
            space = SWS_CS_BT2020;
            break;
        default:
            break;
        }
        const int fullRange = format.colorRange() == QVideoFrameFormat::ColorRange_Full ? 1 : 0;
        sws_setColorspaceDetails(m_context, sws_getCoefficients(space), fullRange,
                                 sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
    }

    SwsContext* m_context = nullptr;
};

// Converts the frames too big for the UI thread, one at a time on a thread of its own. It keeps
// only the newest frame it was given and the newest picture it made: frames that come faster
// than it converts replace each other, so nothing queues up. onConverted runs on its thread
// once a picture waits and no earlier notice is still unanswered by TakePicture.
class CFrameConverter {
public:
    struct CPicture {
        QImage picture;
        QSize frameSize;
        std::uint64_t media = 0;
    };

    explicit CFrameConverter(std::function<void()> onConverted)
        : m_onConverted(std::move(onConverted)), m_thread([this] { Run(); }) {}
    CFrameConverter(const CFrameConverter&) = delete;
    CFrameConverter& operator=(const CFrameConverter&) = delete;
    ~CFrameConverter() {
        {
            std::lock_guard guard(m_lock);
            m_stop = true;
        }
        m_wake.notify_one();
        m_thread.join();
    }

    void Submit(QVideoFrame frame, std::uint64_t media, const QSize& size) {
        {
            std::lock_guard guard(m_lock);
            m_frame = std::move(frame);
            m_media = media;
            m_size = size;
        }
        m_wake.notify_one();
    }

    std::optional<CPicture> TakePicture() {
        std::lock_guard guard(m_lock);
        m_noticeQueued = false;
        return std::exchange(m_picture, std::nullopt);
    }

private:
    void Run() {
        CFrameScaler scaler;
        std::unique_lock guard(m_lock);
        for (;;) {
            m_wake.wait(guard, [this] { return m_stop || m_frame.isValid(); });
            if (m_stop)
                return;
            QVideoFrame frame = std::exchange(m_frame, QVideoFrame());
            const std::uint64_t media = m_media;
            const QSize size = m_size;
            guard.unlock();
            CPicture made{scaler.Convert(frame, size), frame.size(), media};
            // The decoder's buffer goes back to it before the picture is handed on.
            frame = QVideoFrame();
            guard.lock();
            m_picture = std::move(made);
            if (!m_noticeQueued) {
                m_noticeQueued = true;
                m_onConverted();
            }
        }
    }

    std::function<void()> m_onConverted;
    std::mutex m_lock;
    std::condition_variable m_wake;
    QVideoFrame m_frame;
    std::uint64_t m_media = 0;
    QSize m_size;
    std::optional<CPicture> m_picture;
    bool m_noticeQueued = false;
    bool m_stop = false;
    std::thread m_thread;
};

// Where a frame of frameSize is painted in a window of windowSize: all of it when stretched,
// else the largest rectangle of the frame's shape, centred.
QRect PictureRect(const QSize& windowSize, const QSize& frameSize, bool stretch) {
    QRect target(QPoint(0, 0), windowSize);
    if (!stretch && !frameSize.isEmpty()) {
        const QPoint centre = target.center();
        target.setSize(frameSize.scaled(windowSize, Qt::KeepAspectRatio));
        target.moveCenter(centre);
    }
    return target;
}

bool IsPlayableLocation(const std::string& url) {
    const QString text = QString::fromStdString(url);
    const QUrl parsed(text);
    if (parsed.scheme().size() > 1 && !parsed.isLocalFile())
        return true; // a network address: the engine decides
    const QFileInfo info(parsed.isLocalFile() ? parsed.toLocalFile() : text);
    return info.isFile() && info.isReadable();
}

int ButtonCode(Qt::MouseButton button) {
    switch (button) {
    case Qt::LeftButton:
        return 1;
    case Qt::RightButton:
        return 2;
    case Qt::MiddleButton:
        return 4;
    default:
        return 0;
    }
}

int ShiftCode(Qt::KeyboardModifiers modifiers) {
    return (modifiers & Qt::ShiftModifier ? 1 : 0) | (modifiers & Qt::ControlModifier ? 2 : 0) |
           (modifiers & Qt::AltModifier ? 4 : 0);
}

} // namespace

class CPlayerCore : public CCoreOf<CPlayerCore> {
public:
    QWidget* CreateWidget(QWidget* parent) override;
    void OnWidgetCreated(QWidget* made) override {
        CControlCore::OnWidgetCreated(made);
        if (!url.empty())
            OpenUrl();
    }
    void OnWidgetDestroying(QWidget* destroyed) override {
        ReleaseEngine();
        ClearFrame();
        CControlCore::OnWidgetDestroying(destroyed);
    }

    // The window that shows the media is going: so is the engine.
    void ReleaseEngine() {
        // The engine first: it stops delivering before its sink goes; the converter's thread
        // ends before the sink its notices are posted to.
        backend.reset();
        converter.reset();
        sink.reset();
        mailbox.reset();
        state = PLAYSTATE_UNDEFINED;
        resumeOnShow = false;
    }

    // The top-level window was hidden (not minimised): a form put away plays nothing. Looked at
    // on the next turn of the loop, since a form that changes its frame hides and shows itself
    // again within one call.
    void OnWindowHidden() {
        if (!widget || hideCheckQueued)
            return;
        hideCheckQueued = true;
        QMetaObject::invokeMethod(
            widget.data(),
            [core = weak_from_this()] {
                auto self = core.lock();
                if (!self)
                    return;
                auto& player = static_cast<CPlayerCore&>(*self);
                player.hideCheckQueued = false;
                if (!player.widget || !player.widget->window()->isHidden() || player.closed)
                    return;
                player.Close();
                player.resumeOnShow = true;
            },
            Qt::QueuedConnection);
    }
    // Shown again: the media closed with the window opens again, as with a new window.
    void OnWindowShown() {
        if (!resumeOnShow)
            return;
        resumeOnShow = false;
        if (closed && !url.empty())
            OpenUrl();
    }

    void MakeEngine() {
        if (backend)
            return;
        PrepareMultimedia();
        mailbox = std::make_shared<CFrameMailbox>();
        sink = std::make_unique<QVideoSink>();
        // Direct: the engine emits on its render thread, and the frame is only handed over
        // there; the sink is the context of the queued hand-over, so none outlives it.
        QObject::connect(
            sink.get(), &QVideoSink::videoFrameChanged, sink.get(),
            [box = mailbox, to = sink.get(), core = weak_from_this()](const QVideoFrame& frame) {
                {
                    std::lock_guard guard(box->lock);
                    box->frame = frame;
                    box->media = box->currentMedia.load();
                    if (box->queued)
                        return;
                    box->queued = true;
                }
                QMetaObject::invokeMethod(
                    to,
                    [core] {
                        if (auto self = core.lock())
                            static_cast<CPlayerCore&>(*self).TakeFrame();
                    },
                    Qt::QueuedConnection);
            },
            Qt::DirectConnection);
        backend = MakeBackend();
        backend->onEvent = [this](CMediaEvent event) { OnBackendEvent(event); };
        backend->SetVideoSink(sink.get());
        backend->SetMuted(mute);
        backend->SetVolume(volume);
    }

    // The engine has been told to open other media (or none): frames of what it had open are
    // late from here on.
    void BeginMedia() {
        if (mailbox)
            ++mailbox->currentMedia;
        ClearFrame();
    }

    bool IsCurrent(std::uint64_t media) const {
        return mailbox && media == mailbox->currentMedia.load() && !closed && !failed;
    }

    void TakeFrame() {
        if (!mailbox)
            return;
        QVideoFrame frame;
        std::uint64_t media = 0;
        {
            std::lock_guard guard(mailbox->lock);
            frame = std::exchange(mailbox->frame, QVideoFrame());
            media = mailbox->media;
            mailbox->queued = false;
        }
        if (!IsCurrent(media) || !frame.isValid() || !widget)
            return;
        if (!IsFrameWithinBound(frame.size())) {
            RefuseMedia();
            return;
        }
        const QSize size = PictureRect(widget->size(), frame.size(), stretch).size();
        if (!IsLightFrame(frame.size())) {
            if (!converter)
                converter =
                    std::make_unique<CFrameConverter>([to = sink.get(), core = weak_from_this()] {
                        QMetaObject::invokeMethod(
                            to,
                            [core] {
                                if (auto self = core.lock())
                                    static_cast<CPlayerCore&>(*self).TakePicture();
                            },
                            Qt::QueuedConnection);
                    });
            // Not kept: its buffer goes back to the decoder once converted.
            shownFrame = QVideoFrame();
            converter->Submit(std::move(frame), media, size);
            return;
        }
        shownPicture = scaler.Convert(frame, size);
        shownFrameSize = frame.size();
        // Small enough to keep, so a new window size is converted from the frame itself.
        shownFrame = std::move(frame);
        widget->update();
    }

    void TakePicture() {
        if (!converter)
            return;
        std::optional<CFrameConverter::CPicture> made = converter->TakePicture();
        if (!made || !IsCurrent(made->media))
            return;
        shownPicture = std::move(made->picture);
        shownFrameSize = made->frameSize;
        if (widget)
            widget->update();
    }

    // Frames over the bound: the media is dropped as one the engine cannot play, before the
    // engine decodes more of them.
    void RefuseMedia() {
        OnBackendEvent(CMediaEvent::FAILED);
        state = PLAYSTATE_UNDEFINED;
        if (backend)
            backend->Open(std::string());
        BeginMedia();
    }

    void ClearFrame() {
        shownFrame = QVideoFrame();
        shownPicture = QImage();
        shownFrameSize = QSize();
        if (widget)
            widget->update();
    }

    void OpenUrl() {
        resumeOnShow = false;
        if (!widget)
            return;
        failed = false;
        loaded = false;
        closed = url.empty();
        state = PLAYSTATE_UNDEFINED;
        if (closed || !IsPlayableLocation(url)) {
            // A missing file is reported as nothing: it must never look ready or playing.
            failed = !closed;
            if (backend)
                backend->Open(std::string());
            BeginMedia();
            return;
        }
        MakeEngine();
        wantPlay = autoStart;
        backend->Open(url);
        BeginMedia();
        if (wantPlay)
            backend->Play();
    }

    void Close() {
        resumeOnShow = false;
        closed = true;
        failed = false;
        loaded = false;
        wantPlay = false;
        state = PLAYSTATE_UNDEFINED;
        if (backend)
            backend->Open(std::string());
        BeginMedia();
    }

    // The picture for a window of this size: converted once per frame, and again for a new
    // size from the frame where it was small enough to keep (a big frame's picture is drawn
    // scaled until the next frame comes at the new size).
    const QImage& PictureFor(const QSize& size) {
        if (shownPicture.size() != size && shownFrame.isValid())
            shownPicture = scaler.Convert(shownFrame, size);
        return shownPicture;
    }

    void Play() {
        if (!backend || closed || failed || url.empty())
            return;
        wantPlay = true;
        backend->Play();
    }
    void Pause() {
        if (!backend || closed || failed)
            return;
        wantPlay = false;
        backend->Pause();
    }
    void Stop() {
        if (!backend || closed || failed)
            return;
        wantPlay = false;
        backend->Stop();
    }

    void OnBackendEvent(CMediaEvent event) {
        if (closed)
            return;
        // A handler may drop the last handle of the player.
        auto self = shared_from_this();
        switch (event) {
        case CMediaEvent::FAILED:
            failed = true;
            loaded = false;
            return;
        case CMediaEvent::LOADED:
            if (failed)
                return;
            loaded = true;
            Report(PLAYSTATE_TRANSITIONING);
            if (!wantPlay && loaded && !closed)
                Report(PLAYSTATE_READY);
            return;
        default:
            break;
        }
        if (failed || !loaded)
            return;
        switch (event) {
        case CMediaEvent::PLAYING:
            Report(PLAYSTATE_PLAYING);
            break;
        case CMediaEvent::PAUSED:
            Report(PLAYSTATE_PAUSED);
            break;
        case CMediaEvent::STOPPED:
            Report(PLAYSTATE_STOPPED);
            break;
        case CMediaEvent::ENDED:
            Report(PLAYSTATE_MEDIA_ENDED);
            if (!closed && loaded)
                Report(PLAYSTATE_STOPPED);
            break;
        default:
            break;
        }
    }

    void Report(int newState) {
        if (newState == state)
            return;
        state = newState;
        Raise(EVT_PLAY_STATE_CHANGED, newState);
    }

    void Mouse(int kind, int button, int shift, int x, int y) {
        if (disabled || !widget)
            return;
        switch (kind) {
        case MOUSE_DOWN:
            Raise(EVT_PLAYER_MOUSE_DOWN, button, shift, x, y);
            break;
        case MOUSE_MOVE:
            Raise(EVT_PLAYER_MOUSE_MOVE, button, shift, x, y);
            break;
        case MOUSE_UP:
            Raise(EVT_PLAYER_MOUSE_UP, button, shift, x, y);
            break;
        default:
            Raise(EVT_PLAYER_DBLCLK);
            break;
        }
    }

    // Properties (kept without a window too).
    std::string url;
    std::string uiMode = "full";
    bool contextMenu = true;
    bool stretch = false;
    bool fullScreen = false;
    bool autoStart = true;
    bool mute = false;
    int volume = 50;

    // Made when media is first opened; declared so that the engine goes before the sink it
    // feeds.
    std::shared_ptr<CFrameMailbox> mailbox;
    std::unique_ptr<QVideoSink> sink;
    std::unique_ptr<CFrameConverter> converter; // made with the first frame too big for the UI
    std::unique_ptr<CMediaBackend> backend;
    CFrameScaler scaler; // the UI thread's

    // Life of the current media: the picture shown, the size of the frame it was made from, and
    // that frame where it is small enough to keep.
    QVideoFrame shownFrame;
    QSize shownFrameSize;
    QImage shownPicture;
    int state = PLAYSTATE_UNDEFINED;
    bool failed = false;
    bool loaded = false;
    bool closed = true;
    bool wantPlay = false;
    bool hideCheckQueued = false;
    bool resumeOnShow = false; // closed because its window was hidden
};

namespace {

// Paints the newest frame itself (a native video window would swallow the mouse).
class CVideoWidget : public QWidget {
public:
    CVideoWidget(QWidget* parent, std::weak_ptr<CControlCore> core)
        : QWidget(parent), m_core(std::move(core)) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        WatchWindow();
    }
    ~CVideoWidget() override {
        // Deleted with a parent, without the platform's destroy: the engine goes all the same.
        if (auto core = Core(); core && core->widget.data() == this)
            core->ReleaseEngine();
    }

protected:
    bool event(QEvent* event) override {
        if (event->type() == QEvent::ParentChange)
            WatchWindow();
        return QWidget::event(event);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_window && !event->spontaneous()) {
            if (auto core = Core(); core && event->type() == QEvent::Hide)
                core->OnWindowHidden();
            else if (core && event->type() == QEvent::Show)
                core->OnWindowShown();
        }
        return false;
    }

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        auto core = Core();
        if (!core || core->shownPicture.isNull() || width() <= 0 || height() <= 0) {
            painter.fillRect(rect(), Qt::black);
            return;
        }
        const QRect target = PictureRect(size(), core->shownFrameSize, core->stretch);
        if (target != rect())
            painter.fillRect(rect(), Qt::black);
        const QImage& picture = core->PictureFor(target.size());
        if (picture.isNull())
            painter.fillRect(rect(), Qt::black);
        else if (picture.size() == target.size())
            painter.drawImage(target.topLeft(), picture);
        else
            painter.drawImage(target, picture);
    }
    void mousePressEvent(QMouseEvent* event) override { Forward(MOUSE_DOWN, event); }
    void mouseMoveEvent(QMouseEvent* event) override { Forward(MOUSE_MOVE, event); }
    void mouseReleaseEvent(QMouseEvent* event) override { Forward(MOUSE_UP, event); }
    void mouseDoubleClickEvent(QMouseEvent* event) override { Forward(MOUSE_DBLCLK, event); }

private:
    void Forward(int kind, QMouseEvent* event) {
        auto core = Core();
        if (!core)
            return;
        const QPoint p = event->position().toPoint();
        const int button =
            kind == MOUSE_MOVE
                ? ButtonCode(event->buttons() & Qt::LeftButton ? Qt::LeftButton : Qt::NoButton)
                : ButtonCode(event->button());
        core->Mouse(kind, button, ShiftCode(event->modifiers()), p.x(), p.y());
    }
    std::shared_ptr<CPlayerCore> Core() const {
        return std::static_pointer_cast<CPlayerCore>(m_core.lock());
    }
    // The top-level window whose hiding closes the media (a player hidden alone goes on).
    void WatchWindow() {
        QWidget* top = window();
        if (top == m_window)
            return;
        if (m_window)
            m_window->removeEventFilter(this);
        m_window = top != this ? top : nullptr;
        if (m_window)
            m_window->installEventFilter(this);
    }

    std::weak_ptr<CControlCore> m_core;
    QPointer<QWidget> m_window;
};

CPlayerCore& PlayerCore(const CWinControl& control) {
    return static_cast<CPlayerCore&>(control.GetCore());
}

} // namespace

QWidget* CPlayerCore::CreateWidget(QWidget* parent) {
    return new CVideoWidget(parent, weak_from_this());
}

CMediaPlayerControls::CMediaPlayerControls(const CMediaPlayer& player)
    : m_core(player.GetCorePtr()) {}

void CMediaPlayerControls::Play() {
    static_cast<CPlayerCore&>(*m_core).Play();
}
void CMediaPlayerControls::Pause() {
    static_cast<CPlayerCore&>(*m_core).Pause();
}
void CMediaPlayerControls::Stop() {
    static_cast<CPlayerCore&>(*m_core).Stop();
}

CMediaPlayer::CMediaPlayer() : CWinControl(std::make_shared<CPlayerCore>()) {}

void CMediaPlayer::SetUrl(const std::string& url) {
    CPlayerCore& core = PlayerCore(*this);
    core.url = url;
    core.OpenUrl();
}

std::string CMediaPlayer::GetUrl() const {
    return PlayerCore(*this).url;
}
void CMediaPlayer::SetUiMode(const std::string& mode) {
    PlayerCore(*this).uiMode = mode;
}
std::string CMediaPlayer::GetUiMode() const {
    return PlayerCore(*this).uiMode;
}
void CMediaPlayer::SetEnableContextMenu(bool on) {
    PlayerCore(*this).contextMenu = on;
}

void CMediaPlayer::SetStretchToFit(bool on) {
    CPlayerCore& core = PlayerCore(*this);
    core.stretch = on;
    if (core.widget)
        core.widget->update();
}

bool CMediaPlayer::IsStretchToFit() const {
    return PlayerCore(*this).stretch;
}
// The player never leaves its window for the whole screen; the flag is only kept.
void CMediaPlayer::SetFullScreen(bool on) {
    PlayerCore(*this).fullScreen = on;
}
bool CMediaPlayer::IsFullScreen() const {
    return PlayerCore(*this).fullScreen;
}
void CMediaPlayer::SetAutoStart(bool on) {
    PlayerCore(*this).autoStart = on;
}
bool CMediaPlayer::IsAutoStart() const {
    return PlayerCore(*this).autoStart;
}

void CMediaPlayer::SetMute(bool on) {
    CPlayerCore& core = PlayerCore(*this);
    core.mute = on;
    if (core.backend)
        core.backend->SetMuted(on);
}

bool CMediaPlayer::IsMute() const {
    return PlayerCore(*this).mute;
}

void CMediaPlayer::SetVolume(int volume) {
    CPlayerCore& core = PlayerCore(*this);
    core.volume = std::clamp(volume, 0, 100);
    if (core.backend)
        core.backend->SetVolume(core.volume);
}

int CMediaPlayer::GetVolume() const {
    return PlayerCore(*this).volume;
}
void CMediaPlayer::Close() {
    PlayerCore(*this).Close();
}
CMediaPlayerControls CMediaPlayer::GetControls() const {
    return CMediaPlayerControls(*this);
}
int CMediaPlayer::GetPlayState() const {
    return PlayerCore(*this).state;
}

void SetMediaBackendFactory(CMediaBackendFactory factory) {
    Factory() = std::move(factory);
}

CMediaBackend* GetMediaBackend(const CMediaPlayer& player) {
    return PlayerCore(player).backend.get();
}
