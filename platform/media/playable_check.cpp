#include "platform/media/playable_check.h"

#include "platform/core/message_loop.h"
#include "platform/hooks/platform_hooks.h"
#include "platform/media/media_module.h"

#include <QImageReader>

#include <thread>
#include <utility>

namespace {

void TellCheck(bool started) {
    if (const auto& told = GetPlatformHooks().playableCheck)
        told(started);
}

// The same bound the player holds its frames to (the pictures' allocation limit).
bool IsFrameWithinBound(int width, int height) {
    const qint64 limitBytes = static_cast<qint64>(QImageReader::allocationLimit()) << 20;
    return limitBytes <= 0 || static_cast<qint64>(width) * height * 4 <= limitBytes;
}

void Answer(const std::function<void(const CMediaCheck&)>& answered, const CMediaCheck& check) {
    answered(check);
    TellCheck(false);
}

void Check(const std::string& path, bool video, std::function<void(const CMediaCheck&)> answered) {
    TellCheck(true);
    RequestMediaModule(
        [path, video, answered = std::move(answered)](const CMediaModuleResult& opened) mutable {
            if (opened.module == nullptr) {
                CMediaCheck missing;
                missing.fault = CMediaFault::NO_MODULE;
                missing.detail = opened.error;
                Answer(answered, missing);
                return;
            }
            // Opening a large file and decoding its first picture may take a while: never on the
            // UI thread.
            std::thread([module = opened.module, path, video, answered = std::move(answered)] {
                CMediaCheck check = video ? module->CheckVideo(path) : module->CheckSound(path);
                if (video && check.fault == CMediaFault::NONE &&
                    !IsFrameWithinBound(check.frameWidth, check.frameHeight))
                    check.fault = CMediaFault::TOO_LARGE;
                PostToUiThread([answered, check = std::move(check)] { Answer(answered, check); });
            }).detach();
        });
}

} // namespace

void CheckVideoPlayable(const std::string& path, std::function<void(const CMediaCheck&)> answered) {
    Check(path, true, std::move(answered));
}

void CheckSoundPlayable(const std::string& path, std::function<void(const CMediaCheck&)> answered) {
    Check(path, false, std::move(answered));
}
