#pragma once

// Platform-internal: a picture too large to decode on the UI thread, decoded on the decoding pool
// for one holder (a canvas sprite, a GIF view).

#include "platform/drawing/picture_internal.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CGifFrameStream;

// One load at a time: a load started while another is on its way replaces it, so the picture
// that shows is always the one asked for last, whichever the pool finishes first. What is ready
// reaches the holder on the UI thread, never after Cancel, a newer Load or the loader's end.
// UI thread only.
class CPictureAside {
public:
    using CFrames = std::shared_ptr<const CPictureFrames>;
    using CStream = std::shared_ptr<CGifFrameStream>;
    // On the pool, once the picture is decoded (null when it is no picture): what the holder
    // wants made there too, such as an animation's first frame at the size it is drawn.
    using CPrepare = std::function<CStream(const CFrames& frames)>;
    // On the UI thread: the decoded picture (null when it is no picture or the file cannot be
    // read) and what CPrepare made.
    using CReady = std::function<void(CFrames frames, CStream stream)>;

    CPictureAside() = default;
    CPictureAside(const CPictureAside&) = delete;
    CPictureAside& operator=(const CPictureAside&) = delete;

    // Decodes the bytes, or the file at `path` read on the pool when there are none.
    void Load(std::shared_ptr<const std::vector<std::uint8_t>> bytes, std::string path,
              CPrepare prepare, CReady ready);
    // What is on its way is dropped.
    void Cancel() { m_token.reset(); }
    bool IsLoading() const { return m_token != nullptr; }

private:
    // Alive while the load it was made for is the one wanted.
    std::shared_ptr<char> m_token;
};

// The frames of encoded picture bytes (a GIF's timing and file with them); null for none.
std::shared_ptr<const CPictureFrames> DecodeAnimation(const std::vector<std::uint8_t>& bytes);
// The same from bytes shared with their owner: an animation reads its file from them, uncopied.
std::shared_ptr<const CPictureFrames>
DecodeAnimation(std::shared_ptr<const std::vector<std::uint8_t>> bytes);
