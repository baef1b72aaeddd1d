/*
 * Builds and reads the JSON pieces of a nine-grid round and converts prices between text and
 * numbers without using the locale. BuildRoundDocument writes the members day, index, name, msg
 * and imgs, each prize an object with name, img and price; ReadRoundItem takes one such prize text
 * apart again.
 */
#include "data/round_document.h"

#include <charconv>
#include <cmath>
#include <limits>

CJsonDocument BuildRoundDocument(std::int64_t day, std::int32_t index, std::string_view name,
                                 std::string_view msg, const std::vector<CRoundItem>& items) {
    CJsonArrayDocument prizes;
    CJsonDocument item;
    for (const CRoundItem& prize : items) {
        item.SetText("name", prize.name).SetText("img", prize.img).SetInt("price", prize.price);
        // The prize goes in as a parsed copy of its bytes, so resetting item afterwards leaves the
        // array as it is.
        prizes.AppendParsed(item.ToBytes());
        item.Reset();
    }
    CJsonDocument document;
    document.SetInt64("day", day)
        .SetInt("index", index)
        .SetText("name", name)
        .SetText("msg", msg)
        .SetValue("imgs", prizes);
    return document;
}

std::optional<CRoundItemTexts> ReadRoundItem(std::string_view itemText) {
    CJsonDocument item;
    if (!item.Parse(itemText) || !item.IsObject())
        return std::nullopt;
    return CRoundItemTexts{item.GetText("name"), item.GetText("img"), item.GetText("price")};
}

std::string FormatPriceValue(double value) {
    // Values within a millionth of zero, -0.0 included, print as "0"; 0.0000005 gives "0" instead
    // of "5E-07".
    if (std::fabs(value) <= 0.000001)
        return "0";
    // to_chars in general form with a precision is printf's "%.15g" without the locale.
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::general, 15);
    std::string text(buffer, result.ptr);
    for (char& c : text)
        if (c == 'e')
            c = 'E';
        else if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A'); // "inf" and "nan" as printf's %G writes them
    return text;
}

// Reads like atoi with clamping: leading whitespace, one sign, then digits up to the first other
// character. " -12.9x" gives -12, "abc" and "" give 0, "99999999999" gives 2147483647 and
// "-2147483648" stays exact.
std::int32_t ReadPriceInt(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || (text[at] >= '\t' && text[at] <= '\r')))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    constexpr std::int64_t LIMIT_MAX = std::numeric_limits<std::int32_t>::max();
    constexpr std::int64_t LIMIT_MIN = std::numeric_limits<std::int32_t>::min();
    std::int64_t magnitude = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        // Past the 32-bit range the value only clamps, so stop growing it there.
        if (magnitude <= LIMIT_MAX + 1)
            magnitude = magnitude * 10 + (text[at] - '0');
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value > LIMIT_MAX)
        return std::numeric_limits<std::int32_t>::max();
    if (value < LIMIT_MIN)
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}
