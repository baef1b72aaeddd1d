#pragma once

#include "platform/core/object_base.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The magic-sensing game's settings in config.ini, read key by key on every use and written at
// once. The rule text is stored as base64 of its UTF-16LE units.

// Longest rule text that survives the settings file's read cut unchanged, in UTF-16 units.
inline constexpr std::size_t LIMIT_MAGIC_RULE_UNITS = 3839;

// The ranges of the brightness and clear-time spins; the readers hold stored values to them (a
// clear time of 0, an emptied key, stays 0 so that it is replaced at the next answer).
constexpr int MAGIC_BRIGHTNESS_MIN = -100;
constexpr int MAGIC_BRIGHTNESS_MAX = 100;
constexpr int MAGIC_CLEAR_SECONDS_MIN = 1;
constexpr int MAGIC_CLEAR_SECONDS_MAX = 60;

int ReadMagicRuleType();
std::string ReadMagicRuleText();
// Stores at most LIMIT_MAGIC_RULE_UNITS units, so that what is stored reads back exactly.
void WriteMagicRuleText(const std::string& text);
std::string ReadMagicRuleFont();
void WriteMagicRuleFont(const std::string& fontText);
int ReadMagicRuleColor();
void WriteMagicRuleColor(int colorref);
std::string ReadMagicRuleImage();
void WriteMagicRuleImage(const std::string& path);
int ReadMagicBrightness();
void WriteMagicBrightness(int percent);
int ReadMagicClearSeconds();
void WriteMagicClearSeconds(int seconds);
std::string ReadMagicResultFont();
void WriteMagicResultFont(const std::string& fontText);
int ReadMagicResultColor();
void WriteMagicResultColor(int colorref);

// Standard base64 with "=" padding and no line breaks.
std::string EncodeBase64Bytes(const std::vector<std::uint8_t>& bytes);
// Base64 of the text's UTF-16LE units, without a terminating zero.
std::string EncodeBase64Text(const std::string& text);

// The game's answers and whether a game is running.
class CMagicAnswerList : public CObjectBase {
public:
    // Fills the list with the built-in answers (the same list on every call).
    void LoadBuiltInAnswers();
    // The answer of the current moment: no randomness, the index moves on by one every
    // millisecond of UTC time (the zone's standard offset, never daylight saving).
    std::string PickAnswer() const;
    // The same for a given moment in UTC milliseconds since 1970.
    std::string PickAnswerAt(std::int64_t utcMs) const;
    // Milliseconds the answer clock reads now.
    static std::int64_t GetAnswerClockMs();

    std::vector<std::string> phrases;
    int running = 0;
};
