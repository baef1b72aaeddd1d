/*
 * Turns font texts into CGdiFont values, those values into QFonts, and measures text with them.
 * ConstructFromText splits the text into at most seven trimmed pieces, reads each field by its own
 * rule and keeps the size as a pixel height at the screen's vertical DPI; GetPointSize and
 * ToDescription convert it back. ToQFont installs the face substitution once before building a
 * QFont, and MeasureText builds one for QFontMetrics. ToInstalledFamily and FromInstalledFamily
 * map the system face to its substitute family and back.
 */
#include "platform/drawing/font.h"

#include "platform/drawing/font_internal.h"
#include "platform/drawing/screen.h"

#include <QFontMetrics>
#include <QGuiApplication>

#include <algorithm>
#include <climits>
#include <cmath>
#include <mutex>
#include <vector>

const char* const FONT_SYSTEM_FACE = "宋体";

namespace {

constexpr int COUNT_FONT_FIELDS = 7;
constexpr const char* FONT_SONG_SUBSTITUTE = "AR PL UMing CN";

std::string TrimControls(const std::string& piece) {
    std::size_t begin = 0;
    std::size_t end = piece.size();
    // Only bytes 32 or below are cut; UTF-8 bytes of multi-byte characters are all 0x80 or above,
    // so no character is split.
    while (begin < end && static_cast<unsigned char>(piece[begin]) <= 32)
        ++begin;
    while (end > begin && static_cast<unsigned char>(piece[end - 1]) <= 32)
        --end;
    return piece.substr(begin, end - begin);
}

std::vector<std::string> SplitFontText(const std::string& text) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        // When no comma is left, comma - start wraps around and substr takes the rest: "Arial,,1"
        // gives "Arial", "" and "1", the empty piece keeping its place.
        pieces.push_back(TrimControls(text.substr(start, comma - start)));
        // The seventh piece ends at the next comma, so whatever follows it is dropped.
        if (comma == std::string::npos || pieces.size() == COUNT_FONT_FIELDS)
            break;
        start = comma + 1;
    }
    return pieces;
}

// Leading decimal integer (blanks, sign, digits; the rest ignored), clamped to the int range.
int ReadLeadingInt(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Stopping just past INT_MAX + 1 keeps the long long from overflowing on long digit runs
        // while still letting "-2147483648" reach INT_MIN; "99999999999" gives INT_MAX, "12pt"
        // gives 12.
        if (value > static_cast<long long>(INT_MAX) + 1)
            break;
    }
    value = negative ? -value : value;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

// Faces are limited in UTF-16 units; cut without splitting a surrogate pair.
std::string LimitFace(const std::string& face) {
    std::size_t units = 0;
    std::size_t pos = 0;
    while (pos < face.size()) {
        const unsigned char lead = static_cast<unsigned char>(face[pos]);
        // The UTF-8 lead byte gives the sequence length; only four-byte sequences take two UTF-16
        // units. With 30 units used, a four-byte character would need 32 and is cut off whole.
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        const std::size_t width = length == 4 ? 2 : 1;
        if (units + width > static_cast<std::size_t>(CGdiFont::LEN_FACE_MAX))
            return face.substr(0, pos);
        units += width;
        pos += length;
    }
    return face;
}

void InstallSubstitutions() {
    static std::once_flag once;
    std::call_once(once, [] {
        // call_once makes the substitution process-wide and installed only once, whichever thread
        // builds the first QFont.
        QFont::insertSubstitution(QString::fromUtf8(FONT_SYSTEM_FACE),
                                  QString::fromUtf8(FONT_SONG_SUBSTITUTE));
    });
}

} // namespace

QString ToInstalledFamily(const std::string& face) {
    if (face == FONT_SYSTEM_FACE)
        return QString::fromUtf8(FONT_SONG_SUBSTITUTE);
    return QString::fromStdString(face);
}

std::string FromInstalledFamily(const QString& family) {
    // The font database lists the family with its region suffix ("AR PL UMing CN", "... TW").
    if (family.startsWith(QStringLiteral("AR PL UMing")))
        return FONT_SYSTEM_FACE;
    return family.toStdString();
}

int PointsToPixels(int points) {
    // At 96 DPI, 9 points give 9 * 96 / 72 = 12 pixels.
    return static_cast<int>(std::lround(static_cast<double>(points) * GetScreenDpiY() / 72.0));
}

CGdiFont::CGdiFont()
    : m_face(FONT_SYSTEM_FACE), m_pixelHeight(PointsToPixels(SIZE_SYSTEM_POINTS)) {}

void CGdiFont::ConstructFromText(const std::string& fontText) {
    *this = CGdiFont();
    const std::vector<std::string> pieces = SplitFontText(fontText);
    const auto piece = [&](std::size_t i) { return i < pieces.size() ? pieces[i] : std::string(); };
    if (!piece(0).empty())
        m_face = LimitFace(piece(0));
    if (const int points = ReadLeadingInt(piece(1)); points > 0)
        m_pixelHeight = PointsToPixels(std::min(points, SIZE_MAX_POINTS));
    if (pieces.size() > 2)
        m_weight = piece(2) == "1" ? WEIGHT_BOLD : WEIGHT_NORMAL;
    m_italic = piece(3) == "1";
    m_underline = piece(4) == "1";
    m_strikeOut = piece(5) == "1";
    if (!piece(6).empty())
        m_angle = ReadLeadingInt(piece(6)) % ANGLE_FULL_TURN;
}

void CGdiFont::ConstructFromFace(const std::string& face, int points) {
    *this = CGdiFont();
    m_face = LimitFace(face);
    if (points >= 1)
        m_pixelHeight = PointsToPixels(points);
}

int CGdiFont::GetPointSize() const {
    const int dpi = GetScreenDpiY();
    // The inverse of PointsToPixels: 12 pixels at 96 DPI give 9 points; a DPI of 0 or less gives 0
    // instead of dividing by it.
    return dpi > 0 ? static_cast<int>(std::lround(m_pixelHeight * 72.0 / dpi)) : 0;
}

std::string CGdiFont::ToDescription() const {
    const auto flag = [](bool on) { return on ? "1" : "0"; };
    // A comma in the face would split it into extra fields on reading, so the face is left empty
    // and a reader falls back to the system face.
    std::string text = m_face.find(',') == std::string::npos ? m_face : std::string();
    text += ", " + std::to_string(GetPointSize());
    text += std::string(", ") + flag(m_weight >= WEIGHT_BOLD);
    text += std::string(", ") + flag(m_italic);
    text += std::string(", ") + flag(m_underline);
    text += std::string(", ") + flag(m_strikeOut);
    text += ", " + std::to_string(m_angle);
    return text;
}

QFont ToQFont(const CGdiFont& font) {
    InstallSubstitutions();
    QFont qfont(QString::fromStdString(font.GetFace()));
    // A pixel height of 0 or less is raised to 1 pixel.
    qfont.setPixelSize(std::max(1, font.GetPixelHeight()));
    qfont.setWeight(font.GetWeight() >= CGdiFont::WEIGHT_BOLD ? QFont::Bold : QFont::Normal);
    qfont.setItalic(font.IsItalic());
    qfont.setUnderline(font.IsUnderline());
    qfont.setStrikeOut(font.IsStrikeOut());
    return qfont;
}

QFont ToQFont(const std::string& fontText) {
    CGdiFont font;
    font.ConstructFromText(fontText);
    return ToQFont(font);
}

CSizeValue MeasureText(const std::string& text, const CGdiFont& font) {
    // QFontMetrics needs a QGuiApplication; with none, or only a QCoreApplication, the size is 0 x
    // 0.
    if (text.empty() || qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
        return {};
    const QFontMetrics metrics(ToQFont(font));
    return {metrics.horizontalAdvance(QString::fromStdString(text)), metrics.height()};
}

CSizeValue MeasureText(const std::string& text, const std::string& fontText) {
    CGdiFont font;
    font.ConstructFromText(fontText);
    return MeasureText(text, font);
}
