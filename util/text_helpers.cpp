#include "util/text_helpers.h"

#include "util/utf16.h"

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

std::string CutTextForBox(const std::string& text) {
    // A UTF-8 text never has more UTF-16 units than bytes.
    if (text.size() <= LIMIT_BOX_TEXT_UNITS || CountUtf16Units(text) <= LIMIT_BOX_TEXT_UNITS)
        return text;
    return TruncateUtf16Units(text, LIMIT_BOX_TEXT_UNITS);
}
