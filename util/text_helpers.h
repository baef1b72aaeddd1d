#pragma once

#include <string>

// Trimming as the program's input checks expect it: only characters with code 32 or below count
// as blanks (the ideographic space U+3000 is kept, so a text of it is not blank).

// Copy without leading and trailing characters of code 32 or below.
std::string TrimText(const std::string& text);
// True when the text is empty after trimming.
bool IsBlankText(const std::string& text);
// The trimmed text with every remaining " " removed; tabs and other blanks inside stay.
std::string RemoveSpaces(const std::string& text);
