/*
 * Wraps one QImage that can be loaded from a CGdiBitmap, rotated, shrunk, encoded as JPEG and
 * turned back into a bitmap. The image sits in a CData that each copy duplicates, so two
 * CRasterImage objects never share one. Rotation and shrinking leave the image untouched when they
 * return false.
 */
#include "platform/raster_image.h"

#include <QBuffer>
#include <QImage>
#include <QTransform>
#include <algorithm>

struct CRasterImage::CData {
    QImage image;
};

CRasterImage::CRasterImage() : m_data(std::make_unique<CData>()) {}
CRasterImage::~CRasterImage() = default;
CRasterImage::CRasterImage(const CRasterImage& other)
    : CObjectBase(other), m_data(std::make_unique<CData>(*other.m_data)) {}
// Assignment copies into the existing CData instead of replacing it, so m_data is never null after
// construction.
CRasterImage& CRasterImage::operator=(const CRasterImage& other) {
    if (this != &other)
        *m_data = *other.m_data;
    return *this;
}

bool CRasterImage::ConstructFromBitmap(const CGdiBitmap& bitmap) {
    const QImage* image = bitmap.GetImage();
    // A bitmap without an image leaves a null image and returns false; the previous image is
    // dropped either way.
    m_data->image = image ? *image : QImage();
    return !m_data->image.isNull();
}

bool CRasterImage::IsEmpty() const {
    return m_data->image.isNull();
}
int CRasterImage::GetWidth() const {
    return m_data->image.width();
}
int CRasterImage::GetHeight() const {
    return m_data->image.height();
}

bool CRasterImage::RotateQuarterClockwise() {
    if (m_data->image.isNull())
        return false;
    // A quarter turn swaps the sides, so 640 x 480 becomes 480 x 640.
    QImage turned = m_data->image.transformed(QTransform().rotate(90));
    if (turned.isNull())
        return false;
    m_data->image = std::move(turned);
    return true;
}

bool CRasterImage::Shrink(int width, int height) {
    QImage& image = m_data->image;
    // Only shrinking is allowed: a side of zero or less, or one larger than the current side, is
    // refused.
    if (image.isNull() || width <= 0 || height <= 0 || width > image.width() ||
        height > image.height())
        return false;
    if (width == image.width() && height == image.height())
        return true;
    // The aspect ratio is not kept, so 800 x 600 shrunk to 400 x 400 is squeezed horizontally.
    QImage shrunk = image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (shrunk.isNull())
        return false;
    image = std::move(shrunk);
    return true;
}

bool CRasterImage::EncodeJpeg(std::vector<std::uint8_t>& out, int quality) const {
    // `out` is emptied first, so it stays empty on any failure.
    out.clear();
    if (m_data->image.isNull())
        return false;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // JPEG has no alpha channel; transparent pixels are written as their colour without it.
    const QImage rgb = m_data->image.hasAlphaChannel()
                           ? m_data->image.convertToFormat(QImage::Format_RGB32)
                           : m_data->image;
    // Out-of-range quality is clamped, so 0 becomes 1 and 150 becomes 100.
    if (!rgb.save(&buffer, "JPG", std::clamp(quality, 1, 100)))
        return false;
    out.assign(bytes.begin(), bytes.end());
    return true;
}

CGdiBitmap CRasterImage::ToBitmap() const {
    return CGdiBitmap::FromImage(m_data->image);
}
