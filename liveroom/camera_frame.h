#pragma once

#include "platform/drawing/raster_image.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The capture thread's work on one frame as the camera sends it: decoded as a picture file,
// turned a quarter turn clockwise when `turned`, shrunk to exactly width x height (aspect not
// kept) and encoded as JPEG into `jpeg`. False drops the frame: the bytes are no picture (a raw
// YUY2 frame), or the frame, after the turn, is smaller than the target in either direction.
// `image` is the thread's own working picture, kept between frames.
bool ConvertCameraFrame(const std::uint8_t* data, std::size_t size, int width, int height,
                        bool turned, CRasterImage& image, std::vector<std::uint8_t>& jpeg);
