#include "platform/drawing/image_draw_internal.h"

#include <algorithm>

namespace {

// The painter shares out a draw from about 96 rows on; a band of 64 is always below that.
constexpr int ROWS_PER_BAND = 64;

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
