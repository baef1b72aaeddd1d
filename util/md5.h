#pragma once

#include <cstdint>
#include <string>
#include <vector>

// MD5 fingerprints as 32 upper-case hexadecimal digits, the form the update document uses.

std::string ComputeMd5Hex(const std::vector<std::uint8_t>& bytes);
// Streams the file in chunks; a missing or unreadable file hashes as empty content.
std::string ComputeFileMd5Hex(const std::string& path);
