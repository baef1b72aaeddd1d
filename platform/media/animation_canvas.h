#pragma once

#include "platform/controls/win_control.h"
#include "platform/drawing/sprite_spec.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class QImage;

// Canvas mouse events (arguments after sender and tag).
// Left button down: id of the topmost sprite with a visible pixel under the cursor, 0 for none.
inline constexpr CEventKey<int> EVT_CANVAS_LBUTTON_DOWN{60};
inline constexpr CEventKey<> EVT_CANVAS_LBUTTON_UP{61};
// Right button down: id of the sprite under the cursor, 0 for none.
inline constexpr CEventKey<int> EVT_CANVAS_RBUTTON_DOWN{62};
inline constexpr CEventKey<> EVT_CANVAS_RBUTTON_UP{63};
// Mouse moved: x, y in canvas pixels, and the sprite pressed with the left button (0 when the
// button is up or was pressed on no sprite, -1 when that sprite has been removed since).
inline constexpr CEventKey<int, int, int> EVT_CANVAS_MOUSE_MOVE{64};
// Wheel turned: signed steps, one per notch (delta / 120), positive away from the user.
inline constexpr CEventKey<int> EVT_CANVAS_WHEEL{65};
// Left double click: the sprite under the cursor (0 for none); raised before the canvas event.
inline constexpr CEventKey<int> EVT_SPRITE_DBLCLK{66};
// Every left double click on the canvas, on a sprite or not.
inline constexpr CEventKey<> EVT_CANVAS_DBLCLK{67};

// A position on the canvas, in canvas pixels.
struct CCanvasPoint {
    int x = 0;
    int y = 0;
};

// What the canvas knows of one sprite.
struct CSpriteRecord {
    int id = 0;
    std::string name;
    int layer = 0;
    int x = 0;
    int y = 0;
    int scaleX = 1000; // per mille of the natural width
    int scaleY = 1000;
    int brightness = 0;
    std::uint32_t tintColor = CSpriteSpec::TINT_NONE;
    int tintPercent = 0;
    std::string text;
    std::string font;
    std::uint32_t textColor = 0;
    bool hasPicture = false; // a decodable picture is set
    int naturalWidth = 0;    // of what is drawn (text or picture), before scaling
    int naturalHeight = 0;
    bool animate = false;
    int frameCount = 0;
    int frame = 0;     // index of the frame shown now
    int loopCount = 0; // 0 = endless
    int passesDone = 0;
    std::int64_t lifetimeLeftMs = 0; // 0 = no lifetime
};

// The live room's picture: named sprites stacked by layer (equal layers in the order they were
// added) over a background picture stretched across the whole canvas. Sprites are texts or
// pictures (GIF frames animate) with a per-mille scale, brightness, tint, loop count, lifetime
// and an appear sound. Time comes from the platform clock, so virtual time in tests drives
// animations and lifetimes.
//
// The window repaints only the rectangles that changed, and the frame changes that fall due close
// together in one paint, every animation drawn from its own clock (a shared paint shows a frame
// at most a quarter of its time late, never a 20-ms frame, and never changes an animation's
// tempo), so a room at rest costs little; what it shows after each paint is what
// RenderInto draws for the moment of that paint. A picture too large to decode on the UI thread
// (a 1080p GIF) is decoded on the shared decoding pool and shows, and starts, once ready.
//
// Handle copies share one canvas. Without a window every operation does nothing: AddSprite and
// FindSpriteByName give -1, queries give empty records. Destroying the window drops its sprites.
// UI thread only.
class CAnimationCanvas : public CWinControl {
public:
    static constexpr std::uint32_t COLOR_KEEP = 0xFF000000;
    // The system's button face, shown where there is no background picture.
    static constexpr std::uint32_t COLOR_DEFAULT_BACKGROUND = 0xF0F0F0;
    // Scaled and brightened pictures and texts kept by all the sprites of one canvas together,
    // so that a steady room only blits (a picture shown at its natural size costs nothing). A
    // picture blown up far beyond its file (a strip 1 pixel wide spread across the room, 450 x
    // 4500) is kept while it fits and else scaled as it is shown. An animation's frames are kept
    // by its stream at the size drawn (a loop that fits its budget whole, a longer one a few
    // frames at a time); only a kept loop's brightened or tinted frames count here. The program
    // with its controller open takes about 80 MB besides.
    static constexpr std::int64_t LIMIT_KEPT_FRAME_BYTES = 64LL * 1024 * 1024;

    CAnimationCanvas();
    CAnimationCanvas(const CAnimationCanvas& other) = default;
    CAnimationCanvas& operator=(const CAnimationCanvas& other) = default;

    // New sprite at (x, y) (its top-left corner) from the description's text, or else its
    // picture; it goes above every sprite of a lower or equal layer and plays the description's
    // sound. Ids start at 1 and are never reused. -1 without a window. `reserved` is unused.
    int AddSprite(const CSpriteSpec& spec, int x, int y, int reserved, const std::string& name);
    // Id of the topmost sprite with exactly that name; -1 when none.
    int FindSpriteByName(const std::string& name) const;
    // An id that names no sprite does nothing (so do all the operations below).
    void RemoveSprite(int id);
    void MoveSprite(int id, int x, int y);
    // Per mille of the natural size; y <= 0 means the same as x; x <= 0 ignores the call.
    void SetSpriteScale(int id, int scaleX, int scaleY);
    void SetSpriteBrightness(int id, int percent);
    // Empty font keeps the font, COLOR_KEEP keeps the colour, an empty text shows the picture.
    void SetSpriteText(int id, const std::string& text, const std::string& fontText,
                       std::uint32_t colorref);
    // Replaces the picture (the animation starts again at its first frame); empty bytes clear it.
    void SetSpritePicture(int id, const std::vector<std::uint8_t>& bytes);
    void SetSpritePicture(int id, std::vector<std::uint8_t>&& bytes);
    // The same from a picture file, read off the UI thread when it is large (as
    // CSpriteSpec::SetPictureFile); a file that cannot be read clears the picture.
    void SetSpritePictureFile(int id, const std::string& path);
    void SetSpriteLoopForever(int id);
    // The sprite goes that many milliseconds from now (0 or less: it stays).
    void SetSpriteLifetime(int id, int ms);
    std::optional<CSpriteRecord> FindSprite(int id) const;
    std::string GetSpriteName(int id) const;
    int GetSpriteTop(int id) const;
    // Every sprite from the bottom to the top.
    std::vector<CSpriteRecord> ListSprites() const;
    // Where the left button last went down (a double click is the second press of its pair);
    // (0, 0) before the first press. The press event names only the sprite, and the pointer
    // need not have moved over the canvas before it (the first click after start, or a window
    // above the room going away), so a drag takes hold here and not where the mouse was last
    // seen.
    CCanvasPoint GetPressPoint() const;

    // The picture file stretched over the whole canvas; the empty path leaves the plain background
    // colour. False, with the background shown before kept, when the file is missing or cannot be
    // decoded (cut short, a format without a reader).
    bool SetBackgroundFile(const std::string& path);
    // The built-in background picture.
    void SetDefaultBackground();
    void SetBackgroundColor(std::uint32_t colorref);

    // The canvas as shown now (background and sprites at the current time); a null picture
    // without a window.
    QImage Grab() const;
    // Draws the canvas into target (made or re-made at the canvas size when it differs).
    void RenderInto(QImage& target) const;
};
