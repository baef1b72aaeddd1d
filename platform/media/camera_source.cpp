/*
 * Lets the platform hook supply the camera when one is set and reports success; otherwise it falls
 * back to the first V4L2 capture node.
 */
#include "platform/media/camera_source.h"

#include "platform/hooks/platform_hooks.h"

std::unique_ptr<CCameraSource> OpenFirstCameraSource() {
    std::unique_ptr<CCameraSource> source;
    if (const auto& open = GetPlatformHooks().cameraSource; open && open(source))
        return source;
    return OpenFirstV4l2Source();
}
