// The input is a picture file chosen by the streamer: a background, a big-screen GIF, a product
// picture or an emoticon. An animation is played through the stream the room uses: the first
// pass and the start of the second, asked for in order and out of it, at the file's size and
// shrunk.
#include "platform/drawing/gif_frame_stream_internal.h"
#include "platform/drawing/picture.h"
#include "platform/drawing/picture_internal.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// Frames played per input: enough for every decoder state, few enough for the fuzzer's pace.
constexpr int LIMIT_PLAYED_FRAMES = 64;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> bytes(data, data + size);
    GetPictureSize(bytes);
    const CGdiBitmap first = DecodePicture(bytes);
    auto frames = std::make_shared<const CPictureFrames>(
        DecodePictureFrames(reinterpret_cast<const char*>(data), size, true));
    if (first.IsEmpty() != frames->IsEmpty())
        std::abort();
    if (frames->IsEmpty())
        return 0;
    // The timing holds whatever the file claims: one delay per frame, none below the minimum.
    const CGifLayout layout = ScanGifLayout(reinterpret_cast<const char*>(data), size);
    if (frames->delaysMs.size() != frames->endsMs.size() || frames->delaysMs.empty() ||
        (frames->GetFrameCount() > 1 && frames->delaysMs.size() != layout.delaysMs.size()))
        std::abort();
    for (const int delay : frames->delaysMs)
        if (delay < DELAY_MIN_FRAME_MS)
            std::abort();
    const QSize natural = frames->GetSize();
    const QSize shrunk((natural.width() + 1) / 2, (natural.height() + 1) / 2);
    CGifFrameStream stream(frames);
    const int count = frames->GetFrameCount();
    const int played = std::min(count + 2, LIMIT_PLAYED_FRAMES);
    for (int position = 0; position < played; ++position) {
        const QSize want = position % 3 == 2 ? shrunk : natural;
        const QImage frame = stream.GetFrame(position, want);
        if (frame.isNull() || frame.size() != want)
            std::abort();
    }
    // Back to the start, as a picture replaced in place plays it again.
    if (stream.GetFrame(0, natural).size() != natural)
        std::abort();
    return 0;
}
