#pragma once

#include "platform/core/clock.h"
#include "util/text_helpers.h"

#include <cstdint>
#include <string>
#include <vector>

// Decoding and wording of the update document's fields for the download panel.

// Hexadecimal digits to bytes, two digits per byte in either case; a trailing odd digit is
// ignored. False (and no bytes) when any other character appears.
bool DecodeHexBytes(const std::string& hex, std::vector<std::uint8_t>& bytes);
// UTF-16LE bytes up to the first 0 character, as UTF-8; a trailing odd byte is ignored.
std::string DecodeUtf16LeText(const std::vector<std::uint8_t>& bytes);
// The version text: hexadecimal UTF-16LE. Digits up to the first non-hex character count.
std::string DecodeVersionText(const std::string& hex);

// Reads "2026-12-09", "2026年12月9日", "2026/12/9 10:30" and the like: year (up to four
// digits), month and day, optionally hour, minute and second (up to two digits each), each number
// followed by its unit character or a separator (- . / :, and a blank after the day). False for
// anything else or an impossible date.
bool ReadDateText(const std::string& text, CLocalDateTime& dateTime);
// The date read from the text in the long Chinese style ("2026年12月9日", then "10时30分" etc.
// when the time is not midnight); a text that cannot be read gives 1 January of the year 100.
std::string FormatReleaseDate(const std::string& text);
// "%d年%d月%d日" of the date, no zero padding.
std::string FormatDayText(const CLocalDateTime& dateTime);

// Bytes as megabytes rounded half up to two decimals, without trailing zeros ("0", "1", "1.5").
std::string FormatMegabytes(std::int64_t bytes);

// The release notes: a heading line, then every non-blank ";" item trimmed and ended with ";"
// and CR LF. Each item with its ";", and then the whole, is cut to what a box lays out
// (`CutTextForBox`).
std::string FormatReleaseNotes(const std::string& heading, const std::string& body);

// The download address from the enciphered "url": all blocks must decrypt with the key, and the
// address must be HTTPS without control characters; otherwise there is no address.
std::string DecryptDownloadAddress(const std::string& publicKeyPem, const std::string& hex);

// "{0}" replaced everywhere by the value.
std::string FillTemplate(const std::string& format, const std::string& value);
