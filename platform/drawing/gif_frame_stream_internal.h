#pragma once

// Platform-internal: the frames of an animation decoded as they are shown.

#include "platform/drawing/picture_internal.h"

#include <QImage>
#include <QSize>

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

class QBuffer;
class QImageReader;

// Plays one animation (a CPictureFrames with its file) for one viewer: a worker decodes the
// frames after the one last asked for into a small window, at the size they are shown, so a GIF
// of any length costs a few frames. Frames are asked for by position, pass * frame count +
// frame, and the answer never depends on how far the worker has got: a frame not decoded yet is
// decoded on the asking thread, from where the decoder is (forward within its pass, else from the
// start of the pass asked for). Only when that would decode more than LIMIT_SYNC_PIXELS does the
// asker get the latest frame decoded so far, and the worker catches up for the next ask. An
// animation whose every frame fits in the window's bytes keeps each frame once decoded, so a
// short loop (most emoticons) is decoded once however long it plays.
// GetFrame from one thread at a time.
class CGifFrameStream {
public:
    // The window: frames ahead of the one shown, at most this many and this many bytes (at
    // least two frames whatever their size). Four frames of a 25 fps GIF are 160 ms, many times
    // what a frame of 1920 x 1080 takes to decode; every animated sprite has a window of its own
    // (a room full of 450 x 800 emoticons holds 6 MB for each).
    static constexpr int LIMIT_AHEAD_FRAMES = 4;
    static constexpr std::int64_t LIMIT_WINDOW_BYTES = 8LL * 1024 * 1024;
    // Pixels of the file's screen the asking thread decodes for one ask, about 30 frames of
    // 1920 x 1080: a room shown again after minutes hidden does not freeze while a long GIF
    // is decoded up to the frame of now.
    static constexpr std::int64_t LIMIT_SYNC_PIXELS = 64LL * 1024 * 1024;
    // What one frame counts against that however small its screen: reading and preparing it
    // costs something even at 1 x 1.
    static constexpr std::int64_t MIN_FRAME_COST_PIXELS = 4096;

    explicit CGifFrameStream(std::shared_ptr<const CPictureFrames> picture);
    ~CGifFrameStream();
    CGifFrameStream(const CGifFrameStream&) = delete;
    CGifFrameStream& operator=(const CGifFrameStream&) = delete;

    // The frame at that position, at `size` (the file's screen size when empty); a size other
    // than the last asked for drops the window.
    QImage GetFrame(std::int64_t position, QSize size);
    // Bytes of the frames in the window now.
    std::int64_t GetWindowBytes() const;
    // Frames decoded since the stream began, by the worker and the asking thread together.
    std::int64_t GetDecodedCount() const;

private:
    // The decoder: one Qt reader going through the file in order, used under m_decodeLock.
    void RestartDecoder(std::int64_t passStart);
    QImage DecodeNext(QSize size);
    // The frame in the format and at the size the viewer draws it.
    QImage Prepare(QImage frame, QSize size) const;
    void Store(std::int64_t position, const QImage& frame, QSize size);
    int AheadFrames(QSize size) const;
    // Whether every frame at `size` fits in the window's bytes, so none is ever dropped.
    bool KeepsAll(QSize size) const;
    // Whether the frame at that position is at hand; under m_lock.
    bool IsHeld(std::int64_t position) const;
    // The first position from the one asked for to the end of the window that is not decoded;
    // under m_lock.
    bool FindMissing(std::int64_t& target) const;
    void RunWorker();

    const std::shared_ptr<const CPictureFrames> m_picture;
    const std::int64_t m_count;

    std::mutex m_decodeLock;
    std::unique_ptr<QBuffer> m_buffer;
    std::unique_ptr<QImageReader> m_reader;
    std::int64_t m_decoderAt = -1; // position the next read gives; -1 before the first
    QImage m_held; // the last frame decoded, shown again for a frame the file cannot give

    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_stop = false;
    QSize m_size;
    std::int64_t m_want = -1;
    std::map<std::int64_t, QImage> m_window;
    std::map<std::int64_t, QImage> m_kept; // by frame index, where KeepsAll(m_size)
    std::int64_t m_windowBytes = 0;
    std::int64_t m_decoded = 0;
    std::thread m_worker;
};
