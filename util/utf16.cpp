/*
 * Converts text between UTF-8 and UTF-16, and counts or cuts UTF-8 text in UTF-16 code units.
 * Every UTF-8 walk goes through DecodeUtf8At, which moves at least one byte per call. A bad byte
 * therefore yields U+FFFD and decoding carries on. The reverse direction joins surrogate pairs and
 * then writes bytes through AppendUtf8. Counting and cutting share one width rule: a code point at
 * or above U+10000 takes two units, and any other takes one.
 */
#include "util/utf16.h"

#include <cstdint>

namespace {

// Stands in for each malformed UTF-8 byte and each unpaired surrogate.
constexpr char32_t CHAR_REPLACEMENT = 0xFFFD;

// Decodes one code point at `pos` and advances it; a malformed sequence consumes one byte and
// yields U+FFFD, so decoding always makes progress.
char32_t DecodeUtf8At(const std::string& text, std::size_t& pos) {
    const auto byteAt = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byteAt(pos);
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    int extra = 0;
    char32_t cp = 0;
    char32_t minimum = 0;
    // C0 and C1 are left out because they could only begin overlong two-byte forms, and F5 and
    // above would pass U+10FFFF. Those leads, and stray continuation bytes 0x80 to 0xBF, take the
    // final else branch.
    if (lead >= 0xC2 && lead <= 0xDF) {
        extra = 1;
        cp = lead & 0x1F;
        minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        extra = 2;
        cp = lead & 0x0F;
        minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        extra = 3;
        cp = lead & 0x07;
        minimum = 0x10000;
    } else {
        ++pos;
        return CHAR_REPLACEMENT;
    }
    // The last continuation byte sits at pos + extra, so that index must lie inside the text. A
    // cut-off "\xE4\xB8" at the end gives two U+FFFD: the lead fails here, then 0xB8 fails as a
    // lead.
    if (pos + static_cast<std::size_t>(extra) >= text.size()) {
        ++pos;
        return CHAR_REPLACEMENT;
    }
    for (int i = 1; i <= extra; ++i) {
        const unsigned char next = byteAt(pos + i);
        if ((next & 0xC0) != 0x80) {
            ++pos;
            return CHAR_REPLACEMENT;
        }
        cp = (cp << 6) | (next & 0x3F);
    }
    // Rejects overlong forms (E0 80 80 decodes to 0, which is below 0x800), values past U+10FFFF
    // from an F4 lead, and encoded surrogates.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++pos;
        return CHAR_REPLACEMENT;
    }
    pos += static_cast<std::size_t>(extra) + 1;
    return cp;
}

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

} // namespace

std::size_t CountUtf16Units(const std::string& text) {
    std::size_t units = 0;
    std::size_t pos = 0;
    while (pos < text.size())
        units += DecodeUtf8At(text, pos) >= 0x10000 ? 2 : 1;
    return units;
}

std::u16string Utf8ToUtf16(const std::string& text) {
    std::u16string out;
    // Each UTF-8 byte yields at most one UTF-16 unit, so the byte count bounds the result.
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        const char32_t cp = DecodeUtf8At(text, pos);
        if (cp >= 0x10000) {
            // Example: U+1F600 gives v = 0xF600, a high unit of 0xD800 + 0x3D = 0xD83D and a low
            // unit of 0xDC00 + 0x200 = 0xDE00.
            const char32_t v = cp - 0x10000;
            out += static_cast<char16_t>(0xD800 + (v >> 10));
            out += static_cast<char16_t>(0xDC00 + (v & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

std::string Utf16ToUtf8(const std::u16string& text) {
    std::string out;
    // No single unit yields more than three bytes, and a pair yields four bytes for two units, so
    // three per unit is an upper bound.
    out.reserve(text.size() * 3);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            AppendUtf8(out, 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) +
                                (static_cast<char32_t>(text[i + 1]) - 0xDC00));
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            AppendUtf8(out, CHAR_REPLACEMENT);
        } else {
            AppendUtf8(out, unit);
        }
    }
    return out;
}

std::string TruncateUtf16Units(const std::string& text, std::size_t units) {
    std::size_t used = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t next = pos;
        const std::size_t width = DecodeUtf8At(text, next) >= 0x10000 ? 2 : 1;
        // The result is a prefix of the original bytes, so malformed bytes pass through unchanged.
        // With units 2, "a😀b" gives "a", because the emoji would raise the count to 3.
        if (used + width > units)
            return text.substr(0, pos);
        used += width;
        pos = next;
    }
    return text;
}
