/*
 * Decodes picture bytes into frames, and runs one holder's decode on the shared frame-decoding
 * pool. Load makes a fresh token and posts the job; the job decodes the given or file-read bytes,
 * runs prepare, and queues the result to the application's thread, which hands it over only while
 * that token still lives.
 */
#include "platform/media/picture_aside_internal.h"

#include "platform/drawing/frame_decode_pool_internal.h"
#include "platform/system/files.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <utility>

std::shared_ptr<const CPictureFrames> DecodeAnimation(const std::vector<std::uint8_t>& bytes) {
    if (bytes.empty())
        return nullptr;
    auto frames = std::make_shared<CPictureFrames>(
        DecodePictureFrames(reinterpret_cast<const char*>(bytes.data()), bytes.size(), true));
    // Bytes that decode to no frames give null, the same answer as no bytes at all.
    if (frames->IsEmpty())
        return nullptr;
    return frames;
}

std::shared_ptr<const CPictureFrames>
DecodeAnimation(std::shared_ptr<const std::vector<std::uint8_t>> bytes) {
    if (!bytes || bytes->empty())
        return nullptr;
    auto frames = std::make_shared<CPictureFrames>(DecodePictureFrames(std::move(bytes), true));
    if (frames->IsEmpty())
        return nullptr;
    return frames;
}

void CPictureAside::Load(std::shared_ptr<const std::vector<std::uint8_t>> bytes, std::string path,
                         CPrepare prepare, CReady ready) {
    // The new token lets the weak reference of any earlier load still queued or running expire, so
    // that load's result is dropped before decoding or on delivery.
    m_token = std::make_shared<char>();
    std::weak_ptr<char> wanted = m_token;
    CFrameDecodePool::GetShared().Post([this, wanted, bytes = std::move(bytes),
                                        path = std::move(path), prepare = std::move(prepare),
                                        ready = std::move(ready)]() mutable {
        // Replaced or dropped before its turn came: nothing to decode.
        if (wanted.expired())
            return;
        CFrames frames;
        if (bytes) {
            frames = DecodeAnimation(bytes);
        } else {
            auto read = std::make_shared<std::vector<std::uint8_t>>();
            // A file that cannot be read leaves frames null, and ready still runs, with null.
            if (ReadFileBytes(path, *read))
                frames = DecodeAnimation(
                    std::shared_ptr<const std::vector<std::uint8_t>>(std::move(read)));
        }
        // prepare runs on the pool only for a decoded picture; otherwise the stream is null.
        CStream stream = prepare && frames ? prepare(frames) : nullptr;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [this, wanted, frames = std::move(frames), stream = std::move(stream),
             ready = std::move(ready)]() mutable {
                // Only this loader holds the token: while it lives, so does the loader.
                if (wanted.expired())
                    return;
                // Cleared before ready, so IsLoading is false inside it and a Load made from ready
                // gets a token of its own.
                m_token.reset();
                ready(std::move(frames), std::move(stream));
            },
            Qt::QueuedConnection);
    });
}
