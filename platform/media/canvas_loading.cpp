// Loading a sprite's picture: here when it is small, on the decoding pool when it is large.

#include "platform/core/clock.h"
#include "platform/media/canvas_core_internal.h"
#include "platform/system/files.h"

namespace {

// A picture this large (a 1080p GIF's screen, a file of many MB) is decoded by the decoding
// pool and shows when ready: its first frame and the walk over its file would hold the room
// for a quarter of a second.
constexpr std::int64_t LIMIT_INLINE_PICTURE_PIXELS = 1LL << 20;
constexpr std::size_t LIMIT_INLINE_PICTURE_BYTES = 4u << 20;

} // namespace

bool DecodesSlowly(const std::vector<std::uint8_t>& bytes) {
    if (bytes.size() >= LIMIT_INLINE_PICTURE_BYTES)
        return true;
    if (bytes.size() < 10 || bytes[0] != 'G' || bytes[1] != 'I' || bytes[2] != 'F')
        return false;
    const std::int64_t width = bytes[6] | (bytes[7] << 8);
    const std::int64_t height = bytes[8] | (bytes[9] << 8);
    return width * height >= LIMIT_INLINE_PICTURE_PIXELS;
}

std::vector<std::uint8_t> ReadWholeFile(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    ReadFileBytes(path, bytes);
    return bytes;
}

void CCanvasCore::LoadAside(CSprite& sprite, std::shared_ptr<const std::vector<std::uint8_t>> bytes,
                            std::string path) {
    sprite.frames.reset();
    sprite.stream.reset();
    const int spriteId = sprite.id;
    const CLookKey look = sprite.look;
    const bool streams = sprite.animate && !sprite.ShowsText();
    std::weak_ptr<CControlCore> weak = weak_from_this();
    sprite.aside.Load(
        std::move(bytes), std::move(path),
        [look, streams](const CPictureAside::CFrames& frames) -> CPictureAside::CStream {
            if (!streams || frames->file.isEmpty())
                return nullptr;
            const QSize file = frames->GetSize();
            const QSize drawn(static_cast<int>(ScaleSide(file.width(), look.scaleX)),
                              static_cast<int>(ScaleSide(file.height(), look.scaleY)));
            if (drawn.isEmpty())
                return nullptr;
            auto stream = std::make_shared<CGifFrameStream>(WithoutFirstFrame(frames));
            stream->GetFrame(0, DecodedSize(file, drawn));
            return stream;
        },
        [weak, spriteId](CPictureAside::CFrames frames, CPictureAside::CStream stream) {
            if (auto core = std::static_pointer_cast<CCanvasCore>(weak.lock()))
                core->OnPictureReady(spriteId, std::move(frames), std::move(stream));
        });
}

void CCanvasCore::OnPictureReady(int spriteId, std::shared_ptr<const CPictureFrames> frames,
                                 std::shared_ptr<CGifFrameStream> stream) {
    CSprite* sprite = Find(spriteId);
    if (!sprite)
        return;
    const std::int64_t now = GetTickCountMs();
    CatchUp(now);
    // A sprite drawn by its stream holds no first frame at the file's size.
    sprite->frames = stream ? WithoutFirstFrame(frames) : std::move(frames);
    sprite->stream = std::move(stream);
    sprite->DropKept();
    // The animation and the lifetime count from when the picture shows.
    StartAnimation(*sprite, now);
    sprite->shownFrame = 0;
    sprite->shownPosition = 0;
    if (sprite->lifetimeMs > 0)
        sprite->deadlineMs = now + sprite->lifetimeMs;
    Changed(sprite->DrawnRect());
}
void CCanvasCore::SetPicture(CSprite& sprite, const std::vector<std::uint8_t>& bytes,
                             std::shared_ptr<const std::vector<std::uint8_t>> shared) {
    const QRect before = sprite.DrawnRect();
    sprite.stream.reset();
    if (shared && DecodesSlowly(bytes)) {
        sprite.DropKept();
        LoadAside(sprite, std::move(shared));
        Changed(before);
        return;
    }
    sprite.aside.Cancel();
    sprite.frames = shared ? DecodeAnimation(std::move(shared)) : DecodeAnimation(bytes);
    StartAnimation(sprite, GetTickCountMs());
    sprite.shownFrame = 0;
    sprite.shownPosition = 0;
    sprite.DropKept();
    Changed(before, sprite.DrawnRect());
}
