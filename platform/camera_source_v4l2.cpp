/*
 * Offers no camera: opening the first V4L2 source always yields nullptr.
 */
#include "platform/camera_source.h"

std::unique_ptr<CCameraSource> OpenFirstV4l2Source() {
    return nullptr;
}
