#include "platform/media/media_player.h"

#include "platform/controls/control_core.h"

#include <QAudioOutput>
#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <QMediaPlayer>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>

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

// Called before the first sink or engine exists: Qt Multimedia picks its backend once.
void PrepareMultimedia() {
    // The ffmpeg backend decodes mp4, avi and mkv with the system's codecs.
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    // Where OpenGL exists, Qt turns every video frame into a picture by drawing it with OpenGL
    // and reading it back: on a machine without a graphics driver that runs in software and
    // costs several times the plain conversion. Our windows are raster widgets anyway.
    QCoreApplication::setAttribute(Qt::AA_ForceRasterWidgets);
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
        // The engine first: it stops delivering before its sink goes.
        backend.reset();
        sink.reset();
        mailbox.reset();
        ClearFrame();
        state = PLAYSTATE_UNDEFINED;
        CControlCore::OnWidgetDestroying(destroyed);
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

    void TakeFrame() {
        if (!mailbox)
            return;
        QVideoFrame frame;
        std::uint64_t media = 0;
        {
            std::lock_guard guard(mailbox->lock);
            frame = std::move(mailbox->frame);
            mailbox->frame = QVideoFrame();
            media = mailbox->media;
            mailbox->queued = false;
        }
        if (media != mailbox->currentMedia.load() || closed || failed || !frame.isValid())
            return;
        shownFrame = std::move(frame);
        shownPicture = QImage();
        if (widget)
            widget->update();
    }

    void ClearFrame() {
        shownFrame = QVideoFrame();
        shownPicture = QImage();
        if (widget)
            widget->update();
    }

    void OpenUrl() {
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
        closed = true;
        failed = false;
        loaded = false;
        wantPlay = false;
        state = PLAYSTATE_UNDEFINED;
        if (backend)
            backend->Open(std::string());
        BeginMedia();
    }

    // The frame as painted into a target of this size: converted and scaled once per frame and
    // size, not at every paint.
    const QImage& PictureFor(const QSize& size) {
        if (!shownPicture.isNull() && shownPicture.size() == size)
            return shownPicture;
        QImage picture = shownFrame.toImage();
        if (!picture.isNull() && picture.size() != size)
            picture = picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // Video has no transparency; as RGB32 the paint is a plain copy into the window.
        if (picture.format() == QImage::Format_ARGB32_Premultiplied ||
            picture.format() == QImage::Format_ARGB32)
            picture.reinterpretAsFormat(QImage::Format_RGB32);
        shownPicture = std::move(picture);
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
    std::unique_ptr<CMediaBackend> backend;

    // Life of the current media.
    QVideoFrame shownFrame;
    QImage shownPicture;
    int state = PLAYSTATE_UNDEFINED;
    bool failed = false;
    bool loaded = false;
    bool closed = true;
    bool wantPlay = false;
};

namespace {

// Paints the newest frame itself (a native video window would swallow the mouse).
class CVideoWidget : public QWidget {
public:
    CVideoWidget(QWidget* parent, std::weak_ptr<CControlCore> core)
        : QWidget(parent), m_core(std::move(core)) {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        auto core = Core();
        if (!core || !core->shownFrame.isValid() || width() <= 0 || height() <= 0) {
            painter.fillRect(rect(), Qt::black);
            return;
        }
        QRect target = rect();
        if (!core->stretch) {
            painter.fillRect(rect(), Qt::black);
            target.setSize(core->shownFrame.size().scaled(size(), Qt::KeepAspectRatio));
            target.moveCenter(rect().center());
        }
        const QImage& picture = core->PictureFor(target.size());
        if (picture.isNull())
            painter.fillRect(rect(), Qt::black);
        else
            painter.drawImage(target.topLeft(), picture);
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
    std::weak_ptr<CControlCore> m_core;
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
