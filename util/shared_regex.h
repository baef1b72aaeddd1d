#pragma once

#include "platform/core/object_base.h"

#include <regex>
#include <string>

// Regular expressions with the ECMAScript grammar, case-sensitive. Matching runs on whole
// characters (not UTF-8 bytes), so Chinese ranges such as "[^一-龥]" work.
// Not thread-safe: the one shared object g_sharedRegex is used on the UI thread only.
class CRegex : public CObjectBase {
public:
    // Compiles the pattern unless it is the one already compiled; false when it does not compile.
    bool SetPattern(const std::string& pattern);
    // Number of match-result entries over all matches of the compiled pattern in the text
    // (1 for each whole match plus 1 per capture group), searching on from where the previous
    // match ended. An empty match counts once and ends the search. 0 without a valid pattern.
    int CountMatchEntries(const std::string& text);
    // The text with every match of the compiled pattern replaced; the text unchanged without a
    // valid pattern.
    std::string Replace(const std::string& text, const std::string& replacement);
    // Compiles the pattern, then replaces every match (ECMAScript replacement format).
    std::string Replace(const std::string& text, const std::string& pattern,
                        const std::string& replacement);

private:
    std::string m_pattern;
    bool m_valid = false;
    std::wregex m_regex;
};

extern CRegex g_sharedRegex;

// g_sharedRegex compiles the pattern and counts its match entries in the text; 0 when nothing
// matches or the pattern does not compile.
int CountRegexMatches(const std::string& text, const std::string& pattern);
