#include "platform/media/camera_source.h"

#include <mutex>

namespace {

struct CCameraFactory {
    std::mutex lock;
    CCameraSourceFactory make;
};

CCameraFactory& Factory() {
    static CCameraFactory factory;
    return factory;
}

} // namespace

std::unique_ptr<CCameraSource> OpenFirstCameraSource() {
    CCameraSourceFactory make;
    {
        auto& factory = Factory();
        std::lock_guard guard(factory.lock);
        make = factory.make;
    }
    return make ? make() : OpenFirstV4l2Source();
}

void SetCameraSourceFactory(CCameraSourceFactory factory) {
    auto& f = Factory();
    std::lock_guard guard(f.lock);
    f.make = std::move(factory);
}
