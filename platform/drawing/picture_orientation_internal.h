#pragma once

// Platform-internal: the EXIF orientation of the picture formats whose Qt readers do not apply
// it themselves.

#include <QImage>
#include <QImageIOHandler>

#include <cstddef>

// How a PNG's eXIf chunk or a WebP's EXIF chunk says to turn the picture upright; none for
// other bytes, for a file without the chunk, and for a chunk that is malformed or cut short.
QImageIOHandler::Transformations ReadChunkOrientation(const char* data, std::size_t size);

// The picture turned as a reader's transformation says: mirrored first, then a quarter turn
// clockwise.
QImage TurnPicture(QImage image, QImageIOHandler::Transformations turn);
