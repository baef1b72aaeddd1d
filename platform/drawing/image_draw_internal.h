#pragma once

// Drawing and converting pictures with Qt without waking Qt's thread pool. Platform-internal.

#include <QImage>
#include <QPainter>
#include <QRect>

// Draws `image` stretched over `target` as QPainter::drawImage does, with the painter's render
// hints, clip and composition, to the very same pixels, all on the calling thread. A single draw
// of a hundred rows or more that is scaled or blended (a premultiplied picture on an opaque
// image) is otherwise split among the threads of Qt's global pool, which the first such draw
// starts, eight of them, each with its own stack and heap: a start-up cost the program's first
// paint paid for one background. Rows are cut by the clip in the painter's own coordinates, so
// the painter may be translated but not scaled or turned.
void DrawImageOnCallingThread(QPainter& painter, const QRect& target, const QImage& image);

// Where `image` is premultiplied with no see-through pixel, marks it opaque (RGB32) in place:
// its bits read the same in both formats, so an opaque picture can stand where an opaque image is
// wanted without a copy. False, leaving it as it was, for any other picture.
bool MarkOpaqueInPlace(QImage& image);

// Converts `image` to `format` as QImage::convertTo does, to the very same pixels, all on the
// calling thread. Qt shares a conversion of a picture of more than 131072 pixels (a photo with an
// alpha channel made premultiplied) among the threads of its global pool, starting them on the UI
// thread's first such conversion; such a picture is converted band by band into a new image.
void ConvertOnCallingThread(QImage& image, QImage::Format format);
