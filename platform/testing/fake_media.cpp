/*
 * Gives tests a fake media backend through the platform's media hook: each fake registers itself
 * with the core of the player it was made for, so FindFakeMediaBackend can find it, and removes
 * itself when destroyed. Hold mode parks the players' ready callbacks until they are released.
 * DeliverFrame and PlayerMouse feed a player frames and mouse events in the way the engine and the
 * user would.
 */
#include "platform/testing/fake_media.h"

#include "platform/controls/control_internal.h"
#include "platform/hooks/platform_hooks.h"
#include "platform/media/gif_view_internal.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace ptest {

namespace {

using CBackendReady = std::function<void(std::unique_ptr<CMediaBackend>)>;

struct CFakeRegistry {
    std::mutex lock;
    // With the core of the player each was made for.
    std::vector<std::pair<CFakeMediaBackend*, const CControlCore*>> made;
    // UI thread only.
    bool hold = false;
    std::vector<std::pair<const CControlCore*, CBackendReady>> waiting;
};

CFakeRegistry& Fakes() {
    static CFakeRegistry registry;
    return registry;
}

class CRegisteredFake : public CFakeMediaBackend {
public:
    explicit CRegisteredFake(const CControlCore& player) {
        std::lock_guard guard(Fakes().lock);
        Fakes().made.emplace_back(this, &player);
    }
    ~CRegisteredFake() override {
        std::lock_guard guard(Fakes().lock);
        // Dropped on destruction, so FindFakeMediaBackend never returns a destroyed fake.
        std::erase_if(Fakes().made, [this](const auto& entry) { return entry.first == this; });
    }
};

} // namespace

void CFakeMediaBackend::DeliverFrame(std::uint32_t rgb, int width, int height) {
    int pictureWidth = 0, pictureHeight = 0;
    if (!output || !output->ChooseSize(width, height, pictureWidth, pictureHeight))
        return;
    // Opaque colour: rgb 0x00FF00 fills every pixel with 0xFF00FF00, at the size ChooseSize chose
    // rather than the size asked.
    const std::vector<std::uint32_t> pixels(static_cast<std::size_t>(pictureWidth) * pictureHeight,
                                            0xFF000000u | rgb);
    CVideoPicture picture;
    // Points into the local vector, so it is valid only until DeliverFrame returns.
    picture.pixels = pixels.data();
    picture.width = pictureWidth;
    picture.height = pictureHeight;
    picture.stride = pictureWidth;
    // The size asked is kept as the frame's size beside the converted picture size.
    picture.frameWidth = width;
    picture.frameHeight = height;
    output->Present(picture);
}

void UseFakeMediaBackend() {
    GetPlatformHooks().mediaBackend = [](const CControlCore& player, CBackendReady& ready) {
        // While held, ready is moved into the queue uncalled; either way the hook answers true.
        if (Fakes().hold)
            Fakes().waiting.emplace_back(&player, std::move(ready));
        else
            ready(std::make_unique<CRegisteredFake>(player));
        return true;
    };
}

void UseModuleMediaBackend() {
    GetPlatformHooks().mediaBackend = nullptr;
    Fakes().hold = false;
    // Held callbacks are dropped without being called.
    Fakes().waiting.clear();
}

void HoldMediaBackends(bool hold) {
    Fakes().hold = hold;
}

void ReleaseHeldMediaBackends() {
    Fakes().hold = false;
    // Emptied before calling, and hold is already off, so a player that asks again during a
    // callback is served at once rather than joining the list being walked.
    auto waiting = std::exchange(Fakes().waiting, {});
    for (auto& [player, ready] : waiting)
        ready(std::make_unique<CRegisteredFake>(*player));
}

CFakeMediaBackend* FindFakeMediaBackend(const CMediaPlayer& player) {
    std::lock_guard guard(Fakes().lock);
    // The newest: a player that asked again has dropped the one before.
    for (auto made = Fakes().made.rbegin(); made != Fakes().made.rend(); ++made)
        if (made->second == &player.GetCore())
            return made->first;
    return nullptr;
}

void PlayerMouse(const CMediaPlayer& player, int kind, int button, int x, int y) {
    QWidget* w = player.GetCore().widget.data();
    if (!w)
        return;
    // Any other button number gives no button.
    const Qt::MouseButton pressed = button == 1   ? Qt::LeftButton
                                    : button == 2 ? Qt::RightButton
                                    : button == 4 ? Qt::MiddleButton
                                                  : Qt::NoButton;
    QEvent::Type type = QEvent::MouseButtonPress;
    Qt::MouseButton changed = pressed;
    Qt::MouseButtons held = pressed;
    // Down, and any unknown kind, is a press; a move keeps the button held, so it drags; up
    // releases it. For example, kind UP with button 1 sends a release of the left button with none
    // held.
    switch (kind) {
    case PLAYER_MOUSE_MOVE:
        type = QEvent::MouseMove;
        changed = Qt::NoButton;
        break;
    case PLAYER_MOUSE_UP:
        type = QEvent::MouseButtonRelease;
        held = Qt::NoButton;
        break;
    case PLAYER_MOUSE_DBLCLK:
        type = QEvent::MouseButtonDblClick;
        break;
    default:
        break;
    }
    const QPointF at(x, y);
    QMouseEvent event(type, at, w->mapToGlobal(at), changed, held, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &event);
}

int StepGifView(const CGifView& view) {
    return StepGifViewAnimation(view);
}

} // namespace ptest
