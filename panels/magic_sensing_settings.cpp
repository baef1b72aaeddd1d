/*
 * Stores the magic-sensing game's settings under fixed config keys and picks its answers. Rule
 * text is saved as base64 of its UTF-16 little-endian bytes; numbers are clamped to their ranges
 * when read, not when written. Answers are chosen from a millisecond clock, built from the local
 * date and time minus the zone's standard offset, taken modulo the number of phrases.
 */
#include "panels/magic_sensing_settings.h"

#include "config/constants.h"
#include "config/settings.h"
#include "platform/core/clock.h"
#include "util/base64.h"
#include "util/font_text.h"
#include "util/utf16.h"

#include <ctime>

namespace {

constexpr const char* KEY_RULE_TYPE = "sq_type";
constexpr const char* KEY_RULE_TEXT = "sq_text";
constexpr const char* KEY_RULE_FONT = "sq_font";
constexpr const char* KEY_RULE_COLOR = "sq_color";
constexpr const char* KEY_RULE_IMAGE = "sq_image";
constexpr const char* KEY_BRIGHTNESS = "sq_light";
constexpr const char* KEY_CLEAR_SECONDS = "sq_time";
constexpr const char* KEY_RESULT_FONT = "sqg_font";
constexpr const char* KEY_RESULT_COLOR = "sqg_color";

constexpr char BASE64_ALPHABET[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Days from 1970-01-01 to the civil date (proleptic Gregorian).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Months are shifted so the year starts in March and February's leap day falls at its end;
    // January and February count in the previous year. Example: 2000-03-01 gives era 5, yoe 0, doy
    // 0, so 5 × 146097 − 719468 = 11017.
    y -= m <= 2 ? 1 : 0;
    // Floors the division for negative years so each era is a whole 400-year block.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// The zone's standard offset east of UTC in seconds: of the two halves of the year, the one
// without daylight saving has the smaller offset.
long GetStandardOffsetSeconds(int year) {
    // Probes 1 January and 1 July at noon; a probe that fails is skipped, and if both fail the
    // offset is 0. Example: a zone at +1 hour in winter and +2 in summer gives 3600.
    long smallest = 0;
    bool found = false;
    for (int month : {0, 6}) {
        std::tm probe{};
        probe.tm_year = year - 1900;
        probe.tm_mon = month;
        probe.tm_mday = 1;
        probe.tm_hour = 12;
        // -1 lets mktime decide whether daylight saving applies on that date.
        probe.tm_isdst = -1;
        const std::time_t at = std::mktime(&probe);
        std::tm local{};
        if (at == static_cast<std::time_t>(-1) || localtime_r(&at, &local) == nullptr)
            continue;
        if (!found || local.tm_gmtoff < smallest)
            smallest = local.tm_gmtoff;
        found = true;
    }
    return smallest;
}

} // namespace

int ReadMagicRuleType() {
    // Default 1 equals KIND_TEXT; the panel writes this key directly in SetRuleType.
    return ReadConfigInt(KEY_RULE_TYPE, "1");
}

std::string ReadMagicRuleText() {
    return DecodeBase64Text(ReadConfigText(KEY_RULE_TEXT, ""));
}

void WriteMagicRuleText(const std::string& text) {
    // A longer value would be cut by the settings read and decode to a garbled last character.
    WriteConfigText(KEY_RULE_TEXT,
                    EncodeBase64Text(TruncateUtf16Units(text, LIMIT_MAGIC_RULE_UNITS)));
}

std::string ReadMagicRuleFont() {
    // Unlike the result font, the rule font defaults to the default font text.
    return ReadConfigText(KEY_RULE_FONT, GetDefaultFontText());
}

void WriteMagicRuleFont(const std::string& fontText) {
    WriteConfigText(KEY_RULE_FONT, fontText);
}

int ReadMagicRuleColor() {
    return ReadConfigColor(KEY_RULE_COLOR, "0");
}

void WriteMagicRuleColor(int colorref) {
    WriteConfigInt(KEY_RULE_COLOR, colorref);
}

std::string ReadMagicRuleImage() {
    return ReadConfigText(KEY_RULE_IMAGE, "");
}

void WriteMagicRuleImage(const std::string& path) {
    WriteConfigText(KEY_RULE_IMAGE, path);
}

int ReadMagicBrightness() {
    // Out-of-range stored values are clamped here; the writers store whatever they get.
    return ReadConfigIntInRange(KEY_BRIGHTNESS, "0", MAGIC_BRIGHTNESS_MIN, MAGIC_BRIGHTNESS_MAX);
}

void WriteMagicBrightness(int percent) {
    WriteConfigInt(KEY_BRIGHTNESS, percent);
}

int ReadMagicClearSeconds() {
    // Allows 0, below the spin minimum; ShowResult treats 0 as unset and takes the edit's value
    // instead.
    return ReadConfigIntInRange(KEY_CLEAR_SECONDS, "5", 0, MAGIC_CLEAR_SECONDS_MAX);
}

void WriteMagicClearSeconds(int seconds) {
    WriteConfigInt(KEY_CLEAR_SECONDS, seconds);
}

std::string ReadMagicResultFont() {
    // Defaults to empty; ShowResult stores the default font when it finds it empty.
    return ReadConfigText(KEY_RESULT_FONT, "");
}

void WriteMagicResultFont(const std::string& fontText) {
    WriteConfigText(KEY_RESULT_FONT, fontText);
}

int ReadMagicResultColor() {
    return ReadConfigColor(KEY_RESULT_COLOR, "0");
}

void WriteMagicResultColor(int colorref) {
    WriteConfigInt(KEY_RESULT_COLOR, colorref);
}

std::string EncodeBase64Bytes(const std::vector<std::uint8_t>& bytes) {
    std::string out;
    // Four characters for each started group of three bytes.
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        out += BASE64_ALPHABET[(v >> 18) & 63];
        out += BASE64_ALPHABET[(v >> 12) & 63];
        out += BASE64_ALPHABET[(v >> 6) & 63];
        out += BASE64_ALPHABET[v & 63];
    }
    const std::size_t rest = bytes.size() - i;
    // One leftover byte yields two characters and "==", two yield three characters and "=".
    // Example: "A" as UTF-16 is bytes 0x41 0x00, rest 2, v = 0x410000, giving "QQA=".
    if (rest == 1) {
        const std::uint32_t v = bytes[i] << 16;
        out += BASE64_ALPHABET[(v >> 18) & 63];
        out += BASE64_ALPHABET[(v >> 12) & 63];
        out += "==";
    } else if (rest == 2) {
        const std::uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8);
        out += BASE64_ALPHABET[(v >> 18) & 63];
        out += BASE64_ALPHABET[(v >> 12) & 63];
        out += BASE64_ALPHABET[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

std::string EncodeBase64Text(const std::string& text) {
    const std::u16string units = Utf8ToUtf16(text);
    std::vector<std::uint8_t> bytes;
    bytes.reserve(units.size() * 2);
    for (char16_t unit : units) {
        // Low byte first, so the encoded bytes are UTF-16 little-endian.
        bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    return EncodeBase64Bytes(bytes);
}

void CMagicAnswerList::LoadBuiltInAnswers() {
    phrases = LoadMagicAnswerPhrases();
}

std::int64_t CMagicAnswerList::GetAnswerClockMs() {
    const CLocalDateTime now = GetCurrentDateTime();
    const std::int64_t days =
        DaysFromCivil(now.year, static_cast<unsigned>(now.month), static_cast<unsigned>(now.day));
    const std::int64_t localMs =
        ((days * 24 + now.hour) * 60 + now.minute) * 60000 + now.second * 1000 + now.millisecond;
    // Subtracting the standard offset rather than the current one gives UTC outside daylight
    // saving and, for a one-hour shift, one hour later during it.
    return localMs - static_cast<std::int64_t>(GetStandardOffsetSeconds(now.year)) * 1000;
}

std::string CMagicAnswerList::PickAnswer() const {
    // Successive milliseconds step through the phrases in order.
    return PickAnswerAt(GetAnswerClockMs());
}

std::string CMagicAnswerList::PickAnswerAt(std::int64_t utcMs) const {
    // An empty list yields an empty answer and avoids a modulo by zero below.
    if (phrases.empty())
        return {};
    const auto n = static_cast<std::int64_t>(phrases.size());
    // % keeps the sign of utcMs; example: −7 % 3 is −1, corrected to index 2.
    std::int64_t index = utcMs % n;
    if (index < 0)
        index += n;
    return phrases[static_cast<std::size_t>(index)];
}
