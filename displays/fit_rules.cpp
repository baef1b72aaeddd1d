/*
 * Holds the numeric fit and wrap rules used by the displays. Scales are permille quotients that
 * are snapped and then floored into an int, and give 0 for anything unusable. Text is wrapped
 * every N UTF-16 units, where N is how many copies of a wide CJK character fit into a pixel width.
 * Surrogate pairs are never split.
 */
#include "displays/fit_rules.h"

#include "util/font_text.h"
#include "util/utf16.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// A fraction this close to one counts as the next whole number, so floating error such as
// 1999.9999999 floors to 2000, not 1999.
constexpr double SNAP_FRACTION = 0.999999;

// Floors a snapped quotient into a 32-bit scale; anything that is no usable number gives 0.
int FloorToScale(double quotient) {
    if (!std::isfinite(quotient))
        return 0;
    const double floored = std::floor(SnapQuotient(quotient));
    // Quotients outside the int range give 0 rather than a clipped scale.
    if (floored > std::numeric_limits<int>::max() || floored < std::numeric_limits<int>::min())
        return 0;
    return static_cast<int>(floored);
}

bool IsHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

} // namespace

double SnapQuotient(double quotient) {
    if (!std::isfinite(quotient))
        return quotient;
    const double whole = std::trunc(quotient);
    const double fraction = std::fabs(quotient - whole);
    if (fraction >= SNAP_FRACTION)
        return whole + (quotient < 0 ? -1.0 : 1.0);
    return quotient;
}

int ComputeFitPermille(double boxSize, double pictureSize) {
    // Written as a negated test so that NaN is rejected along with zero and negative sizes.
    if (!(pictureSize > 0))
        return 0;
    return FloorToScale(boxSize / pictureSize * 1000.0);
}

CFitScale ComputeFitScale(double boxWidth, double boxHeight, int pictureWidth, int pictureHeight) {
    return {ComputeFitPermille(boxWidth, pictureWidth),
            ComputeFitPermille(boxHeight, pictureHeight)};
}

int ComputeCharsPerLine(double widthPx, int wideCharWidthPx) {
    if (wideCharWidthPx <= 0)
        return 0;
    // Example: 430 pixels and a wide character 20 wide give 21 characters per line.
    return FloorToScale(widthPx / wideCharWidthPx);
}

std::string WrapTextEvery(const std::string& text, int charsPerLine) {
    if (charsPerLine <= 0)
        return text;
    const std::u16string units = Utf8ToUtf16(text);
    std::u16string wrapped;
    // Reserves one newline for every charsPerLine units.
    wrapped.reserve(units.size() + units.size() / static_cast<size_t>(charsPerLine));
    const size_t perLine = static_cast<size_t>(charsPerLine);
    size_t pos = 0;
    while (pos < units.size()) {
        // Counts UTF-16 units, not characters: "abcdef" every 4 gives "abcd\nef".
        size_t end = std::min(pos + perLine, units.size());
        // Never end a line between the two halves of a surrogate pair.
        if (end < units.size() && IsHighSurrogate(units[end - 1]))
            ++end;
        if (pos > 0)
            wrapped += u'\n';
        wrapped.append(units, pos, end - pos);
        pos = end;
    }
    return Utf16ToUtf8(wrapped);
}

std::string WrapTextAtWidth(const std::string& text, const std::string& fontText, double widthPx) {
    if (text.empty())
        return text;
    // Measures a wide CJK character, so lines are sized for the widest glyphs; a zero width per
    // character leaves the text unwrapped.
    return WrapTextEvery(text, ComputeCharsPerLine(widthPx, MeasureTextWidth("我", fontText)));
}

std::string WrapTextToWidth(const std::string& text, const std::string& fontText) {
    return WrapTextAtWidth(text, fontText, WRAP_WIDTH_CUSTOM_MODULE);
}

std::string WrapRuleText(const std::string& text, const std::string& fontText) {
    return WrapTextAtWidth(text, fontText, WRAP_WIDTH_MAGIC_RULE);
}
