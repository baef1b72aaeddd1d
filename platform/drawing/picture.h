#pragma once

#include "platform/drawing/font.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QImage;

// A decoded picture (the first frame of a GIF). A value handle: copies share the pixels, which
// never change. Decoding is safe on any thread (the camera decodes frames on its own).
class CGdiBitmap {
public:
    CGdiBitmap() = default;

    // JPEG, PNG, BMP or GIF bytes; an empty bitmap when they are no picture.
    static CGdiBitmap Decode(const std::uint8_t* data, std::size_t size);
    static CGdiBitmap Decode(const std::vector<std::uint8_t>& bytes);

    bool IsEmpty() const { return !m_image; }
    // 0 x 0 for an empty bitmap.
    CSizeValue GetSize() const;

    // Platform-internal.
    const QImage* GetImage() const { return m_image.get(); }
    static CGdiBitmap FromImage(const QImage& image);

private:
    std::shared_ptr<const QImage> m_image;
};

// Decodes the bytes as a picture file; empty when they are no picture.
CGdiBitmap DecodePicture(const std::vector<std::uint8_t>& bytes);

// Width and height of the picture in the bytes (first frame of a GIF), 0 x 0 when they are no
// picture. Reads the size from the file header where it can, without decoding the pixels.
CSizeValue GetPictureSize(const std::vector<std::uint8_t>& bytes);
CSizeValue GetPictureFileSize(const std::string& path);
