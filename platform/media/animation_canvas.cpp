/*
 * Carries out the canvas handle's operations on the core it shares with its copies, which holds
 * the sprites, the background and the kept-frame budget. Every method first asks LiveCore for that
 * core and does nothing, or gives an empty, -1 or 0 answer, when there is none. Changes note the
 * sprite's drawn rectangle before and after, and give both to Changed so only those areas repaint.
 * Queries and rendering first call CatchUp with the current tick. The sprite list stays ordered by
 * layer from bottom to top, which FindSpriteByName, ListSprites and insertion rely on.
 */
#include "platform/media/animation_canvas.h"

#include "platform/core/clock.h"
#include "platform/drawing/image_draw_internal.h"
#include "platform/drawing/picture_internal.h"
#include "platform/drawing/resources.h"
#include "platform/drawing/resources_internal.h"
#include "platform/media/animation_canvas_internal.h"
#include "platform/media/canvas_core_internal.h"
#include "platform/media/sound_player.h"

#include <QPainter>

#include <algorithm>
#include <filesystem>
#include <system_error>

// Builds a snapshot of one sprite at tick now. The natural size comes from the text image when the
// sprite shows text, else from its frames, else 0 x 0. FrameAt also fills passesDone. The lifetime
// left is 0 when there is no deadline, and is clamped at 0 once the deadline is past: a deadline
// of 5000 at now 4200 gives 800, and at now 5300 gives 0.
CSpriteRecord CCanvasCore::MakeRecord(const CSprite& sprite, std::int64_t now) const {
    CSpriteRecord r;
    r.id = sprite.id;
    r.name = sprite.name;
    r.layer = sprite.layer;
    r.x = sprite.x;
    r.y = sprite.y;
    r.scaleX = sprite.look.scaleX;
    r.scaleY = sprite.look.scaleY;
    r.brightness = sprite.look.brightness;
    r.tintColor = sprite.look.tintColor;
    r.tintPercent = sprite.look.tintPercent;
    r.text = sprite.text;
    r.font = sprite.font;
    r.textColor = sprite.textColor;
    r.hasPicture = sprite.frames != nullptr;
    const QSize natural = sprite.ShowsText() ? sprite.textImage.size()
                          : sprite.frames    ? sprite.frames->GetSize()
                                             : QSize(0, 0);
    r.naturalWidth = natural.width();
    r.naturalHeight = natural.height();
    r.animate = sprite.animate;
    r.frameCount = sprite.FrameCount();
    r.loopCount = sprite.loopCount;
    r.frame = sprite.FrameAt(now, nullptr, &r.passesDone);
    r.lifetimeLeftMs =
        sprite.deadlineMs > 0 ? std::max<std::int64_t>(0, sprite.deadlineMs - now) : 0;
    return r;
}
namespace {

// The static_cast holds because the constructor always hands the base a CCanvasCore. A core that
// is not Live counts as no window, so callers see null.
CCanvasCore* LiveCore(const CAnimationCanvas& canvas) {
    auto* core = static_cast<CCanvasCore*>(&canvas.GetCore());
    return core->Live() ? core : nullptr;
}

} // namespace

// Each new canvas gets its own core; the defaulted copy operations share it between handles.
CAnimationCanvas::CAnimationCanvas() : CWinControl(std::make_shared<CCanvasCore>()) {}

int CAnimationCanvas::AddSprite(const CSpriteSpec& spec, int x, int y, int /*reserved*/,
                                const std::string& name) {
    CCanvasCore* core = LiveCore(*this);
    if (!core)
        return -1;
    // The description caches what it decoded, so nine cells from one picture decode once. The
    // sprite's animation and lifetime count from when its picture is ready: a large first frame
    // still shows for its whole delay.
    const bool fromFile = spec.GetText().empty() && !spec.GetPictureFile().empty();
    // A picture is loaded aside when it comes from a file, or when it is in memory, not yet
    // decoded by this description and slow to decode.
    const bool loadsAside =
        fromFile || (spec.GetText().empty() && spec.HasPicture() && !spec.GetCache().framesReady &&
                     DecodesSlowly(spec.GetPicture()));
    // A sprite built here on the UI thread asks for its rendering now, before the description's
    // cache is read below.
    if (!loadsAside)
        spec.GetRendering();
    const std::int64_t now = GetTickCountMs();
    // The core is brought up to this tick before the new sprite joins it.
    core->CatchUp(now);
    // The sprite draws on the core's shared kept-byte budget.
    auto sprite = std::make_unique<CSprite>(core->keptBytes);
    sprite->id = core->nextId++;
    sprite->name = name;
    sprite->layer = spec.GetLayer();
    sprite->x = x;
    sprite->y = y;
    // A description without a usable scale draws at natural size, never at "no size".
    const int scale = spec.GetScale() > 0 ? spec.GetScale() : CSpriteSpec::SCALE_NATURAL;
    sprite->look =
        CLookKey{scale, scale, spec.GetBrightness(), spec.GetTintColor(), spec.GetTintPercent()};
    sprite->animate = spec.IsAnimate();
    // Negative counts clamp to 0, which means endless looping and no lifetime.
    sprite->loopCount = std::max(0, spec.GetLoopCount());
    sprite->animStartMs = now;
    sprite->lifetimeMs = std::max(0, spec.GetLifetime());
    // For example, a lifetime of 3000 added at tick 10000 gives a deadline of 13000. A sprite
    // loaded aside gets no deadline yet; its lifetimeMs stays set.
    sprite->deadlineMs = sprite->lifetimeMs > 0 && !loadsAside ? now + sprite->lifetimeMs : 0;
    sprite->text = spec.GetText();
    sprite->font = spec.GetFont();
    sprite->textColor = spec.GetTextColor();
    CSpriteSpecCache& cache = spec.GetCache();
    if (!sprite->text.empty())
        sprite->textImage = cache.textImage;
    if (loadsAside) {
        core->LoadAside(*sprite, fromFile ? nullptr : spec.SharePicture(), spec.GetPictureFile());
    } else {
        // framesReady is set even when decoding yields no frames, so a description does not try to
        // decode again.
        if (!cache.framesReady && spec.HasPicture()) {
            cache.frames = DecodeAnimation(spec.SharePicture());
            cache.framesReady = true;
        }
        // Animated, the sprites of this description draw only through their streams: the
        // description keeps no first frame at the file's size for them either.
        if (sprite->animate)
            cache.frames = WithoutFirstFrame(cache.frames);
        sprite->frames = cache.frames;
        core->StartAnimation(*sprite, now);
    }
    // The id, layer and rectangle are read now, because the sprite is moved into the list below
    // and the pointer is then empty.
    const int id = sprite->id;
    const int layer = sprite->layer;
    const QRect drawn = sprite->DrawnRect();
    // upper_bound puts the sprite after every sprite of a lower or equal layer. With layers [1, 2,
    // 2, 5], a new layer-2 sprite goes in at index 3.
    auto at =
        std::upper_bound(core->sprites.begin(), core->sprites.end(), layer,
                         [](int l, const std::unique_ptr<CSprite>& s) { return l < s->layer; });
    core->sprites.insert(at, std::move(sprite));
    // A sound file takes precedence over a named sound; with neither, nothing plays.
    if (!spec.GetSoundFile().empty())
        CSoundPlayer::PlayFile(spec.GetSoundFile());
    else if (!spec.GetSound().empty())
        CSoundPlayer::Play(spec.GetSound());
    core->Changed(drawn);
    return id;
}

int CAnimationCanvas::FindSpriteByName(const std::string& name) const {
    CCanvasCore* core = LiveCore(*this);
    if (!core)
        return -1;
    core->CatchUp();
    // The scan runs from the top down, so among equal names the topmost one wins.
    for (auto it = core->sprites.rbegin(); it != core->sprites.rend(); ++it)
        if ((*it)->name == name)
            return (*it)->id;
    return -1;
}

void CAnimationCanvas::RemoveSprite(int id) {
    CCanvasCore* core = LiveCore(*this);
    if (!core)
        return;
    auto& list = core->sprites;
    auto it = std::find_if(list.begin(), list.end(), [id](const auto& s) { return s->id == id; });
    if (it == list.end())
        return;
    // The core is told of the id while the sprite still exists.
    core->NoteRemoved(id);
    // The rectangle is taken before erase destroys the sprite, so the area it covered repaints.
    const QRect drawn = (*it)->DrawnRect();
    list.erase(it);
    core->Changed(drawn);
}

void CAnimationCanvas::MoveSprite(int id, int x, int y) {
    CCanvasCore* core = LiveCore(*this);
    CSprite* sprite = core ? core->Find(id) : nullptr;
    if (!sprite)
        return;
    const QRect before = sprite->DrawnRect();
    sprite->x = x;
    sprite->y = y;
    // Both rectangles repaint: the old one to uncover what lay beneath, the new one to draw the
    // sprite there.
    core->Changed(before, sprite->DrawnRect());
}

void CAnimationCanvas::SetSpriteScale(int id, int scaleX, int scaleY) {
    if (scaleX <= 0)
        return;
    CCanvasCore* core = LiveCore(*this);
    CSprite* sprite = core ? core->Find(id) : nullptr;
    if (!sprite)
        return;
    const QRect before = sprite->DrawnRect();
    sprite->look.scaleX = scaleX;
    // A call of (1500, 0) gives 1500 x 1500, that is 1.5 times the natural size both ways.
    sprite->look.scaleY = scaleY <= 0 ? scaleX : scaleY;
    core->Changed(before, sprite->DrawnRect());
}

void CAnimationCanvas::SetSpriteBrightness(int id, int percent) {
    CCanvasCore* core = LiveCore(*this);
    CSprite* sprite = core ? core->Find(id) : nullptr;
    if (!sprite)
        return;
    sprite->look.brightness = percent;
    // Brightness does not change the size, so the one rectangle covers the repaint.
    core->Changed(sprite->DrawnRect());
}

void CAnimationCanvas::SetSpriteText(int id, const std::string& text, const std::string& fontText,
                                     std::uint32_t colorref) {
    CCanvasCore* core = LiveCore(*this);
    CSprite* sprite = core ? core->Find(id) : nullptr;
    if (!sprite)
        return;
    const QRect before = sprite->DrawnRect();
    sprite->text = text;
    if (!fontText.empty())
        sprite->font = fontText;
    if (colorref != COLOR_KEEP)
        sprite->textColor = colorref;
    // The text image is always rendered again from the current text, font and colour, even when
    // the text is empty.
    sprite->textImage = RenderTextImage(sprite->text, sprite->font, sprite->textColor);
    // What was kept for the former content is dropped, since it no longer matches.
    sprite->DropKept();
    core->Changed(before, sprite->DrawnRect());
}

void CAnimationCanvas::SetSpritePicture(int id, const std::vector<std::uint8_t>& bytes) {
    CCanvasCore* core = LiveCore(*this);
    CSprite* sprite = core ? core->Find(id) : nullptr;
    if (!sprite)
        return;
    // Only a picture decoded aside keeps its bytes: a large one is copied only then.
    if (DecodesSlowly(bytes))
        SetSpritePicture(id, std::vector<std::uint8_t>(bytes));
    else
        core->SetPicture(*sprite, bytes, nullptr);
}

void CAnimationCanvas::SetSpritePicture(int id, std::vector<std::uint8_t>&& bytes) {
    CCanvasCore* core = LiveCore(*this);
    CSprite* sprite = core ? core->Find(id) : nullptr;
    if (!sprite)
        return;
    // The shared vector is passed both as the bytes to read and as the owner that keeps them
    // alive.
    auto shared = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
    core->SetPicture(*sprite, *shared, shared);
}

void CAnimationCanvas::SetSpritePictureFile(int id, const std::string& path) {
    CCanvasCore* core = LiveCore(*this);
    CSprite* sprite = core ? core->Find(id) : nullptr;
    if (!sprite)
        return;
    std::error_code error;
    const std::uintmax_t fileBytes = std::filesystem::file_size(std::filesystem::path(path), error);
    // A file whose size cannot be read takes the inline path too, as does any file below the
    // inline limit.
    if (error || fileBytes < CSpriteSpec::LIMIT_INLINE_FILE_BYTES) {
        SetSpritePicture(id, ReadWholeFile(path));
        return;
    }
    const QRect before = sprite->DrawnRect();
    sprite->DropKept();
    // Nothing new is drawn until the aside load completes.
    core->LoadAside(*sprite, nullptr, path);
    // Only the old rectangle repaints now.
    core->Changed(before);
}

void CAnimationCanvas::SetSpriteLoopForever(int id) {
    CCanvasCore* core = LiveCore(*this);
    CSprite* sprite = core ? core->Find(id) : nullptr;
    if (!sprite)
        return;
    const std::int64_t now = GetTickCountMs();
    core->CatchUp(now);
    // The sprite is found again after CatchUp rather than trusting the earlier pointer, and the
    // call ends if it is gone.
    if ((sprite = core->Find(id)) == nullptr)
        return;
    // Only a sprite that was not animating gets a new start from the core; one already animating
    // keeps its clock, so its current frame does not jump.
    if (!sprite->animate)
        sprite->animStartMs = core->ChooseAnimationStart(now, *sprite);
    sprite->animate = true;
    sprite->loopCount = 0;
    // The frame shown stays until its time is up; only the next wake changes.
    core->Changed(QRegion());
}

void CAnimationCanvas::SetSpriteLifetime(int id, int ms) {
    CCanvasCore* core = LiveCore(*this);
    CSprite* sprite = core ? core->Find(id) : nullptr;
    if (!sprite)
        return;
    // For example, ms 2000 at tick 500 gives a deadline of 2500, and ms 0 or less gives 0, which
    // means no lifetime.
    sprite->deadlineMs = ms > 0 ? GetTickCountMs() + ms : 0;
    sprite->lifetimeMs = 0; // from now, even for a picture still being decoded
    // The empty region repaints nothing; no pixels change with the lifetime.
    core->Changed(QRegion());
}

std::optional<CSpriteRecord> CAnimationCanvas::FindSprite(int id) const {
    CCanvasCore* core = LiveCore(*this);
    if (!core)
        return std::nullopt;
    const std::int64_t now = GetTickCountMs();
    // The core is caught up before the lookup, so the record reflects this tick.
    core->CatchUp(now);
    CSprite* sprite = core->Find(id);
    if (!sprite)
        return std::nullopt;
    return core->MakeRecord(*sprite, now);
}

std::string CAnimationCanvas::GetSpriteName(int id) const {
    auto record = FindSprite(id);
    return record ? record->name : std::string();
}

int CAnimationCanvas::GetSpriteTop(int id) const {
    auto record = FindSprite(id);
    // A missing sprite gives 0, the same as a sprite at y 0.
    return record ? record->y : 0;
}

std::vector<CSpriteRecord> CAnimationCanvas::ListSprites() const {
    std::vector<CSpriteRecord> out;
    CCanvasCore* core = LiveCore(*this);
    if (!core)
        return out;
    const std::int64_t now = GetTickCountMs();
    // Every record is made at the same tick, so frames and lifetimes agree across the list.
    core->CatchUp(now);
    for (const auto& sprite : core->sprites)
        out.push_back(core->MakeRecord(*sprite, now));
    return out;
}

CCanvasPoint CAnimationCanvas::GetPressPoint() const {
    CCanvasCore* core = LiveCore(*this);
    return core ? core->pressPoint : CCanvasPoint{};
}

bool CAnimationCanvas::SetBackgroundFile(const std::string& path) {
    CCanvasCore* core = LiveCore(*this);
    if (!core)
        return false;
    const std::vector<std::uint8_t> bytes = ReadWholeFile(path);
    // An empty path reads no bytes and decodes to a null picture, which passes the check below and
    // clears the picture, leaving the background colour.
    QImage picture = DecodePictureImage(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // What the audience sees stays until there is a picture to replace it; only the empty path
    // asks for no picture.
    if (picture.isNull() && !path.empty())
        return false;
    core->background = std::move(picture);
    // Clearing baseValid makes the base be composed again; the whole canvas repaints.
    core->baseValid = false;
    core->Changed(QRect(QPoint(0, 0), core->CanvasSize()));
    return true;
}

void CAnimationCanvas::SetDefaultBackground() {
    CCanvasCore* core = LiveCore(*this);
    if (!core)
        return;
    core->background = LoadResourcePicture(RESOURCE_DEFAULT_BACKGROUND);
    core->baseValid = false;
    core->Changed(QRect(QPoint(0, 0), core->CanvasSize()));
}

void CAnimationCanvas::SetBackgroundColor(std::uint32_t colorref) {
    CCanvasCore* core = LiveCore(*this);
    if (!core)
        return;
    core->backgroundColor = colorref;
    core->baseValid = false;
    core->Changed(QRect(QPoint(0, 0), core->CanvasSize()));
}

QImage CAnimationCanvas::Grab() const {
    QImage image;
    RenderInto(image);
    return image;
}

void CAnimationCanvas::RenderInto(QImage& target) const {
    CCanvasCore* core = LiveCore(*this);
    if (!core) {
        target = QImage();
        return;
    }
    const std::int64_t now = GetTickCountMs();
    core->CatchUp(now);
    const QSize size = core->CanvasSize();
    if (size.isEmpty()) {
        target = QImage();
        return;
    }
    // A target that already has the canvas size and premultiplied ARGB format is drawn into in
    // place; otherwise it is made anew.
    if (target.size() != size || target.format() != QImage::Format_ARGB32_Premultiplied)
        target = QImage(size, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&target);
    core->Compose(painter, size, QRect(QPoint(0, 0), size));
}

std::int64_t GetCanvasKeptBytes(const CAnimationCanvas& canvas) {
    CCanvasCore* core = LiveCore(canvas);
    return core ? core->keptBytes.used : 0;
}

std::int64_t GetCanvasStreamedBytes(const CAnimationCanvas& canvas) {
    CCanvasCore* core = LiveCore(canvas);
    std::int64_t bytes = 0;
    // Only sprites that have a stream add to the sum.
    if (core)
        for (const auto& sprite : core->sprites)
            if (sprite->stream)
                bytes += sprite->stream->GetWindowBytes();
    return bytes;
}

int HitTestCanvas(const CAnimationCanvas& canvas, int x, int y) {
    CCanvasCore* core = LiveCore(canvas);
    return core ? core->HitTest(x, y) : 0;
}

std::int64_t ReadCanvasPlannedWakeMs(const CAnimationCanvas& canvas) {
    CCanvasCore* core = LiveCore(canvas);
    return core ? core->plannedWakeMs : -1;
}

std::int64_t ReadSpriteAnimationStartMs(const CAnimationCanvas& canvas, int id) {
    CCanvasCore* core = LiveCore(canvas);
    CSprite* sprite = core ? core->Find(id) : nullptr;
    // A sprite still loading aside also gives -1, since its start is not set until the picture is
    // ready.
    return sprite && !sprite->aside.IsLoading() ? sprite->animStartMs : -1;
}
