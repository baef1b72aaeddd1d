#include "platform/drawing/picture_internal.h"

#include "platform/drawing/font_internal.h"
#include "platform/drawing/image_draw_internal.h"
#include "platform/drawing/picture_orientation_internal.h"

#include <QBuffer>
#include <QByteArray>
#include <QFont>
#include <QFontMetrics>
#include <QHashFunctions>
#include <QImageReader>
#include <QPainter>
#include <QStringList>
#include <QTransform>

#include <algorithm>
#include <cstring>

namespace {

// A size no reader knows yet (invalid) passes; decoding tells.
bool FitsPictureSides(QSize size) {
    return size.width() <= LIMIT_PICTURE_SIDE && size.height() <= LIMIT_PICTURE_SIDE;
}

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

bool IsOpaque(const QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(line[x]) != 255)
                return false;
    }
    return true;
}

int ClampByte(int value) {
    return std::clamp(value, 0, 255);
}

} // namespace

int CPictureFrames::FindFrameAt(std::int64_t inPassMs) const {
    const auto at = std::upper_bound(endsMs.begin(), endsMs.end(), inPassMs);
    if (at == endsMs.end())
        return std::max(0, GetFrameCount() - 1);
    return static_cast<int>(at - endsMs.begin());
}

CPictureFrames::CPlace CPictureFrames::FindPlace(std::int64_t elapsedMs) const {
    CPlace place;
    if (totalMs <= 0)
        return place;
    const std::int64_t inPass = std::max<std::int64_t>(0, elapsedMs) % totalMs;
    place.passes = std::max<std::int64_t>(0, elapsedMs) / totalMs;
    place.frame = FindFrameAt(inPass);
    place.position = place.passes * GetFrameCount() + place.frame;
    place.leftMs = endsMs[static_cast<std::size_t>(place.frame)] - inPass;
    return place;
}

CGifLayout ScanGifLayout(const char* data, std::size_t size, std::size_t frameLimit) {
    CGifLayout out;
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    if (bytes == nullptr || size < 13 ||
        (std::memcmp(bytes, "GIF87a", 6) != 0 && std::memcmp(bytes, "GIF89a", 6) != 0))
        return out;
    auto u16 = [&](std::size_t at) { return bytes[at] | (bytes[at + 1] << 8); };
    out.screen = QSize(u16(6), u16(8));
    std::size_t pos = 13;
    if (bytes[10] & 0x80)
        pos += 3u << ((bytes[10] & 7) + 1);
    // Sub-blocks up to their terminator; false when the file ends first.
    auto skipBlocks = [&]() {
        while (pos < size) {
            const std::size_t length = bytes[pos++];
            if (length == 0)
                return true;
            pos += length;
        }
        return false;
    };
    int delayMs = 0;
    while (pos < size) {
        const unsigned char introducer = bytes[pos++];
        if (introducer == 0x21) {
            if (pos >= size)
                break;
            const unsigned char label = bytes[pos++];
            if (label == 0xF9 && pos + 4 < size && bytes[pos] >= 4) {
                delayMs = u16(pos + 2) * 10;
                const int packed = bytes[pos + 1];
                const int disposal = (packed >> 2) & 7;
                if ((packed & 1) != 0 || disposal == 2 || (disposal == 3 && out.delaysMs.empty()))
                    out.keepsOpaque = false;
            }
            if (!skipBlocks())
                break;
        } else if (introducer == 0x2C) {
            if (pos + 9 > size)
                break;
            const unsigned char flags = bytes[pos + 8];
            pos += 9;
            if (flags & 0x80)
                pos += 3u << ((flags & 7) + 1);
            ++pos; // the LZW minimum code size
            if (pos > size || !skipBlocks())
                break;
            // A frame without a control block of its own keeps the delay before it, as Qt's
            // decoder does.
            out.delaysMs.push_back(delayMs);
            if (out.delaysMs.size() >= frameLimit)
                break;
        } else {
            break; // the trailer, or bytes that are no block
        }
    }
    return out;
}

namespace {

CPictureFrames DecodeFrames(const char* data, std::size_t size, bool animation,
                            std::shared_ptr<const void> owner) {
    CPictureFrames out;
    QByteArray bytes = WrapBytes(data, size);
    if (bytes.isEmpty())
        return out;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    NameKnownFormat(reader, bytes);
    // Phones save portrait photos on their side with an orientation tag; every viewer turns them.
    reader.setAutoTransform(true);
    if (const QSize header = reader.size(); !FitsPictureSides(header))
        return out;
    QImage image = reader.read();
    if (image.isNull() || !FitsPictureSides(image.size()))
        return out;
    if (reader.transformation() == QImageIOHandler::TransformationNone)
        image = TurnPicture(std::move(image), ReadChunkOrientation(data, size));
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        ConvertOnCallingThread(image, QImage::Format_ARGB32_Premultiplied);
    out.first = std::move(image);
    out.screen = out.first.size();
    std::vector<int> delays;
    CGifLayout layout;
    if (animation && reader.format() == "gif")
        layout = ScanGifLayout(data, size);
    delays = std::move(layout.delaysMs);
    if (delays.size() < 2) {
        delays.assign(1, reader.nextImageDelay());
    } else {
        // The frames are decoded from it long after: detached from the caller's bytes unless
        // their owner keeps them.
        if (owner) {
            out.file = WrapBytes(data, size);
            out.fileOwner = std::move(owner);
        } else {
            out.file = QByteArray(data, static_cast<qsizetype>(size));
        }
        out.fileHash = qHash(out.file);
        out.opaque = layout.keepsOpaque && IsOpaque(out.first);
    }
    out.delaysMs.reserve(delays.size());
    out.endsMs.reserve(delays.size());
    for (int delay : delays) {
        if (delay < DELAY_MIN_FRAME_MS)
            delay = DELAY_FALLBACK_FRAME_MS;
        out.delaysMs.push_back(delay);
        out.totalMs += delay;
        out.endsMs.push_back(out.totalMs);
    }
    return out;
}

} // namespace

CPictureFrames DecodePictureFrames(const char* data, std::size_t size, bool animation) {
    return DecodeFrames(data, size, animation, nullptr);
}

CPictureFrames DecodePictureFrames(std::shared_ptr<const std::vector<std::uint8_t>> bytes,
                                   bool animation) {
    if (!bytes)
        return {};
    const auto* data = reinterpret_cast<const char*>(bytes->data());
    const std::size_t size = bytes->size();
    return DecodeFrames(data, size, animation, std::move(bytes));
}

std::shared_ptr<const CPictureFrames>
WithoutFirstFrame(const std::shared_ptr<const CPictureFrames>& frames) {
    if (!frames || frames->file.isEmpty() || frames->first.isNull())
        return frames;
    // Copying shares the image and the file's bytes; only the image is then let go.
    auto lean = std::make_shared<CPictureFrames>(*frames);
    lean->first = QImage();
    return lean;
}

QImage DecodePictureImage(const char* data, std::size_t size) {
    return DecodePictureFrames(data, size, false).first;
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
        reader.setAutoTransform(true);
        // A GIF's screen, which decoding allocates, is its size when it can be allocated and
        // a whole frame follows; else only a decode tells whether the picture can be shown.
        // The walk stops at the first frame: a long GIF's file is many MB.
        if (reader.format() == "gif") {
            const CGifLayout layout = ScanGifLayout(data, size, 1);
            const qint64 limitBytes = static_cast<qint64>(QImageReader::allocationLimit()) << 20;
            const qint64 screenBytes =
                static_cast<qint64>(layout.screen.width()) * layout.screen.height() * 4;
            if (!layout.delaysMs.empty() && !layout.screen.isEmpty() &&
                FitsPictureSides(layout.screen) && (limitBytes <= 0 || screenBytes <= limitBytes))
                return layout.screen;
        } else if (reader.canRead()) {
            QSize header = reader.size();
            // A size the reader would refuse to allocate is no picture, as decoding would say.
            const qint64 limitBytes = static_cast<qint64>(QImageReader::allocationLimit()) << 20;
            if (!FitsPictureSides(header) ||
                (limitBytes > 0 && header.isValid() &&
                 static_cast<qint64>(header.width()) * header.height() * 4 > limitBytes))
                return {};
            QImageIOHandler::Transformations turn = reader.transformation();
            if (turn == QImageIOHandler::TransformationNone)
                turn = ReadChunkOrientation(data, size);
            if (turn & QImageIOHandler::TransformationRotate90)
                header.transpose();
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
