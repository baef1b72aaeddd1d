#include "controller/emoticon_document.h"

#include "displays/layers.h"
#include "platform/drawing/picture.h"
#include "platform/system/files.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

CCurrentEmoticon& GetCurrentEmoticon() {
    static CCurrentEmoticon current;
    return current;
}

void SetCurrentEmoticonCanvas(const CAnimationCanvas& canvas) {
    GetCurrentEmoticon().canvas.CopyFrom(canvas);
}

void SetCurrentEmoticonDocument(const CJsonDocument& document) {
    GetCurrentEmoticon().document = document;
}

int LoadCurrentEmoticonFields() {
    CCurrentEmoticon& current = GetCurrentEmoticon();
    CJsonDocument& document = current.document;
    current.name = document.GetText(KEY_EMOTICON_NAME);
    current.gifPath = document.GetText(KEY_EMOTICON_GIF);
    ReadFileBytes(current.gifPath, current.gifBytes);
    current.audioPath = document.GetText(KEY_EMOTICON_AUDIO);
    // The sound is read as it plays, off the UI thread, whatever its size: only whether the path
    // names a file that can be read is told here. Without a sound the old file stays: nothing
    // plays it while the path is empty.
    if (!current.audioPath.empty())
        current.soundFile = IsReadableFile(current.audioPath) ? current.audioPath : std::string();
    // The documents live in live.db, which anything may have written: hold each number to what
    // the editor can give before it reaches the canvas's arithmetic (0 keeps its meaning of
    // "not set" where the editor never writes it).
    current.sfbl = std::clamp(document.GetInt(KEY_EMOTICON_SCALE), 0, LIMIT_EMOTICON_SCALE);
    current.ys = std::clamp(document.GetInt(KEY_EMOTICON_TINT_COLOR), -1,
                            static_cast<int>(CSpriteSpec::TINT_NONE));
    current.bscd = std::clamp(document.GetInt(KEY_EMOTICON_TINT_PERCENT), 0, 100);
    current.type = document.GetInt(KEY_EMOTICON_TYPE);
    current.value = std::clamp(document.GetInt(KEY_EMOTICON_VALUE), 0, LIMIT_EMOTICON_SECONDS);
    return 1;
}

CJsonDocument BuildCurrentEmoticonDocument() {
    CCurrentEmoticon& current = GetCurrentEmoticon();
    current.document.SetText(KEY_EMOTICON_NAME, current.name)
        .SetText(KEY_EMOTICON_GIF, current.gifPath)
        .SetText(KEY_EMOTICON_AUDIO, current.audioPath)
        .SetInt(KEY_EMOTICON_SCALE, current.sfbl)
        .SetInt(KEY_EMOTICON_TINT_COLOR, current.ys)
        .SetInt(KEY_EMOTICON_TINT_PERCENT, current.bscd)
        .SetInt(KEY_EMOTICON_TYPE, current.type)
        .SetInt(KEY_EMOTICON_VALUE, current.value);
    return current.document;
}

int ComputeShrinkPermille(int limit, int size) {
    if (size <= 0)
        return CSpriteSpec::SCALE_NATURAL;
    const double quotient = static_cast<double>(limit) / size * 1000.0;
    // Rounding noise must not cost a whole per mille step.
    const double whole = std::floor(quotient);
    if (quotient - whole >= 0.999999)
        return static_cast<int>(whole) + 1;
    return static_cast<int>(whole);
}

CEmoticonPlacement ComputeEmoticonPlacement(int pictureWidth, int pictureHeight, int canvasWidth,
                                            int canvasHeight) {
    CEmoticonPlacement placement;
    if (pictureWidth <= LIMIT_EMOTICON_SIDE_PX) {
        placement.xScale = CSpriteSpec::SCALE_NATURAL;
        placement.x = (canvasWidth - pictureWidth) / 2;
    } else {
        placement.xScale = ComputeShrinkPermille(LIMIT_EMOTICON_SIDE_PX, pictureWidth);
        placement.x = 25;
    }
    if (pictureHeight <= LIMIT_EMOTICON_SIDE_PX) {
        placement.yScale = CSpriteSpec::SCALE_NATURAL;
        placement.y = (canvasHeight - pictureHeight) / 2;
    } else {
        placement.yScale = ComputeShrinkPermille(LIMIT_EMOTICON_SIDE_PX, pictureHeight);
        placement.y = 200;
    }
    return placement;
}

CEmoticonPoint PlaceCurrentEmoticon() {
    CCurrentEmoticon& current = GetCurrentEmoticon();
    const CSizeValue size = GetPictureSize(current.gifBytes);
    const CEmoticonPlacement placement = ComputeEmoticonPlacement(
        size.width, size.height, current.canvas.GetWidth(), current.canvas.GetHeight());
    current.x = placement.x;
    current.y = placement.y;
    current.xScale = placement.xScale;
    current.yScale = placement.yScale;
    return {current.x, current.y};
}

void PrepareEmoticonSprite() {
    CCurrentEmoticon& current = GetCurrentEmoticon();
    CSpriteSpec& sprite = current.sprite;
    sprite.SetPicture(current.gifBytes);
    sprite.SetLayer(LAYER_EMOTICON);
    sprite.SetText("");
    sprite.SetScale(current.sfbl);
    PlaceCurrentEmoticon();
    if (!current.audioPath.empty())
        sprite.SetSoundFile(current.soundFile);
    sprite.SetTintPercent(current.bscd);
    sprite.SetTintColor(static_cast<std::uint32_t>(current.ys));
    sprite.SetAnimate(true);
    switch (current.type) {
    case EMOTICON_LIFE_ONCE:
        sprite.SetLoopCount(1);
        break;
    case EMOTICON_LIFE_PASSES:
        sprite.SetLoopCount(current.value);
        break;
    case EMOTICON_LIFE_SECONDS: {
        // Stored documents may hold any number; a lifetime past the editor's range (or a
        // negative one) must not overflow the millisecond count.
        const std::int64_t seconds =
            std::clamp<std::int64_t>(current.value, 0, LIMIT_EMOTICON_SECONDS);
        sprite.SetLifetime(static_cast<int>(seconds * 1000));
        break;
    }
    default:
        break;
    }
}

void ShowCurrentEmoticon() {
    CCurrentEmoticon& current = GetCurrentEmoticon();
    PrepareEmoticonSprite();
    const int id = current.canvas.AddSprite(current.sprite, current.x, current.y, 0, "");
    if (id >= 0)
        current.canvas.SetSpriteScale(id, current.xScale, current.yScale);
    current.sprite.Reset();
}
