#pragma once

#include "platform/core/object_base.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct CSpriteSpecCache;

// Width and height of a sprite description's picture or text as it is drawn.
struct CSpriteRendering {
    int width = 0;
    int height = 0;
};

// The description of a sprite to add to the animation canvas: a text (which takes precedence)
// or a picture, and how the sprite is drawn and how long it lives. Plain values only, so a
// description can be a member of objects built before the application exists.
class CSpriteSpec : public CObjectBase {
public:
    static constexpr int SCALE_NATURAL = 1000;
    static constexpr std::uint32_t TINT_NONE = 0xFFFFFF;

    CSpriteSpec();
    CSpriteSpec(const CSpriteSpec& other);
    CSpriteSpec& operator=(const CSpriteSpec& other);
    ~CSpriteSpec() override;

    // Back to the defaults: empty text, default font, text colour 0, no picture, no sound,
    // layer 0, scale 1000, brightness 0, tint 0xFFFFFF at 0 %, animation off, loop count 0,
    // lifetime 0.
    void Reset();

    // Setting the text, font or picture drops the cached rendering.
    void SetText(const std::string& text);
    const std::string& GetText() const { return m_text; }
    // Font text ("face, size, bold, italic, underline, strikeout, angle"); empty = default font.
    void SetFont(const std::string& fontText);
    const std::string& GetFont() const { return m_font; }
    // COLORREF 0x00BBGGRR; -1 (0xFFFFFFFF) draws white.
    void SetTextColor(std::uint32_t colorref);
    std::uint32_t GetTextColor() const { return m_textColor; }
    // Encoded JPEG, PNG, BMP or GIF bytes; empty = no picture.
    void SetPicture(const std::vector<std::uint8_t>& bytes);
    void SetPicture(std::vector<std::uint8_t>&& bytes);
    const std::vector<std::uint8_t>& GetPicture() const;
    // The same bytes, shared with whoever decodes them off the UI thread; null for none.
    std::shared_ptr<const std::vector<std::uint8_t>> SharePicture() const { return m_picture; }
    // A picture file: one under LIMIT_INLINE_FILE_BYTES is read now, as SetPicture with its
    // bytes; a larger one (a long GIF of many MB) travels as its path, never read on the UI
    // thread: the canvas reads and decodes it aside. A file that cannot be read: no picture.
    static constexpr std::uintmax_t LIMIT_INLINE_FILE_BYTES = 4u << 20;
    void SetPictureFile(const std::string& path);
    // The path of a picture file kept as its path; empty for none.
    const std::string& GetPictureFile() const { return m_pictureFile; }
    bool HasPicture() const;

    // The appear sound, played once when the sprite is added: WAV bytes, or a WAV file read as
    // it plays (so a sound of any size travels as its path, never read on the UI thread).
    // Setting one drops the other; empty = silent.
    void SetSound(const std::vector<std::uint8_t>& wavBytes);
    const std::vector<std::uint8_t>& GetSound() const;
    void SetSoundFile(const std::string& wavPath);
    const std::string& GetSoundFile() const { return m_soundFile; }

    void SetLayer(int layer) { m_layer = layer; }
    int GetLayer() const { return m_layer; }
    // Per mille of the natural size, on both axes; 0 or less draws at 1000.
    void SetScale(int scalePermille) { m_scale = scalePermille; }
    int GetScale() const { return m_scale; }
    // Percent added to every colour channel (100 doubles, negative darkens).
    void SetBrightness(int percent) { m_brightness = percent; }
    int GetBrightness() const { return m_brightness; }
    // Colour (COLORREF, -1 = white) that every opaque pixel moves toward by the percent.
    void SetTintColor(std::uint32_t colorref) { m_tintColor = colorref; }
    std::uint32_t GetTintColor() const { return m_tintColor; }
    void SetTintPercent(int percent) { m_tintPercent = percent; }
    int GetTintPercent() const { return m_tintPercent; }
    // GIF frames advance (looping without end unless a loop count is set).
    void SetAnimate(bool animate) { m_animate = animate; }
    bool IsAnimate() const { return m_animate; }
    // Above 0: the sprite goes after that many passes of its animation.
    void SetLoopCount(int passes) { m_loopCount = passes; }
    int GetLoopCount() const { return m_loopCount; }
    // Above 0: the sprite goes that many milliseconds after it was added.
    void SetLifetime(int ms) { m_lifetimeMs = ms; }
    int GetLifetime() const { return m_lifetimeMs; }

    // The text as drawn (when not empty) or else the picture's first frame; 0 x 0 for neither
    // or an undecodable picture. Needs the GUI application for texts.
    CSpriteRendering GetRendering() const;

    // Platform-internal: decoded frames and text picture, shared with the sprites made from it.
    CSpriteSpecCache& GetCache() const;

private:
    void DropCache();

    std::string m_text;
    std::string m_font;
    std::uint32_t m_textColor = 0;
    std::shared_ptr<const std::vector<std::uint8_t>> m_picture;
    std::string m_pictureFile;
    std::shared_ptr<const std::vector<std::uint8_t>> m_sound;
    std::string m_soundFile;
    int m_layer = 0;
    int m_scale = SCALE_NATURAL;
    int m_brightness = 0;
    std::uint32_t m_tintColor = TINT_NONE;
    int m_tintPercent = 0;
    bool m_animate = false;
    int m_loopCount = 0;
    int m_lifetimeMs = 0;
    mutable std::shared_ptr<CSpriteSpecCache> m_cache;
};
