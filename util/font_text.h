#pragma once

#include "platform/drawing/font.h"

#include <string>

// Font texts as the program writes them, the default font and text measuring.
// The default font's point size falls as the DPI scale rises (13 at 100 %, 8 at 200 %): a
// deliberate rule that keeps the old layouts, whose sizes are scaled separately.

// "face,size,bold,italic,underline,strikeout,0"; each flag "1" when non-zero.
std::string BuildFontText(const std::string& face, int size, int bold, int italic, int underline,
                          int strikeout);

// "宋体" at 13 points reduced for g_dpiScale, as the platform describes it: "宋体, 13, 0, 0, 0,
// 0, 0" at 100 %.
std::string GetDefaultFontText();
// The same with the given decimal size in place of 13; a size below 1 after the reduction gives
// the system's 9-point size.
std::string GetDefaultFontTextOfSize(const std::string& size);
// The reduced point size for a design size v at DPI scale s (the rule behind the two above).
int ReduceFontSizeForScale(int designSize, double scale);

int MeasureTextWidth(const std::string& text, const std::string& fontText);
int MeasureTextHeight(const std::string& text, const std::string& fontText);
// Height of the text in the default font + 6.
int GetDefaultLineHeight(const std::string& text);
// Size of "字" in the default font.
CSizeValue GetDefaultCharSize();
