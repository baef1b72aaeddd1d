#include "platform/drawing/picture_internal.h"

#include "platform/drawing/font_internal.h"

#include <QBuffer>
#include <QByteArray>
#include <QFont>
#include <QFontMetrics>
#include <QImageReader>
#include <QPainter>
#include <QStringList>
#include <QTransform>

#include <algorithm>

namespace {

// Wraps the bytes without copying: the reader only lives inside one call.
QByteArray WrapBytes(const char* data, std::size_t size) {
    if (data == nullptr || size == 0)
        return {};
    return QByteArray::fromRawData(data, static_cast<qsizetype>(size));
}

// Reads bytes whose signature names a common format with that format's reader alone. Left to
// find the format, Qt asks every image plugin (TIFF, WebP, MNG...) in turn, loading them all and
// their libraries; the room's first picture would pay for that at every start. Other bytes are
// still recognised by their content.
void NameKnownFormat(QImageReader& reader, const QByteArray& bytes) {
    static constexpr struct {
        const char* signature;
        const char* format;
    } KNOWN_SIGNATURES[] = {
        {"\x89PNG\r\n\x1a\n", "png"},
        {"\xff\xd8\xff", "jpeg"},
        {"GIF87a", "gif"},
        {"GIF89a", "gif"},
    };
    for (const auto& known : KNOWN_SIGNATURES) {
        if (bytes.startsWith(known.signature)) {
            reader.setFormat(known.format);
            reader.setAutoDetectImageFormat(false);
            return;
        }
    }
}

int ClampByte(int value) {
    return std::clamp(value, 0, 255);
}

} // namespace

CPictureFrames DecodePictureFrames(const char* data, std::size_t size, bool allFrames) {
    CPictureFrames out;
    QByteArray bytes = WrapBytes(data, size);
    if (bytes.isEmpty())
        return out;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    NameKnownFormat(reader, bytes);
    reader.setAutoTransform(false);
    std::int64_t budget = LIMIT_MAX_FRAME_BYTES;
    while (static_cast<int>(out.frames.size()) < LIMIT_MAX_FRAMES) {
        QImage image = reader.read();
        if (image.isNull())
            break;
        if (image.format() != QImage::Format_ARGB32_Premultiplied)
            image.convertTo(QImage::Format_ARGB32_Premultiplied);
        budget -= image.sizeInBytes();
        if (budget < 0)
            break;
        int delay = reader.nextImageDelay();
        if (delay < DELAY_MIN_FRAME_MS)
            delay = DELAY_FALLBACK_FRAME_MS;
        out.frames.push_back(std::move(image));
        out.delaysMs.push_back(delay);
        out.totalMs += delay;
        if (!allFrames || !reader.supportsAnimation() || !reader.canRead())
            break;
    }
    return out;
}

QImage DecodePictureImage(const char* data, std::size_t size) {
    CPictureFrames frames = DecodePictureFrames(data, size, false);
    return frames.IsEmpty() ? QImage() : frames.frames.front();
}

QSize ReadPictureSize(const char* data, std::size_t size) {
    QByteArray bytes = WrapBytes(data, size);
    if (bytes.isEmpty())
        return {};
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        NameKnownFormat(reader, bytes);
        reader.setAutoTransform(false);
        // A GIF's frame may declare less than its screen, which decoding allocates: only a
        // decode tells whether the picture can be shown.
        if (reader.canRead() && reader.format() != "gif") {
            const QSize header = reader.size();
            // A size the reader would refuse to allocate is no picture, as decoding would say.
            const qint64 limitBytes = static_cast<qint64>(QImageReader::allocationLimit()) << 20;
            if (limitBytes > 0 && header.isValid() &&
                static_cast<qint64>(header.width()) * header.height() * 4 > limitBytes)
                return {};
            if (header.isValid() && !header.isEmpty())
                return header;
        }
    }
    const QImage image = DecodePictureImage(data, size);
    return image.isNull() ? QSize() : image.size();
}

QColor ColorFromColorRef(std::uint32_t colorref) {
    if (colorref == 0xFFFFFFFFu)
        return QColor(255, 255, 255);
    return QColor(static_cast<int>(colorref & 0xFF), static_cast<int>((colorref >> 8) & 0xFF),
                  static_cast<int>((colorref >> 16) & 0xFF));
}

void ApplyBrightnessAndTint(QImage& image, int brightnessPercent, std::uint32_t tintColor,
                            int tintPercent) {
    const int tint = std::min(tintPercent, 100);
    if (brightnessPercent == 0 && tint <= 0)
        return;
    if (image.isNull())
        return;
    const bool premultiplied = image.format() != QImage::Format_ARGB32;
    if (image.format() != QImage::Format_ARGB32 &&
        image.format() != QImage::Format_ARGB32_Premultiplied)
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
    const QColor tintRgb = ColorFromColorRef(tintColor);
    const int tr = tintRgb.red(), tg = tintRgb.green(), tb = tintRgb.blue();
    // Lookup tables: the inner loop is three loads per pixel.
    std::uint8_t table[3][256];
    const int targets[3] = {tr, tg, tb};
    for (int ch = 0; ch < 3; ++ch)
        for (int c = 0; c < 256; ++c) {
            int v = ClampByte(c + c * brightnessPercent / 100);
            if (tint > 0)
                v += (targets[ch] - v) * tint / 100;
            table[ch][c] = static_cast<std::uint8_t>(v);
        }
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            QRgb px = line[x];
            const int a = qAlpha(px);
            if (a == 0)
                continue;
            // The formulas act on the colour the viewer sees (straight alpha); opaque pixels,
            // the usual case, are the same either way.
            const bool blend = premultiplied && a != 255;
            if (blend)
                px = qUnpremultiply(px);
            px = qRgba(table[0][qRed(px)], table[1][qGreen(px)], table[2][qBlue(px)], a);
            line[x] = blend ? qPremultiply(px) : px;
        }
    }
}

QImage RenderTextImage(const std::string& text, const std::string& fontText,
                       std::uint32_t colorref) {
    if (text.empty())
        return {};
    CGdiFont gdiFont;
    gdiFont.ConstructFromText(fontText);
    const QFont font = ToQFont(gdiFont);
    const QFontMetrics metrics(font);
    const QStringList lines = QString::fromStdString(text).split('\n');
    int width = 0;
    for (const QString& line : lines)
        width = std::max(width, metrics.horizontalAdvance(line));
    const int lineHeight = metrics.height();
    const int height = lineHeight * static_cast<int>(lines.size());
    if (width <= 0 || height <= 0)
        return {};
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font);
    painter.setPen(ColorFromColorRef(colorref));
    for (int i = 0; i < lines.size(); ++i)
        painter.drawText(0, i * lineHeight + metrics.ascent(), lines[i]);
    painter.end();
    // The font's angle (tenths of a degree, counter-clockwise) turns the whole text.
    if (gdiFont.GetAngle() != 0)
        image = image.transformed(QTransform().rotate(-gdiFont.GetAngle() / 10.0),
                                  Qt::SmoothTransformation);
    return image;
}
