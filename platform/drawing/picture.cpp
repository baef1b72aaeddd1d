#include "platform/drawing/picture.h"

#include "platform/drawing/picture_internal.h"
#include "platform/system/files.h"

CGdiBitmap CGdiBitmap::Decode(const std::uint8_t* data, std::size_t size) {
    return FromImage(DecodePictureImage(reinterpret_cast<const char*>(data), size));
}

CGdiBitmap CGdiBitmap::Decode(const std::vector<std::uint8_t>& bytes) {
    return Decode(bytes.data(), bytes.size());
}

CGdiBitmap CGdiBitmap::FromImage(const QImage& image) {
    CGdiBitmap bitmap;
    if (!image.isNull() && image.width() > 0 && image.height() > 0)
        bitmap.m_image = std::make_shared<const QImage>(image);
    return bitmap;
}

CSizeValue CGdiBitmap::GetSize() const {
    if (!m_image)
        return {};
    return {m_image->width(), m_image->height()};
}

CGdiBitmap DecodePicture(const std::vector<std::uint8_t>& bytes) {
    return CGdiBitmap::Decode(bytes);
}

CSizeValue GetPictureSize(const std::vector<std::uint8_t>& bytes) {
    const QSize size = ReadPictureSize(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (!size.isValid())
        return {};
    return {size.width(), size.height()};
}

CSizeValue GetPictureFileSize(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    if (!ReadFileBytes(path, bytes))
        return {};
    const QSize size = ReadPictureSize(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (!size.isValid())
        return {};
    return {size.width(), size.height()};
}
