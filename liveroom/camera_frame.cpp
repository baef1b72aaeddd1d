#include "liveroom/camera_frame.h"

bool ConvertCameraFrame(const std::uint8_t* data, std::size_t size, int width, int height,
                        bool turned, CRasterImage& image, std::vector<std::uint8_t>& jpeg) {
    jpeg.clear();
    if (data == nullptr || size == 0)
        return false;
    // Only compressed frames decode (MJPG frames are JPEG pictures); raw ones are dropped. The
    // frame is decoded no larger than the area needs, turned or not: shrinking the rest costs
    // little, and a frame smaller than the area stays at its size and is dropped below.
    if (!image.DecodeAtLeast(data, size, turned ? height : width, turned ? width : height))
        return false;
    if (turned && !image.RotateQuarterClockwise())
        return false;
    // Never enlarges: a frame smaller than the area in either direction is dropped.
    if (!image.Shrink(width, height))
        return false;
    return image.EncodeJpeg(jpeg, CRasterImage::QUALITY_JPEG_DEFAULT);
}
