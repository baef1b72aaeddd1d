/*
 * Decodes base64 leniently and then reads the resulting bytes as UTF-16LE text. The input is first
 * turned into UTF-16 units, so groups of four are counted in units, not bytes. DecodeBase64Text
 * goes through DecodeBase64Bytes and stops at the first zero character.
 */
#include "util/base64.h"

#include "util/utf16.h"

namespace {

// The input is walked in UTF-16 units so that a non-ASCII character takes one place in a group,
// as it did for the Windows program that wrote these texts.
std::uint8_t DecodeBase64Char(char16_t c) {
    if (c >= u'A' && c <= u'Z')
        return static_cast<std::uint8_t>(c - u'A');
    if (c >= u'a' && c <= u'z')
        return static_cast<std::uint8_t>(c - u'a' + 26);
    if (c >= u'0' && c <= u'9')
        return static_cast<std::uint8_t>(c - u'0' + 52);
    if (c == u'+')
        return 62;
    if (c == u'/')
        return 63;
    return 0;
}

} // namespace

std::vector<std::uint8_t> DecodeBase64Bytes(const std::string& text) {
    std::vector<std::uint8_t> out;
    if (text.empty())
        return out;
    const std::u16string units = Utf8ToUtf16(text);
    const std::size_t n = units.size();
    // About three bytes for every four units, plus room for a short last group.
    out.reserve(n / 4 * 3 + 4);
    std::size_t i = 0;
    while (i < n) {
        // A line break is only skipped where a group of four would begin, because i moves by four
        // inside a group.
        if (units[i] == u'\r' || units[i] == u'\n') {
            ++i;
            continue;
        }
        if (i + 1 >= n)
            break;
        const std::uint8_t a = DecodeBase64Char(units[i]);
        const std::uint8_t b = DecodeBase64Char(units[i + 1]);
        // The first byte is a's six bits followed by b's top two; "QQ==" gives a = b = 16, hence
        // 0x41, and decoding then stops at the "=".
        out.push_back(static_cast<std::uint8_t>((a << 2) | (b >> 4)));
        if (i + 2 >= n || units[i + 2] == u'=')
            break;
        const std::uint8_t c = DecodeBase64Char(units[i + 2]);
        out.push_back(static_cast<std::uint8_t>(((b & 0x0F) << 4) | (c >> 2)));
        if (i + 3 >= n || units[i + 3] == u'=')
            break;
        const std::uint8_t d = DecodeBase64Char(units[i + 3]);
        out.push_back(static_cast<std::uint8_t>(((c & 0x03) << 6) | d));
        i += 4;
    }
    return out;
}

std::string DecodeBase64Text(const std::string& text) {
    const std::vector<std::uint8_t> bytes = DecodeBase64Bytes(text);
    std::u16string units;
    units.reserve(bytes.size() / 2 + 1);
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        // A lone last byte gets a high byte of 0.
        const std::uint8_t high = i + 1 < bytes.size() ? bytes[i + 1] : 0;
        const char16_t unit = static_cast<char16_t>(bytes[i] | (high << 8));
        if (unit == 0)
            break;
        units += unit;
    }
    return Utf16ToUtf8(units);
}
