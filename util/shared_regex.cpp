/*
 * Wraps std::wregex so that ECMAScript patterns match on whole code points. Texts go from UTF-8 to
 * UTF-16 to wchar_t, with surrogate pairs joined, and results come back the same way. CRegex keeps
 * the last pattern it compiled and whether it compiled. CountMatchEntries and Replace act only
 * after a successful SetPattern. CountRegexMatches drives the one program-wide g_sharedRegex, so
 * each call with a new pattern replaces the pattern compiled before it.
 */
#include "util/shared_regex.h"

#include "util/utf16.h"

namespace {

// wchar_t holds a whole code point on Linux, so each character is one regex unit.
std::wstring ToWide(const std::string& text) {
    const std::u16string units = Utf8ToUtf16(text);
    std::wstring out;
    out.reserve(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t unit = units[i];
        // Joins a surrogate pair. For example, D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
        // 0x1F600.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units.size()) {
            out +=
                static_cast<wchar_t>(0x10000 + ((unit - 0xD800) << 10) + (units[i + 1] - 0xDC00));
            ++i;
        } else {
            out += static_cast<wchar_t>(unit);
        }
    }
    return out;
}

std::string FromWide(const std::wstring& text) {
    std::u16string units;
    units.reserve(text.size());
    for (const wchar_t c : text) {
        const auto cp = static_cast<char32_t>(c);
        // Splits back into a pair. For example, 0x1F600 minus 0x10000 is 0xF600, giving D800 +
        // 0x3D = D83D and DC00 + 0x200 = DE00.
        if (cp >= 0x10000) {
            units += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
            units += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            units += static_cast<char16_t>(cp);
        }
    }
    return Utf16ToUtf8(units);
}

} // namespace

CRegex g_sharedRegex;

bool CRegex::SetPattern(const std::string& pattern) {
    // The same pattern compiled before is not compiled again; a pattern that failed is tried
    // again.
    if (m_valid && pattern == m_pattern)
        return true;
    // The pattern is stored even when it fails, so m_valid alone decides whether later calls act.
    m_pattern = pattern;
    try {
        m_regex.assign(ToWide(pattern), std::regex_constants::ECMAScript);
        m_valid = true;
    } catch (const std::regex_error&) {
        m_valid = false;
    }
    return m_valid;
}

int CRegex::CountMatchEntries(const std::string& text) {
    if (!m_valid)
        return 0;
    const std::wstring wide = ToWide(text);
    int count = 0;
    auto from = wide.cbegin();
    std::wsmatch match;
    auto flags = std::regex_constants::match_default;
    try {
        while (std::regex_search(from, wide.cend(), match, m_regex, flags)) {
            // match.size() is 1 plus the group count, whether or not each group took part. For
            // example, "(a)(b)?" on "aa" counts 2 × 3 = 6.
            count += static_cast<int>(match.size());
            // An empty match would be found again at the same place forever.
            if (match.length(0) == 0)
                break;
            from = match[0].second;
            // match_prev_avail lets ^ and \b see the character before the new start instead of
            // treating it as the text's start.
            flags |= std::regex_constants::match_prev_avail;
        }
    } catch (const std::regex_error&) {
        // Too complex for the matcher: what was counted so far stands.
    }
    return count;
}

std::string CRegex::Replace(const std::string& text, const std::string& replacement) {
    if (!m_valid)
        return text;
    try {
        return FromWide(std::regex_replace(ToWide(text), m_regex, ToWide(replacement)));
    } catch (const std::regex_error&) {
        return text;
    }
}

std::string CRegex::Replace(const std::string& text, const std::string& pattern,
                            const std::string& replacement) {
    // When the pattern fails to compile, m_valid is false and Replace returns the text unchanged.
    SetPattern(pattern);
    return Replace(text, replacement);
}

int CountRegexMatches(const std::string& text, const std::string& pattern) {
    if (!g_sharedRegex.SetPattern(pattern))
        return 0;
    return g_sharedRegex.CountMatchEntries(text);
}
