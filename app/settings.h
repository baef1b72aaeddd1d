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

// Writes key=value at once; false when the file could not be written.
bool WriteConfigText(const std::string& key, const std::string& value);

// The value as decimal text, negative ones with a leading "-", then as `WriteConfigText`.
bool WriteConfigInt(const std::string& key, int value);
