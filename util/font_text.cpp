/*
 * Builds and measures font texts. The default font text comes from a fixed template whose face and
 * size are split out, the size reduced for g_dpiScale, and a CGdiFont built from them gives its
 * description, which the measuring helpers pass to MeasureText.
 */
#include "util/font_text.h"

#include "platform/drawing/screen.h"
#include "util/text_builder.h"
#include "util/text_helpers.h"

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

constexpr const char* FONT_DEFAULT_TEMPLATE = "宋体,13,0,0,0,0,0";
constexpr const char* FONT_DEFAULT_SIZE = "13";
constexpr const char* TEXT_CHAR_SAMPLE = "字";
constexpr int SIZE_LINE_EXTRA = 6;

// Pieces of a font text with empty pieces dropped, as the template is read.
std::vector<std::string> SplitNonEmpty(const std::string& text) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (;;) {
        // With no comma left, comma - start wraps past the text's end, so substr takes the rest;
        // "a,,b" gives {"a","b"}, moving later pieces forward.
        const std::size_t comma = text.find(',', start);
        std::string piece = TrimText(text.substr(start, comma - start));
        if (!piece.empty())
            pieces.push_back(std::move(piece));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return pieces;
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    // The search resumes after the inserted text, so a replacement containing from is not replaced
    // again.
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

std::string DefaultFontTextOfTemplate(const std::string& fontTemplate) {
    const std::vector<std::string> pieces = SplitNonEmpty(fontTemplate);
    const std::string face = pieces.empty() ? std::string() : pieces[0];
    // Only the face and size pieces are used; a missing or non-numeric size gives 0.
    const int designSize = pieces.size() > 1 ? std::atoi(pieces[1].c_str()) : 0;
    CGdiFont font;
    font.ConstructFromFace(face, ReduceFontSizeForScale(designSize, g_dpiScale));
    return font.ToDescription();
}

} // namespace

// For ("Arial", 12, 2, 0, 0, 0) the text is "Arial,12,1,0,0,0,0": any non-zero flag writes 1.
std::string BuildFontText(const std::string& face, int size, int bold, int italic, int underline,
                          int strikeout) {
    const auto flag = [](int value) { return value != 0 ? "1" : "0"; };
    CTextBuilder builder;
    builder.Append(face).Append(",").Append(std::to_string(size));
    builder.Append(",").Append(flag(bold)).Append(",").Append(flag(italic));
    builder.Append(",").Append(flag(underline)).Append(",").Append(flag(strikeout));
    builder.Append(",").Append("0");
    return builder.GetText();
}

int ReduceFontSizeForScale(int designSize, double scale) {
    const double v = designSize;
    // A scale near zero skips fmod; the quotient is then infinite or NaN and the check below
    // returns 0.
    const double remainder = std::fabs(scale) < 0.000001 ? 0.0 : std::fmod(v, scale);
    double q = v / scale;
    double whole = 0;
    const double fraction = std::modf(q, &whole);
    // 13 / 1.3 must give 10, not 9.999999...: a quotient this close to the next whole number is it.
    if (std::fabs(fraction) >= 0.999999)
        q = whole + (q < 0 ? -1.0 : 1.0);
    if (!std::isfinite(q) || std::fabs(q) > 1e9)
        return 0;
    // A positive remainder adds 2: 13 at scale 2.0 has remainder 1 and quotient 6.5, giving 6 + 2
    // = 8; at 1.5 it is 8 + 2 = 10; at 1.0 it stays 13.
    return static_cast<int>(std::trunc(q)) + (remainder > 0 ? 2 : 0);
}

std::string GetDefaultFontText() {
    return DefaultFontTextOfTemplate(FONT_DEFAULT_TEMPLATE);
}

std::string GetDefaultFontTextOfSize(const std::string& size) {
    // Every "13" in the template becomes the given size, so "20" gives "宋体,20,0,0,0,0,0" before
    // the reduction.
    return DefaultFontTextOfTemplate(ReplaceAll(FONT_DEFAULT_TEMPLATE, FONT_DEFAULT_SIZE, size));
}

int MeasureTextWidth(const std::string& text, const std::string& fontText) {
    return MeasureText(text, fontText).width;
}

int MeasureTextHeight(const std::string& text, const std::string& fontText) {
    return MeasureText(text, fontText).height;
}

int GetDefaultLineHeight(const std::string& text) {
    return MeasureTextHeight(text, GetDefaultFontText()) + SIZE_LINE_EXTRA;
}

CSizeValue GetDefaultCharSize() {
    return MeasureText(TEXT_CHAR_SAMPLE, GetDefaultFontText());
}
