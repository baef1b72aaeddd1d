#pragma once

#include <cstddef>
#include <string>

// Access to the settings file: one key of section "sys" of the config.ini whose path the
// application object holds. Every read goes to the file and every write reaches it at once;
// there is no settings cache and nothing is saved at exit. Without an application object or a
// config path, reads give their defaults and writes do nothing and return false.

// Longest value a read returns, in UTF-16 units; longer values come back cut to it.
constexpr std::size_t CONFIG_MAX_VALUE_UNITS = 10239;

// The key's value, or `defaultText` when the file or the key is missing. A key present with an
// empty value gives the empty text.
std::string ReadConfigText(const std::string& key, const std::string& defaultText);

// `ReadConfigText` of the key, converted like _wtoi: leading blanks skipped, an optional sign,
// then decimal digits up to the first other character. No digits gives 0 (so an empty default
// means 0); values beyond the 32-bit range give the nearest limit.
int ReadConfigInt(const std::string& key, const std::string& defaultText);

// Ranges settings integers are held to as they are read: config.ini is a text anyone may edit,
// and no stored number may overflow the arithmetic it reaches.
// Positions of dragged sprites and players: they are written from mouse positions, which are
// 16-bit window coordinates.
constexpr int POS_CONFIG_MIN = -32768;
constexpr int POS_CONFIG_MAX = 32767;
// Colours as 0x00BBGGRR, -1 for "no colour chosen".
constexpr int COLOR_CONFIG_MIN = -1;
constexpr int COLOR_CONFIG_MAX = 0xFFFFFF;

// `ReadConfigInt` of the key held to [low, high].
int ReadConfigIntInRange(const std::string& key, const std::string& defaultText, int low, int high);
// A stored position, held to [POS_CONFIG_MIN, POS_CONFIG_MAX].
int ReadConfigPosition(const std::string& key, const std::string& defaultText);
// A stored colour, held to [COLOR_CONFIG_MIN, COLOR_CONFIG_MAX].
int ReadConfigColor(const std::string& key, const std::string& defaultText);

// Writes key=value at once; false when the file could not be written.
bool WriteConfigText(const std::string& key, const std::string& value);

// The value as decimal text, negative ones with a leading "-", then as `WriteConfigText`.
bool WriteConfigInt(const std::string& key, int value);
