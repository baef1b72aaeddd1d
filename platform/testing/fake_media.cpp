#include "platform/testing/fake_media.h"

#include "platform/controls/control_internal.h"
#include "platform/media/gif_view_internal.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

namespace ptest {

namespace {

struct CFakeRegistry {
    std::mutex lock;
    std::vector<CFakeMediaBackend*> made;
};

CFakeRegistry& Fakes() {
    static CFakeRegistry registry;
    return registry;
}

class CRegisteredFake : public CFakeMediaBackend {
public:
    CRegisteredFake() {
        std::lock_guard guard(Fakes().lock);
        Fakes().made.push_back(this);
    }
    ~CRegisteredFake() override {
        std::lock_guard guard(Fakes().lock);
        std::erase(Fakes().made, this);
    }
};

} // namespace

void CFakeMediaBackend::DeliverFrame(std::uint32_t rgb, int width, int height) {
    int pictureWidth = 0, pictureHeight = 0;
    if (!output || !output->ChooseSize(width, height, pictureWidth, pictureHeight))
        return;
    const std::vector<std::uint32_t> pixels(static_cast<std::size_t>(pictureWidth) * pictureHeight,
                                            0xFF000000u | rgb);
    CVideoPicture picture;
    picture.pixels = pixels.data();
    picture.width = pictureWidth;
    picture.height = pictureHeight;
    picture.stride = pictureWidth;
    picture.frameWidth = width;
    picture.frameHeight = height;
    output->Present(picture);
}

void UseFakeMediaBackend() {
    SetMediaBackendFactory([] { return std::make_unique<CRegisteredFake>(); });
}

CFakeMediaBackend* FindFakeMediaBackend(const CMediaPlayer& player) {
    CMediaBackend* backend = GetMediaBackend(player);
    std::lock_guard guard(Fakes().lock);
    for (CFakeMediaBackend* fake : Fakes().made)
        if (fake == backend)
            return fake;
    return nullptr;
}

void PlayerMouse(const CMediaPlayer& player, int kind, int button, int x, int y) {
    QWidget* w = player.GetCore().widget.data();
    if (!w)
        return;
    const Qt::MouseButton pressed = button == 1   ? Qt::LeftButton
                                    : button == 2 ? Qt::RightButton
                                    : button == 4 ? Qt::MiddleButton
                                                  : Qt::NoButton;
    QEvent::Type type = QEvent::MouseButtonPress;
    Qt::MouseButton changed = pressed;
    Qt::MouseButtons held = pressed;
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
