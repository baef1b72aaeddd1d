#pragma once

#include <string>
#include <string_view>

// One key of one section of an INI file, read or written at the moment it is needed: a value
// written is what the next read sees, and a change another program makes is seen at the next
// read. The file's content is kept between reads only while its size, times and inode stay the
// same.
//
// Only a regular file of at most a few megabytes is read, opened without blocking; a pipe, a
// device, a folder or a larger file reads as a missing one (every key gives its default) and is
// never replaced by a write.
//
// Files are UTF-8 (a leading UTF-8 byte-order mark is accepted). Section and key names are
// compared without regard to ASCII case and with the blanks around them ignored; a value is
// trimmed of blanks, and one pair of matching quotes around it is removed. Writes put such values
// back in quotes, so every text that fits on one line reads back exactly as it was written.

// The value of `key` in `section`, or `defaultValue` when the file, the section or the key is
// missing. A key that is present with nothing after "=" gives the empty text.
std::string ReadProfileString(const std::string& path, std::string_view section,
                              std::string_view key, const std::string& defaultValue);

// Sets `key` in `section` to `value`, creating the file and the section when they are missing and
// keeping every other line as it was. The whole file is written to a temporary file in the same
// folder and renamed over the old one, so a crash leaves either the old or the new file, never a
// torn one. False, with the file untouched, when the file cannot be read or replaced, when the
// result would be past the bound, or when the key or the value cannot be stored on one line (line
// breaks, "=" in the key, an empty key).
bool WriteProfileString(const std::string& path, std::string_view section, std::string_view key,
                        std::string_view value);
