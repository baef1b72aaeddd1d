/*
 * Decodes and words the fields of an update document for the download panel, and shares no state
 * between calls. The version text goes hex digits to bytes (DecodeHexBytes) to UTF-16LE text
 * (DecodeUtf16LeText). A release date is parsed by ReadDateText and then written in the long
 * Chinese style. The download address is hex cipher that RsaPublicDecryptBlocks turns into
 * UTF-16LE text, which is then checked before it is returned. The sizes, release notes and
 * templates are plain string work.
 */
#include "update/update_texts.h"

#include "util/rsa_blocks.h"
#include "util/utf16.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace {

// Gives -1 for any character that is not a hex digit, and callers test for it with "< 0".
int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
    static constexpr int DAYS[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Only called after ReadDateText has checked that month is 1..12, so DAYS stays in bounds;
    // 2024-02 gives 29, and 1900-02 gives 28 because 1900 is divisible by 100 but not by 400.
    return month == 2 && IsLeapYear(year) ? 29 : DAYS[month - 1];
}

// One number of up to maxDigits digits at pos; false when none is there.
bool ReadNumber(const std::string& text, std::size_t& pos, int maxDigits, int& value) {
    value = 0;
    int digits = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        // A fifth year digit, as in "20245-1-1", fails at once, which also keeps value far from
        // int overflow.
        if (++digits > maxDigits)
            return false;
        value = value * 10 + (text[pos] - '0');
        ++pos;
    }
    return digits > 0;
}

bool SkipText(const std::string& text, std::size_t& pos, const char* what) {
    const std::size_t length = std::strlen(what);
    if (text.compare(pos, length, what) != 0)
        return false;
    pos += length;
    return true;
}

// The unit or separator after a number; index 2 (the day) also takes a blank.
bool SkipUnit(const std::string& text, std::size_t& pos, int index) {
    static constexpr const char* UNITS[] = {"年", "月", "日", "时", "分", "秒"};
    if (SkipText(text, pos, UNITS[index]))
        return true;
    // Any of the separators is accepted after any number, so "2026:12:09" reads as well as
    // "2026-12-09".
    if (pos < text.size() && std::strchr("-./:", text[pos]) != nullptr) {
        ++pos;
        return true;
    }
    if (index == 2 && pos < text.size() && text[pos] == ' ') {
        ++pos;
        return true;
    }
    return false;
}

} // namespace

bool DecodeHexBytes(const std::string& hex, std::vector<std::uint8_t>& bytes) {
    bytes.clear();
    // Stops before an odd trailing digit; that digit is only checked for being hex below, never
    // decoded: "abc" gives the byte 0xAB and true, while "abz" gives false.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        const int high = HexValue(hex[i]);
        const int low = HexValue(hex[i + 1]);
        if (high < 0 || low < 0) {
            bytes.clear();
            return false;
        }
        bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
    }
    if (hex.size() % 2 == 1 && HexValue(hex.back()) < 0) {
        bytes.clear();
        return false;
    }
    return true;
}

std::string DecodeUtf16LeText(const std::vector<std::uint8_t>& bytes) {
    std::u16string text;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        // Low byte first: the bytes 0x41 0x00 give 'A'.
        const auto unit = static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
        if (unit == 0)
            break;
        text.push_back(unit);
    }
    return Utf16ToUtf8(text);
}

std::string DecodeVersionText(const std::string& hex) {
    // Counts the leading hex digits, so "41004200zz" decodes only its first 8 digits, to "AB".
    std::size_t valid = 0;
    while (valid < hex.size() && HexValue(hex[valid]) >= 0)
        ++valid;
    std::vector<std::uint8_t> bytes;
    DecodeHexBytes(hex.substr(0, valid), bytes);
    return DecodeUtf16LeText(bytes);
}

bool ReadDateText(const std::string& text, CLocalDateTime& dateTime) {
    int values[6] = {0, 0, 0, 0, 0, 0};
    static constexpr int MAX_DIGITS[] = {4, 2, 2, 2, 2, 2};
    std::size_t pos = 0;
    int count = 0;
    // Each pass reads a number and then its unit. The loop ends when the text runs out after
    // either, so "2026/12/9 10:30" gives five numbers and "2026年12月9日" ends just after its unit.
    while (count < 6) {
        if (!ReadNumber(text, pos, MAX_DIGITS[count], values[count]))
            return false;
        ++count;
        if (pos == text.size())
            break;
        if (!SkipUnit(text, pos, count - 1))
            return false;
        if (pos == text.size())
            break;
    }
    // Fewer than three numbers ("2026-12") fails, as does text left over after six numbers.
    if (pos != text.size() || count < 3)
        return false;
    const int year = values[0];
    const int month = values[1];
    const int day = values[2];
    if (year < 100 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
        return false;
    if (values[3] > 23 || values[4] > 59 || values[5] > 59)
        return false;
    // Reset first so that fields not read here, such as the milliseconds, take their default
    // values.
    dateTime = CLocalDateTime{};
    dateTime.year = year;
    dateTime.month = month;
    dateTime.day = day;
    dateTime.hour = values[3];
    dateTime.minute = values[4];
    dateTime.second = values[5];
    return true;
}

std::string FormatDayText(const CLocalDateTime& dateTime) {
    return std::to_string(dateTime.year) + "年" + std::to_string(dateTime.month) + "月" +
           std::to_string(dateTime.day) + "日";
}

std::string FormatReleaseDate(const std::string& text) {
    CLocalDateTime date;
    // Unreadable text still produces a date text, never an empty one.
    if (!ReadDateText(text, date)) {
        date = CLocalDateTime{};
        date.year = 100;
    }
    std::string result = FormatDayText(date);
    // The time is written down to its last non-zero part: 10:30:00 gives "10时30分", and 10:00:05
    // gives "10时0分5秒".
    if (date.second != 0) {
        result += std::to_string(date.hour) + "时" + std::to_string(date.minute) + "分" +
                  std::to_string(date.second) + "秒";
    } else if (date.minute != 0) {
        result += std::to_string(date.hour) + "时" + std::to_string(date.minute) + "分";
    } else if (date.hour != 0) {
        result += std::to_string(date.hour) + "时";
    }
    return result;
}

std::string FormatMegabytes(std::int64_t bytes) {
    // 1048576 bytes is one megabyte. For 1572864 bytes, x is 1.5, t is 150.000001 and whole is
    // 150, which prints "1.5"; the small nudge keeps a half that lies just below .5 in binary on
    // the upper side.
    const double x = static_cast<double>(bytes) / 1048576.0;
    if (std::fabs(x) < 0.000001)
        return "0";
    const double t = std::fabs(x) * 100.0 + 0.000001;
    double whole = std::floor(t);
    if (t - whole >= 0.5)
        whole += 1.0;
    // Rounding works on the magnitude, so a negative half rounds away from zero and copysign then
    // restores the sign.
    const double rounded = std::copysign(whole / 100.0, x);
    // Independent of the locale: a German desktop must not turn 1.5 into "1,5".
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, rounded, std::chars_format::general, 15);
    return std::string(buffer, result.ptr);
}

std::string FormatReleaseNotes(const std::string& heading, const std::string& body) {
    std::string notes = heading + "\r\n";
    std::size_t start = 0;
    // "<=" lets the piece after the last ";" (or the whole body when there is none) be handled;
    // end + 1 then passes size() and ends the loop.
    while (start <= body.size()) {
        std::size_t end = body.find(';', start);
        if (end == std::string::npos)
            end = body.size();
        std::size_t first = start;
        std::size_t last = end;
        // Trims spaces, tabs, CR, LF and other control bytes; the unsigned cast keeps UTF-8 bytes
        // of 0x80 and above from being trimmed.
        while (first < last && static_cast<unsigned char>(body[first]) <= 32)
            ++first;
        while (last > first && static_cast<unsigned char>(body[last - 1]) <= 32)
            --last;
        // Empty or blank-only items, as in ";;", add nothing.
        if (last > first) {
            // Each item on its own, so that one endless item leaves the others readable; a cut
            // item loses its ";" with the rest of it.
            notes += CutTextForBox(body.substr(first, last - first) + ";") + "\r\n";
        }
        start = end + 1;
    }
    return CutTextForBox(notes);
}

std::string DecryptDownloadAddress(const std::string& publicKeyPem, const std::string& hex) {
    std::vector<std::uint8_t> cipher;
    // Unlike DecodeHexBytes, an odd digit count is refused here rather than having its last digit
    // ignored.
    if (hex.size() % 2 != 0 || !DecodeHexBytes(hex, cipher) || cipher.empty())
        return {};
    const std::string address = DecodeUtf16LeText(RsaPublicDecryptBlocks(publicKeyPem, cipher));
    // The installer is started without further questions: only an address that came whole
    // from the publisher, over HTTPS, is used.
    if (address.rfind("https://", 0) != 0)
        return {};
    // Bytes of 0x80 and above (UTF-8 characters) pass; only ASCII control bytes and DEL reject the
    // address.
    for (unsigned char c : address)
        if (c < 0x20 || c == 0x7F)
            return {};
    return address;
}

std::string FillTemplate(const std::string& format, const std::string& value) {
    std::string result = format;
    static const std::string PLACEHOLDER = "{0}";
    // The search resumes after the inserted value, so a value that itself contains "{0}" is not
    // expanded again; "v{0}/{0}" with "2" gives "v2/2".
    for (std::size_t at = result.find(PLACEHOLDER); at != std::string::npos;
         at = result.find(PLACEHOLDER, at + value.size()))
        result.replace(at, PLACEHOLDER.size(), value);
    return result;
}
