// The input is a picture file chosen by the streamer: a background, a big-screen GIF, a product
// picture or an emoticon.
#include "platform/drawing/picture.h"
#include "platform/drawing/picture_internal.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> bytes(data, data + size);
    GetPictureSize(bytes);
    const CGdiBitmap first = DecodePicture(bytes);
    const CPictureFrames frames =
        DecodePictureFrames(reinterpret_cast<const char*>(data), size, true);
    // The animation's bounds hold whatever the file claims.
    if (frames.frames.size() > static_cast<std::size_t>(LIMIT_MAX_FRAMES) ||
        frames.frames.size() != frames.delaysMs.size())
        std::abort();
    std::int64_t pixelBytes = 0;
    for (const auto& frame : frames.frames)
        pixelBytes += frame.sizeInBytes();
    if (pixelBytes > LIMIT_MAX_FRAME_BYTES)
        std::abort();
    if (first.IsEmpty() != frames.IsEmpty())
        std::abort();
    return 0;
}
