#include "platform/media/media_player.h"

#include "platform/controls/control_internal.h"
#include "platform/core/debug_output.h"
#include "platform/hooks/platform_hooks.h"
#include "platform/media/media_module.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

namespace {

const std::string NO_MEDIA;

// What reached the player's window.
constexpr int MOUSE_DOWN = 0;
constexpr int MOUSE_MOVE = 1;
constexpr int MOUSE_UP = 2;
constexpr int MOUSE_DBLCLK = 3;

using CBackendReady = std::function<void(std::unique_ptr<CMediaBackend>)>;

// A player takes frames no bigger than the pictures the program decodes (the same allocation
// bound): a 16000 x 16000 video would otherwise hold gigabytes for frames it shows at 450 x 800.
bool IsFrameWithinBound(int width, int height) {
    const qint64 limitBytes = static_cast<qint64>(QImageReader::allocationLimit()) << 20;
    return limitBytes <= 0 || static_cast<qint64>(width) * height * 4 <= limitBytes;
}

class CFrameMailbox;

// The module's engine behind one player. Its news comes on the engine's thread and is passed
// to the UI thread; news of media opened before the last Open is dropped there.
class CModuleMediaBackend final : public CMediaBackend, private CVideoEngineListener {
public:
    explicit CModuleMediaBackend(CMediaModule& module)
        : m_debug(IsDebugOutputOn()), m_engine(module.MakeVideoEngine(*this)) {}
    ~CModuleMediaBackend() override {
        // The engine's last call to us is over once it is gone; then the news it posted goes.
        m_engine.reset();
        m_context.reset();
    }

    void SetVideoOutput(CVideoOutput* output) override;
    // Every player of the program loops: the engine goes on from the end by itself.
    void Open(const std::string& url) override {
        const QUrl parsed(QString::fromStdString(url));
        const std::string path = parsed.isLocalFile() ? parsed.toLocalFile().toStdString() : url;
        m_ticket = m_engine->Open(path.c_str(), true);
        m_path = path;
    }
    std::uint64_t GetMediaTicket() const override { return m_ticket; }
    void Play() override { m_engine->Play(); }
    void Pause() override { m_engine->Pause(); }
    void Stop() override { m_engine->Stop(); }
    void SetShown(bool shown) override { m_engine->SetShown(shown); }
    // Every player is silent: the engine opens no sound at all.
    void SetMuted(bool) override {}
    void SetVolume(int) override {}

private:
    // Engine thread: pictures of media left behind are dropped by the mailbox, by ticket.
    bool ChooseSize(std::uint64_t ticket, int frameWidth, int frameHeight, int& width,
                    int& height) override;
    std::uint32_t* ProvidePixels(std::uint64_t, int width, int height, int& stride) override {
        return m_output != nullptr ? m_output->ProvidePixels(width, height, stride) : nullptr;
    }
    void Present(std::uint64_t ticket, const CVideoPicture& picture) override;
    void OnEvent(std::uint64_t ticket, CMediaEvent event) override {
        QMetaObject::invokeMethod(
            m_context.get(),
            [this, ticket, event] {
                if (ticket == m_ticket && onEvent)
                    onEvent(event);
            },
            Qt::QueuedConnection);
    }
    // Said only while debugging: the program shows a file that cannot play as nothing at all.
    void ExplainFailure(std::uint64_t ticket, const char* reason) override {
        if (!m_debug)
            return;
        QMetaObject::invokeMethod(
            m_context.get(),
            [this, ticket, why = std::string(reason)] {
                if (ticket == m_ticket)
                    std::fprintf(stderr, "plumvane: video %s cannot play: %s\n", m_path.c_str(),
                                 why.c_str());
            },
            Qt::QueuedConnection);
    }

    CVideoOutput* m_output = nullptr;
    CFrameMailbox* m_mailbox = nullptr; // m_output, where it is a player's
    const bool m_debug;
    std::uint64_t m_ticket = 0; // UI thread
    std::string m_path;         // UI thread: of the media of m_ticket
    std::unique_ptr<QObject> m_context = std::make_unique<QObject>();
    std::unique_ptr<CVideoEngine> m_engine;
};

// Where the module cannot be found or opened: every media fails as one that cannot play.
class CUnplayableMediaBackend final : public CMediaBackend {
public:
    void SetVideoOutput(CVideoOutput*) override {}
    void Open(const std::string& url) override {
        if (url.empty())
            return;
        QMetaObject::invokeMethod(
            &m_context,
            [this] {
                if (onEvent)
                    onEvent(CMediaEvent::FAILED);
            },
            Qt::QueuedConnection);
    }
    void Play() override {}
    void Pause() override {}
    void Stop() override {}
    void SetMuted(bool) override {}
    void SetVolume(int) override {}

private:
    QObject m_context;
};

// A player's engine, handed to `ready` on the UI thread once it exists (perhaps later: a player
// holds what it is asked meanwhile).
void MakeBackend(const CControlCore& player, CBackendReady ready) {
    if (const auto& make = GetPlatformHooks().mediaBackend; make && make(player, ready))
        return;
    // Opened off the UI thread the first time, so the room keeps answering meanwhile.
    RequestMediaModule([ready = std::move(ready)](const CMediaModuleResult& opened) {
        if (opened.module != nullptr)
            ready(std::make_unique<CModuleMediaBackend>(*opened.module));
        else
            ready(std::make_unique<CUnplayableMediaBackend>());
    });
}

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

// A picture buffer whose rows are whole 64-byte lines, as libswscale writes fastest.
QImage MakePictureImage(int width, int height) {
    const qsizetype rowBytes = ((static_cast<qsizetype>(width) + 15) & ~qsizetype(15)) * 4;
    void* pixels = std::aligned_alloc(64, static_cast<std::size_t>(rowBytes) * height);
    if (pixels == nullptr)
        return QImage();
    return QImage(
        static_cast<uchar*>(pixels), width, height, rowBytes, QImage::Format_RGB32,
        [](void* buffer) { std::free(buffer); }, pixels);
}

// The newest picture an engine made, handed from its thread to the UI thread. Only one
// hand-over is queued at a time: pictures that come faster than the UI takes them replace each
// other. Each carries the number of the media that was open when it came, so a late picture of
// earlier media is known as such.
class CFrameMailbox final : public CVideoOutput {
public:
    explicit CFrameMailbox(std::function<void()> onWaiting) : m_onWaiting(std::move(onWaiting)) {}

    bool ChooseSize(int frameWidth, int frameHeight, int& width, int& height) override {
        return ChooseSizeOf(0, frameWidth, frameHeight, width, height);
    }
    // `ticket`: the engine's number of the media the frame belongs to (0: said by no number).
    bool ChooseSizeOf(std::uint64_t ticket, int frameWidth, int frameHeight, int& width,
                      int& height) {
        std::unique_lock guard(m_lock);
        if (IsLeftBehind(ticket))
            return false; // nothing of it is shown
        if (!IsFrameWithinBound(frameWidth, frameHeight)) {
            m_refusedMedia = currentMedia.load();
            Notify(guard);
            return false;
        }
        const QSize shown = PictureRect(m_window, QSize(frameWidth, frameHeight), m_stretch).size();
        if (static_cast<qint64>(shown.width()) * shown.height() <=
            static_cast<qint64>(frameWidth) * frameHeight) {
            // Made at the size shown, even where one side grows (720 lines in an 800-high
            // window): the engine scales it smoothly once, and painting copies it as it is.
            width = std::max(shown.width(), 1);
            height = std::max(shown.height(), 1);
            return true;
        }
        // A picture smaller than the window is not made larger than the frame: the window
        // scales it up as it paints.
        width = std::clamp(shown.width(), 1, std::max(frameWidth, 1));
        height = std::clamp(shown.height(), 1, std::max(frameHeight, 1));
        return true;
    }
    // Engine thread: the picture is converted straight into the buffer that is painted.
    std::uint32_t* ProvidePixels(int width, int height, int& stride) override {
        if (m_writing.width() != width || m_writing.height() != height)
            m_writing = MakePictureImage(width, height);
        if (m_writing.isNull())
            return nullptr;
        stride = static_cast<int>(m_writing.bytesPerLine() / 4);
        return reinterpret_cast<std::uint32_t*>(m_writing.bits());
    }
    void Present(const CVideoPicture& picture) override { PresentOf(0, picture); }
    void PresentOf(std::uint64_t ticket, const CVideoPicture& picture) {
        std::unique_lock guard(m_lock);
        if (IsLeftBehind(ticket))
            return;
        if (!m_writing.isNull() &&
            picture.pixels == reinterpret_cast<const std::uint32_t*>(m_writing.constBits())) {
            std::swap(m_writing, m_picture);
        } else {
            if (m_picture.width() != picture.width || m_picture.height() != picture.height)
                m_picture = MakePictureImage(picture.width, picture.height);
            if (m_picture.isNull())
                return;
            for (int y = 0; y < picture.height; ++y)
                std::memcpy(m_picture.scanLine(y),
                            picture.pixels + static_cast<std::ptrdiff_t>(y) * picture.stride,
                            static_cast<std::size_t>(picture.width) * 4);
        }
        m_frameSize = QSize(picture.frameWidth, picture.frameHeight);
        m_media = currentMedia.load();
        m_havePicture = true;
        Notify(guard);
    }

    // UI thread: `open` tells the engine to open other media (or none) and gives the number its
    // pictures carry; from then on, pictures of earlier media are dropped or known as late.
    void BeginMedia(const std::function<std::uint64_t()>& open) {
        {
            std::lock_guard guard(m_lock);
            // The engine numbers newer media higher: what it has open now is behind from here.
            m_firstTicket = m_lastTicket + 1;
            ++currentMedia;
        }
        // Told outside the mailbox's lock: the engine's lock is never taken inside it.
        const std::uint64_t ticket = open();
        if (ticket == 0)
            return; // the engine was told nothing
        std::lock_guard guard(m_lock);
        m_lastTicket = ticket;
        m_firstTicket = ticket;
    }

    // UI thread: the window's size and fit, which the next pictures are made for.
    void SetShape(const QSize& window, bool stretch) {
        std::lock_guard guard(m_lock);
        m_window = window;
        m_stretch = stretch;
    }

    struct CTaken {
        bool refused = false;
        bool havePicture = false;
        QSize frameSize;
        std::uint64_t media = 0;
    };
    // UI thread: swaps the waiting picture with the one shown, whose buffer is used again.
    CTaken Take(QImage& shown) {
        std::lock_guard guard(m_lock);
        m_queued = false;
        CTaken taken;
        taken.refused = m_refusedMedia != 0 && m_refusedMedia == currentMedia.load();
        m_refusedMedia = 0;
        if (m_havePicture) {
            std::swap(m_picture, shown);
            taken.havePicture = true;
            taken.frameSize = m_frameSize;
            taken.media = m_media;
            m_havePicture = false;
        }
        return taken;
    }

    std::atomic<std::uint64_t> currentMedia{1};

private:
    // `ticket`: the engine's number of the media a picture belongs to (0: said by no number).
    bool IsLeftBehind(std::uint64_t ticket) const { return ticket != 0 && ticket < m_firstTicket; }

    void Notify(std::unique_lock<std::mutex>& guard) {
        if (m_queued)
            return;
        m_queued = true;
        guard.unlock();
        m_onWaiting();
    }

    std::function<void()> m_onWaiting;
    std::mutex m_lock;
    QImage m_writing; // the engine thread's own: the picture being converted
    QImage m_picture;
    QSize m_frameSize;
    std::uint64_t m_media = 0;
    // The engine's numbers: the lowest of media not left behind, and the latest it gave.
    std::uint64_t m_firstTicket = 1;
    std::uint64_t m_lastTicket = 0;
    std::uint64_t m_refusedMedia = 0;
    bool m_havePicture = false;
    bool m_queued = false;
    QSize m_window;
    bool m_stretch = false;
};

void CModuleMediaBackend::SetVideoOutput(CVideoOutput* output) {
    m_output = output;
    m_mailbox = dynamic_cast<CFrameMailbox*>(output);
}

bool CModuleMediaBackend::ChooseSize(std::uint64_t ticket, int frameWidth, int frameHeight,
                                     int& width, int& height) {
    if (m_mailbox != nullptr)
        return m_mailbox->ChooseSizeOf(ticket, frameWidth, frameHeight, width, height);
    return m_output != nullptr && m_output->ChooseSize(frameWidth, frameHeight, width, height);
}

void CModuleMediaBackend::Present(std::uint64_t ticket, const CVideoPicture& picture) {
    if (m_mailbox != nullptr)
        m_mailbox->PresentOf(ticket, picture);
    else if (m_output != nullptr)
        m_output->Present(picture);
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
        // The engine first: it stops delivering before the mailbox goes.
        backend.reset();
        mailbox.reset();
        enginePending = false;
        state = PLAYSTATE_UNDEFINED;
        resumeOnShow = false;
        pausedWhileMinimised = false;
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

    // A player hidden within its form (itself or a panel it sits on) shows nothing, so it decodes
    // nothing either; its clock goes on, so that shown again it shows what a player left in view
    // would show then. Hiding the form itself closes the media instead (above).
    void UpdateShown() {
        const bool shown = widget && widget->isVisibleTo(widget->window());
        if (!backend || shown == engineShown)
            return;
        engineShown = shown;
        backend->SetShown(shown);
    }

    bool IsWindowMinimised() const { return widget && widget->window()->isMinimized(); }

    // A minimised form shows nothing, so its players decode nothing either: they pause without
    // a word to the program, and play on where they were when the form comes back.
    void OnWindowStateChanged() {
        if (IsWindowMinimised()) {
            if (!backend || closed || failed || !wantPlay || pausedWhileMinimised)
                return;
            pausedWhileMinimised = true;
            backend->Pause();
        } else if (pausedWhileMinimised) {
            pausedWhileMinimised = false;
            if (backend && !closed && !failed && wantPlay)
                backend->Play();
        }
    }

    // Asks the engine to play, unless the form is minimised: then it plays once restored.
    void StartPlaying() {
        if (IsWindowMinimised()) {
            pausedWhileMinimised = true;
            return;
        }
        pausedWhileMinimised = false;
        backend->Play();
    }

    void MakeEngine() {
        if (backend || enginePending)
            return;
        mailbox = std::make_shared<CFrameMailbox>([core = weak_from_this()] {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [core] {
                    if (auto self = core.lock())
                        static_cast<CPlayerCore&>(*self).TakeFrame();
                },
                Qt::QueuedConnection);
        });
        UpdateShape();
        enginePending = true;
        MakeBackend(
            *this, [core = weak_from_this(), asked = mailbox](std::unique_ptr<CMediaBackend> made) {
                auto self = core.lock();
                if (!self)
                    return;
                auto& player = static_cast<CPlayerCore&>(*self);
                // Released (and perhaps asked for again) meanwhile: this one is not wanted.
                if (player.enginePending && player.mailbox == asked)
                    player.TakeEngine(std::move(made));
            });
    }

    // The engine has come: it opens and plays what the player was asked meanwhile.
    void TakeEngine(std::unique_ptr<CMediaBackend> made) {
        enginePending = false;
        backend = std::move(made);
        backend->onEvent = [this](CMediaEvent event) { OnBackendEvent(event); };
        backend->SetVideoOutput(mailbox.get());
        backend->SetMuted(mute);
        backend->SetVolume(volume);
        engineShown = true;
        UpdateShown();
        if (closed || failed || url.empty())
            return;
        BeginMedia(&url);
        if (wantPlay)
            StartPlaying();
    }

    // The engine makes its pictures for the window's size and fit.
    void UpdateShape() {
        if (mailbox && widget)
            mailbox->SetShape(widget->size(), stretch);
    }

    // Tells the engine to open other media (empty: none; null: the engine is told nothing):
    // pictures of what it had open are late from here on.
    void BeginMedia(const std::string* media) {
        const auto open = [&]() -> std::uint64_t {
            if (!backend || media == nullptr)
                return 0;
            backend->Open(*media);
            return backend->GetMediaTicket();
        };
        if (mailbox)
            mailbox->BeginMedia(open);
        else
            open();
        ClearFrame();
    }

    bool IsCurrent(std::uint64_t media) const {
        return mailbox && media == mailbox->currentMedia.load() && !closed && !failed;
    }

    void TakeFrame() {
        if (!mailbox)
            return;
        const CFrameMailbox::CTaken taken = mailbox->Take(sparePicture);
        if (taken.refused && !closed && !failed) {
            RefuseMedia();
            return;
        }
        if (!taken.havePicture || !IsCurrent(taken.media) || !widget)
            return;
        std::swap(sparePicture, shownPicture);
        shownFrameSize = taken.frameSize;
        widget->update();
    }

    // Frames over the bound: the media is dropped as one the engine cannot play, before the
    // engine decodes more of them.
    void RefuseMedia() {
        OnBackendEvent(CMediaEvent::FAILED);
        state = PLAYSTATE_UNDEFINED;
        BeginMedia(&NO_MEDIA);
    }

    void ClearFrame() {
        shownPicture = QImage();
        shownFrameSize = QSize();
        if (widget)
            widget->update();
    }

    void OpenUrl() {
        resumeOnShow = false;
        pausedWhileMinimised = false;
        if (!widget)
            return;
        failed = false;
        loaded = false;
        closed = url.empty();
        state = PLAYSTATE_UNDEFINED;
        if (closed || !IsPlayableLocation(url)) {
            // A missing file is reported as nothing: it must never look ready or playing.
            failed = !closed;
            BeginMedia(&NO_MEDIA);
            return;
        }
        wantPlay = autoStart;
        if (!backend) {
            // The engine opens the media once it comes (perhaps at once).
            MakeEngine();
            return;
        }
        BeginMedia(&url);
        if (wantPlay)
            StartPlaying();
    }

    void Close() {
        resumeOnShow = false;
        pausedWhileMinimised = false;
        closed = true;
        failed = false;
        loaded = false;
        wantPlay = false;
        state = PLAYSTATE_UNDEFINED;
        BeginMedia(&NO_MEDIA);
    }

    // Before the engine has come, only what is wanted is noted.
    void Play() {
        if (!(backend || enginePending) || closed || failed || url.empty())
            return;
        wantPlay = true;
        if (backend)
            StartPlaying();
    }
    void Pause() {
        if (!(backend || enginePending) || closed || failed)
            return;
        wantPlay = false;
        pausedWhileMinimised = false;
        if (backend)
            backend->Pause();
    }
    void Stop() {
        if (!(backend || enginePending) || closed || failed)
            return;
        wantPlay = false;
        pausedWhileMinimised = false;
        if (backend)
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
            if (!pausedWhileMinimised)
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

    // Made when media is first opened; declared so that the engine goes before the mailbox it
    // feeds.
    std::shared_ptr<CFrameMailbox> mailbox;
    std::unique_ptr<CMediaBackend> backend;
    bool enginePending = false; // asked for, not come yet
    bool engineShown = true;    // what the engine was last told of the window's visibility

    // Life of the current media: the picture shown and the shape of the frame it was made from.
    QImage shownPicture;
    QImage sparePicture; // the buffer the next picture is copied into
    QSize shownFrameSize;
    int state = PLAYSTATE_UNDEFINED;
    bool failed = false;
    bool loaded = false;
    bool closed = true;
    bool wantPlay = false;
    bool hideCheckQueued = false;
    bool resumeOnShow = false;         // closed because its window was hidden
    bool pausedWhileMinimised = false; // paused, or held back, because its window is minimised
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
        switch (event->type()) {
        case QEvent::ParentChange:
            WatchWindow();
            UpdateShown();
            break;
        // Hidden or shown itself (also in a form not on screen), or with a panel it sits on.
        case QEvent::HideToParent:
        case QEvent::ShowToParent:
        case QEvent::Hide:
        case QEvent::Show:
            UpdateShown();
            break;
        default:
            break;
        }
        return QWidget::event(event);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Minimised by the program or by the window manager alike.
        if (watched == m_window && event->type() == QEvent::WindowStateChange) {
            if (auto core = Core())
                core->OnWindowStateChanged();
        } else if (watched == m_window && !event->spontaneous()) {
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
        const QImage& picture = core->shownPicture;
        if (picture.size() == target.size())
            painter.drawImage(target.topLeft(), picture);
        else
            painter.drawImage(target, picture);
    }
    void resizeEvent(QResizeEvent* event) override {
        if (auto core = Core())
            core->UpdateShape();
        QWidget::resizeEvent(event);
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
    void UpdateShown() {
        if (auto core = Core(); core && core->widget.data() == this)
            core->UpdateShown();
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
    core.UpdateShape();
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
