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

// What a box lays out of an outside text (a stored script or answer, the release notes), in
// UTF-16 units. A box wraps its whole text on every change, at a cost that grows with the square
// of the longest run without a line break: an endless word froze the window for seconds.
// Longest run without a line break.
constexpr std::size_t LIMIT_BOX_LINE_UNITS = 8192;
// Longest text, far above any script or answer.
constexpr std::size_t LIMIT_BOX_TEXT_UNITS = 32768;
// The text up to the first character that would pass either limit, byte for byte, so the part
// shown reads exactly as stored up to the cut; the cut falls between characters, never inside a
// UTF-8 sequence or a surrogate pair. A text within both limits is returned as it is.
std::string CutTextForBox(const std::string& text);
// What a single-line box or a list row shows of an outside text: one line, so the whole of it is
// one run, cut like CutTextForBox at LIMIT_BOX_LINE_UNITS (line breaks count as characters).
std::string CutTextForLine(const std::string& text);
