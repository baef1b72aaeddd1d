#pragma once

#include <string>

// Fonts are carried through the program as font texts: seven comma-separated fields (face, size
// in points, bold, italic, underline, strikeout, angle in tenths of a degree). The program writes
// them joined with "," and the platform's description joins them with ", "; both read alike.
// The face "宋体" stays in every font text; the platform draws it with an installed Song-style
// CJK face, so measurements are the same on every machine.

// Width and height in pixels.
struct CSizeValue {
    int width = 0;
    int height = 0;
};

// A font made from a font text: plain values, no toolkit object, so it can be built anywhere
// (also before the application exists). Sizes are kept as the character height in pixels.
class CGdiFont {
public:
    static constexpr int SIZE_SYSTEM_POINTS = 9;
    static constexpr int LEN_FACE_MAX = 31; // UTF-16 units
    static constexpr int WEIGHT_NORMAL = 400;
    static constexpr int WEIGHT_BOLD = 700;
    static constexpr int ANGLE_FULL_TURN = 3600;
    // The largest point size the font chooser offers; font texts asking for more are held to
    // it, since they come from a settings file anyone may edit.
    static constexpr int SIZE_MAX_POINTS = 512;

    // The system GUI font.
    CGdiFont();

    // Reads a font text. Pieces are trimmed of characters with code 32 or below, empty pieces
    // keep their places, pieces after the seventh are ignored, and every missing or empty field
    // keeps the system GUI font's value. Size is used when above 0, up to SIZE_MAX_POINTS; bold,
    // italic, underline and strikeout are on only for exactly "1"; the angle is taken modulo 3600.
    void ConstructFromText(const std::string& fontText);
    // Face at a point size, weight 400, no styles, angle 0; a size below 1 keeps the system size.
    void ConstructFromFace(const std::string& face, int points);

    // "face, size, bold, italic, underline, strikeout, angle" with the size converted back from
    // the pixel height; the face is left out when it holds a ",", so the text stays readable.
    std::string ToDescription() const;

    const std::string& GetFace() const { return m_face; }
    int GetPixelHeight() const { return m_pixelHeight; }
    int GetPointSize() const;
    int GetWeight() const { return m_weight; }
    bool IsItalic() const { return m_italic; }
    bool IsUnderline() const { return m_underline; }
    bool IsStrikeOut() const { return m_strikeOut; }
    int GetAngle() const { return m_angle; }

    bool operator==(const CGdiFont& other) const = default;

private:
    std::string m_face;
    int m_pixelHeight = 0;
    int m_weight = WEIGHT_NORMAL;
    bool m_italic = false;
    bool m_underline = false;
    bool m_strikeOut = false;
    int m_angle = 0;
};

// Face of the system GUI font, the font used where a font text names none.
extern const char* const FONT_SYSTEM_FACE;

// Character height in pixels of a point size at the screen's vertical DPI, rounded.
int PointsToPixels(int points);

// Width and height of the text drawn on one line in the font (empty text: 0 x 0). Needs the
// GUI application (works offscreen); without one it measures 0 x 0.
CSizeValue MeasureText(const std::string& text, const CGdiFont& font);
CSizeValue MeasureText(const std::string& text, const std::string& fontText);
