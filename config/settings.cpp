/*
 * Reads and writes single keys of section "sys" in the settings file whose path the application
 * object holds, and turns stored text into held integers. Every read passes through
 * ReadConfigText, which falls back to the default when no path is known and cuts over-long values.
 * The integer readers parse that text with ConvertLeadingInt, and the ranged readers then clamp
 * the result.
 */
#include "config/settings.h"

#include "config/app_config.h"
#include "platform/system/ini_file.h"
#include "util/utf16.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace {

constexpr const char* TEXT_CONFIG_SECTION = "sys";

const std::string* GetConfigPathOrNull() {
    if (g_app == nullptr || g_app->GetConfigPath().empty())
        return nullptr;
    return &g_app->GetConfigPath();
}

bool IsLeadingBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// _wtoi: the longest leading decimal number, saturated at the 32-bit limits.
int ConvertLeadingInt(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && IsLeadingBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // A negative number may reach 2147483648 in magnitude, one more than a positive one, so the
    // limit is computed in 64 bits, where negating INT_MIN cannot overflow; e.g. "-99999999999"
    // stops at 2147483648 and gives INT_MIN.
    const std::int64_t limit = negative ? -static_cast<std::int64_t>(INT_MIN) : INT_MAX;
    std::int64_t magnitude = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        magnitude = magnitude * 10 + (text[i] - '0');
        if (magnitude > limit)
            magnitude = limit; // keep scanning digits, the result stays at the limit
    }
    return static_cast<int>(negative ? -magnitude : magnitude);
}

} // namespace

std::string ReadConfigText(const std::string& key, const std::string& defaultText) {
    const std::string* path = GetConfigPathOrNull();
    std::string value =
        path ? ReadProfileString(*path, TEXT_CONFIG_SECTION, key, defaultText) : defaultText;
    // Values that fit are returned byte for byte; only an over-long one is re-encoded to cut it.
    if (value.size() > CONFIG_MAX_VALUE_UNITS && CountUtf16Units(value) > CONFIG_MAX_VALUE_UNITS)
        value = TruncateUtf16Units(value, CONFIG_MAX_VALUE_UNITS);
    return value;
}

int ReadConfigInt(const std::string& key, const std::string& defaultText) {
    return ConvertLeadingInt(ReadConfigText(key, defaultText));
}

int ReadConfigIntInRange(const std::string& key, const std::string& defaultText, int low,
                         int high) {
    // Clamping comes after parsing, so a value first saturated at a 32-bit limit still lands in
    // range; e.g. a stored position of 99999 reads as 32767.
    return std::clamp(ReadConfigInt(key, defaultText), low, high);
}

int ReadConfigPosition(const std::string& key, const std::string& defaultText) {
    return ReadConfigIntInRange(key, defaultText, POS_CONFIG_MIN, POS_CONFIG_MAX);
}

int ReadConfigColor(const std::string& key, const std::string& defaultText) {
    return ReadConfigIntInRange(key, defaultText, COLOR_CONFIG_MIN, COLOR_CONFIG_MAX);
}

bool WriteConfigText(const std::string& key, const std::string& value) {
    const std::string* path = GetConfigPathOrNull();
    if (path == nullptr)
        return false;
    return WriteProfileString(*path, TEXT_CONFIG_SECTION, key, value);
}

bool WriteConfigInt(const std::string& key, int value) {
    // std::to_string writes plain decimal with a leading '-' for negatives, which
    // ConvertLeadingInt reads back to the same value.
    return WriteConfigText(key, std::to_string(value));
}
