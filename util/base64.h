#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Some program-wide texts (the product name, the controller caption, the magic rule) are kept as
// base64 of their UTF-16LE bytes. The decoder is lenient on purpose: stored values were written
// by hand and by older versions, so foreign characters decode as zero bits instead of failing.

// Standard alphabet. A CR or LF at the start of a group of four is skipped; any other character
// outside the alphabet counts as 0; decoding stops at a "=" in the third or fourth place of a
// group; a single character left over at the end is dropped.
std::vector<std::uint8_t> DecodeBase64Bytes(const std::string& text);

// The decoded bytes read as UTF-16LE up to the first zero character, returned as UTF-8.
// An odd last byte is read as the low byte of a final character.
std::string DecodeBase64Text(const std::string& text);
