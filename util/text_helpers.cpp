#include "util/text_helpers.h"

#include <algorithm>

namespace {
bool IsTrimmed(char c) {
    return static_cast<unsigned char>(c) <= 32;
}
} // namespace

std::string TrimText(const std::string& text) {
    const auto begin = std::find_if_not(text.begin(), text.end(), IsTrimmed);
    const auto end = std::find_if_not(text.rbegin(), std::make_reverse_iterator(begin), IsTrimmed);
    return std::string(begin, end.base());
}

bool IsBlankText(const std::string& text) {
    return TrimText(text).empty();
}

std::string RemoveSpaces(const std::string& text) {
    std::string out = TrimText(text);
    out.erase(std::remove(out.begin(), out.end(), ' '), out.end());
    return out;
}

namespace {

// Bytes of the UTF-8 sequence starting at `at`; 1 for a byte that starts no whole sequence.
std::size_t MeasureUtf8Sequence(const std::string& text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = lead < 0xC0   ? 1
                               : lead < 0xE0 ? 2
                               : lead < 0xF0 ? 3
                               : lead < 0xF8 ? 4
                                             : 1;
    if (length == 1 || at + length > text.size())
        return 1;
    for (std::size_t i = 1; i < length; ++i)
        if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80)
            return 1;
    return length;
}

// The text up to the first character that would pass the limits; lines counts line breaks as
// the starts of new lines, else the whole text is one line.
std::string CutTextAtUnits(const std::string& text, std::size_t limitUnits, bool lines) {
    std::size_t units = 0;
    std::size_t lineUnits = 0;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = MeasureUtf8Sequence(text, at);
        // Four bytes make a character outside the BMP: a surrogate pair.
        const std::size_t characterUnits = length == 4 ? 2 : 1;
        const bool lineBreak = lines && (text[at] == '\n' || text[at] == '\r');
        if (units + characterUnits > limitUnits ||
            (!lineBreak && lineUnits + characterUnits > LIMIT_BOX_LINE_UNITS))
            return text.substr(0, at);
        units += characterUnits;
        lineUnits = lineBreak ? 0 : lineUnits + characterUnits;
        at += length;
    }
    return text;
}

} // namespace

std::string CutTextForBox(const std::string& text) {
    return CutTextAtUnits(text, LIMIT_BOX_TEXT_UNITS, true);
}

std::string CutTextForLine(const std::string& text) {
    return CutTextAtUnits(text, LIMIT_BOX_LINE_UNITS, false);
}
