#pragma once

#include "util/json_document.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The round document: the JSON object kept in live_ju.jujson with a preset nine-grid round's
// day, number, name, notes and prizes. Stored compact with members in ascending key order
// ("day", "imgs", "index", "msg", "name"; an item "img", "name", "price") and characters
// outside ASCII as themselves.

// One prize of a round, as the round editor writes it.
struct CRoundItem {
    std::string name;
    std::string img; // full path of the prize picture
    std::int32_t price = 0;
};

// One prize as its readers show it: every member as text.
struct CRoundItemTexts {
    std::string name;
    std::string img;
    std::string price;
};

// Builds the document the round editor stores: day as a 64-bit day stamp, index as the round
// number, name and msg as given (the editor trims them), one item per prize in list order.
CJsonDocument BuildRoundDocument(std::int64_t day, std::int32_t index, std::string_view name,
                                 std::string_view msg, const std::vector<CRoundItem>& items);

// Reads one item text of the document's "imgs"; nothing when the text is not a JSON object.
// A missing member reads as the empty text.
std::optional<CRoundItemTexts> ReadRoundItem(std::string_view itemText);

// A prize value as the editor lists it: "0" within 0.000001 of zero, otherwise up to 15
// significant digits in the shortest of plain and exponent form ("12.5", "1E+15"), with "."
// as the decimal point whatever the locale.
std::string FormatPriceValue(double value);

// The stored price of a listed value: the integer formed by the optional sign and the digits
// at the start of the text after leading white space (so "12.5" gives 12 and "1E+15" gives 1),
// 0 without digits, clamped to the 32-bit range.
std::int32_t ReadPriceInt(std::string_view text);
