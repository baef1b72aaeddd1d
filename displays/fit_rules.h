#pragma once

#include <string>

// Per-mille scales of a picture on the live-room canvas (1000 = natural size).
struct CFitScale {
    int x = 0;
    int y = 0;
};

// A quotient whose fraction is within a millionth of the next whole number counts as that
// number, so 402 / 100 * 1000 = 4019.9999999999995 gives 4020, not 4019.
double SnapQuotient(double quotient);

// floor(snap(box / picture * 1000)). A picture without a size (not decodable) gives 0, never an
// infinite quotient cast to an integer; 0 is a scale the canvas ignores.
int ComputeFitPermille(double boxSize, double pictureSize);

// Stretches a picture of pictureWidth x pictureHeight to fill the box exactly; the axes are
// scaled independently.
CFitScale ComputeFitScale(double boxWidth, double boxHeight, int pictureWidth, int pictureHeight);

// Characters per line of the wrap rule: floor(snap(widthPx / wideCharWidthPx)). A font whose
// wide character measures nothing gives 0, which means "one line holding the whole text".
int ComputeCharsPerLine(double widthPx, int wideCharWidthPx);

// Cuts the text from its start into pieces of charsPerLine UTF-16 units joined by "\n".
// A surrogate pair is never split (a UTF-8 text cannot hold half of one); such a piece grows by
// one unit. charsPerLine <= 0 leaves the text unchanged.
std::string WrapTextEvery(const std::string& text, int charsPerLine);

// Wraps at widthPx using the width of "我" in the font text as the width of every character.
std::string WrapTextAtWidth(const std::string& text, const std::string& fontText, double widthPx);

// The custom-module text wrap (430 pixels) and the magic-sensing rule wrap (420 pixels).
std::string WrapTextToWidth(const std::string& text, const std::string& fontText);
std::string WrapRuleText(const std::string& text, const std::string& fontText);

inline constexpr double WRAP_WIDTH_CUSTOM_MODULE = 430.0;
inline constexpr double WRAP_WIDTH_MAGIC_RULE = 420.0;
