#pragma once

// Platform-internal: the frames of an animation decoded as they are shown.

#include "platform/drawing/frame_decode_pool_internal.h"
#include "platform/drawing/picture_internal.h"

#include <QImage>
#include <QSize>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

class QBuffer;
class QImageReader;

// Plays one animation (a CPictureFrames with its file) for one viewer, at the size it is shown.
// A loop whose frames fit LIMIT_LOOP_BYTES (while all such loops together fit
// LIMIT_KEPT_LOOPS_BYTES) is decoded once and kept whole, as most emoticons, custom pictures and
// big screens are; every stream of the same file at the same size shares that one loop (an
// emoticon fired again and again, pictures of one file), each at its own position, and the
// budget counts it once. A longer one streams through a window of a few frames after the one
// last asked for, so a GIF of any length costs a few frames. The frames are decoded by the
// shared decoding pool, one job per frame: the whole of a kept loop, the window of a stream; a
// stream that holds what it needs posts nothing.
// Frames are asked for by position, pass * frame count + frame, and the answer never depends on
// how far the pool has got: a frame not decoded yet is decoded on the asking thread, from where
// the decoder is (forward within its pass, else from the start of the pass asked for). Only when
// that would decode more than LIMIT_SYNC_PIXELS does the asker get the latest frame decoded so
// far, and the pool catches up for the next ask.
// GetFrame from one thread at a time.
class CGifFrameStream {
public:
    // The window of a stream that is not kept whole: frames ahead of the one shown, at most this
    // many and this many bytes (at least two frames whatever their size). Four frames of a
    // 25 fps GIF are 160 ms, many times what a frame of 1920 x 1080 takes to decode.
    static constexpr int LIMIT_AHEAD_FRAMES = 4;
    static constexpr std::int64_t LIMIT_WINDOW_BYTES = 8LL * 1024 * 1024;
    // A loop kept whole: at most this many bytes of frames at the size shown (a 20-frame big
    // screen of 450 x 450 is 16 MB, a 250-frame custom picture of 320 x 180 58 MB), and all
    // kept loops together at most the second figure; a loop beyond either streams.
    static constexpr std::int64_t LIMIT_LOOP_BYTES = 64LL * 1024 * 1024;
    static constexpr std::int64_t LIMIT_KEPT_LOOPS_BYTES = 96LL * 1024 * 1024;
    // Pixels of the file's screen the asking thread decodes for one ask, about 30 frames of
    // 1920 x 1080: a room shown again after minutes hidden does not freeze while a long GIF
    // is decoded up to the frame of now.
    static constexpr std::int64_t LIMIT_SYNC_PIXELS = 64LL * 1024 * 1024;
    // What one frame counts against that however small its screen: reading and preparing it
    // costs something even at 1 x 1.
    static constexpr std::int64_t MIN_FRAME_COST_PIXELS = 4096;

    explicit CGifFrameStream(std::shared_ptr<const CPictureFrames> picture,
                             CFrameDecodePool& pool = CFrameDecodePool::GetShared());
    ~CGifFrameStream();
    CGifFrameStream(const CGifFrameStream&) = delete;
    CGifFrameStream& operator=(const CGifFrameStream&) = delete;

    // The frame at that position, at `size` (the file's screen size when empty); a size other
    // than the last asked for drops every frame held.
    QImage GetFrame(std::int64_t position, QSize size);
    // Bytes of the frames held now for this stream, a loop it shares included.
    std::int64_t GetWindowBytes() const;
    // Frames decoded since the stream began, by the pool and the asking thread together, and
    // those of the loop it shares now, whoever asked for them.
    std::int64_t GetDecodedCount() const;
    // Whether the frames at the size last asked for are kept whole.
    bool KeepsWhole() const;

    class CState;
    class CKeptLoop;

private:
    std::shared_ptr<CState> m_state;
};

// Bytes the loops kept whole take from their budget now, across every stream, each shared loop
// once.
std::int64_t GetKeptLoopsBytes();

// Converts a frame to RGB32 or premultiplied ARGB32 on the calling thread: Qt's own conversion
// splits a large picture among its pool's threads, waking them all for every frame.
QImage ConvertOnThisThread(QImage frame, QImage::Format format);
