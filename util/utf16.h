#pragma once

#include <cstddef>
#include <string>

// Texts are UTF-8 throughout the program, but every rule that counts characters (layout widths,
// wrap rules, length limits, read cuts) counts UTF-16 code units, as the Windows program did.
// Malformed input never throws: each bad UTF-8 sequence or lone surrogate becomes U+FFFD.

// Number of UTF-16 code units the UTF-8 text takes (a character outside the BMP counts 2).
std::size_t CountUtf16Units(const std::string& text);

std::u16string Utf8ToUtf16(const std::string& text);
std::string Utf16ToUtf8(const std::u16string& text);

// The first `units` UTF-16 units of the text, as UTF-8. A surrogate pair cut in half by the
// limit is dropped rather than split.
std::string TruncateUtf16Units(const std::string& text, std::size_t units);
