#include "platform/drawing/image_draw_internal.h"

#include <QColorSpace>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <cstring>

namespace {

// The painter shares out a draw from about 96 rows on; a band of 64 is always below that.
constexpr int ROWS_PER_BAND = 64;
// A conversion is shared out from two blocks of 65536 pixels on; a band of one block never is.
constexpr qint64 PIXELS_PER_CONVERTED_BAND = 65536;

} // namespace

void DrawImageOnCallingThread(QPainter& painter, const QRect& target, const QImage& image) {
    if (target.isEmpty() || image.isNull())
        return;
    if (target.height() <= ROWS_PER_BAND) {
        painter.drawImage(target, image);
        return;
    }
    // Each band's pixels are sampled from the whole picture placed over the whole target, so a
    // band's edge rows are the rows one draw would give.
    for (int top = target.top(); top <= target.bottom(); top += ROWS_PER_BAND) {
        const int rows = std::min(ROWS_PER_BAND, target.bottom() + 1 - top);
        painter.save();
        painter.setClipRect(QRect(target.left(), top, target.width(), rows), Qt::IntersectClip);
        painter.drawImage(target, image);
        painter.restore();
    }
}

bool MarkOpaqueInPlace(QImage& image) {
    if (image.format() == QImage::Format_RGB32)
        return true;
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        return false;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(line[x]) != 255)
                return false;
    }
    return image.reinterpretAsFormat(QImage::Format_RGB32);
}

void ConvertOnCallingThread(QImage& image, QImage::Format format) {
    if (image.isNull() || image.format() == format)
        return;
    const int width = image.width();
    const int height = image.height();
    const int rows = static_cast<int>(std::max<qint64>(1, PIXELS_PER_CONVERTED_BAND / width));
    // On one of the pool's own threads Qt converts in place on that thread.
    if (rows >= height || QThreadPool::globalInstance()->contains(QThread::currentThread())) {
        image.convertTo(format);
        return;
    }
    QImage out(width, height, format);
    if (out.isNull()) {
        image = QImage();
        return;
    }
    // Each band is converted by the same function a whole conversion runs, so every pixel comes
    // out the same; a band of a picture with a colour table keeps the table.
    for (int top = 0; top < height; top += rows) {
        const int count = std::min(rows, height - top);
        QImage band(image.constScanLine(top), width, count, image.bytesPerLine(), image.format());
        band.setColorTable(image.colorTable());
        const QImage converted = band.convertToFormat(format);
        if (converted.isNull()) {
            image = QImage();
            return;
        }
        const auto rowBytes =
            static_cast<std::size_t>(std::min(out.bytesPerLine(), converted.bytesPerLine()));
        for (int y = 0; y < count; ++y)
            std::memcpy(out.scanLine(top + y), converted.constScanLine(y), rowBytes);
    }
    out.setColorSpace(image.colorSpace());
    out.setDotsPerMeterX(image.dotsPerMeterX());
    out.setDotsPerMeterY(image.dotsPerMeterY());
    image = std::move(out);
}
