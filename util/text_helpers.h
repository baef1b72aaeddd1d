#pragma once

#include <cstddef>
#include <string>

// Trimming as the program's input checks expect it: only characters with code 32 or below count
// as blanks (the ideographic space U+3000 is kept, so a text of it is not blank).

// Copy without leading and trailing characters of code 32 or below.
std::string TrimText(const std::string& text);
// True when the text is empty after trimming.
bool IsBlankText(const std::string& text);
// The trimmed text with every remaining " " removed; tabs and other blanks inside stay.
std::string RemoveSpaces(const std::string& text);

// Longest part, in UTF-16 units, of an outside text (a stored script or answer, an item of the
// release notes) that a box lays out: a box wraps its text on every change, and a long text
// without a break froze the window for seconds.
constexpr std::size_t LIMIT_BOX_TEXT_UNITS = 4096;
// The text up to LIMIT_BOX_TEXT_UNITS units, cut between characters (never inside a UTF-8
// sequence or a surrogate pair); a text within the limit is returned as it is.
std::string CutTextForBox(const std::string& text);
