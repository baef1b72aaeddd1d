#pragma once

#include "platform/core/object_base.h"
#include "platform/drawing/picture.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// A picture that is changed in place: turned, shrunk, then encoded as JPEG. Used on the camera's
// streaming thread only (one image per thread; nothing here touches the UI).
class CRasterImage : public CObjectBase {
public:
    static constexpr int QUALITY_JPEG_DEFAULT = 90;

    CRasterImage();
    ~CRasterImage() override;
    CRasterImage(const CRasterImage& other);
    CRasterImage& operator=(const CRasterImage& other);

    // Takes the bitmap's pixels; false (and empty) for an empty bitmap.
    bool ConstructFromBitmap(const CGdiBitmap& bitmap);
    // Decodes a picture file (JPEG, PNG, BMP, GIF) into the image; false (and empty) when the
    // bytes are no picture. A JPEG is decoded at the smallest of the decoder's own scales (n/8)
    // that still leaves it at least minWidth x minHeight, so a camera frame about to be shrunk
    // costs what the shrunk picture needs; a picture smaller than that decodes at full size.
    bool DecodeAtLeast(const std::uint8_t* data, std::size_t size, int minWidth, int minHeight);
    bool IsEmpty() const;
    int GetWidth() const;
    int GetHeight() const;

    // A quarter turn clockwise; false for an empty image.
    bool RotateQuarterClockwise();
    // Shrinks to exactly width x height, aspect not kept. Fails, leaving the image as it was,
    // when either is larger than the image's (it never enlarges) or not above 0.
    bool Shrink(int width, int height);
    // JPEG bytes at the quality (1..100); false for an empty image.
    bool EncodeJpeg(std::vector<std::uint8_t>& out, int quality = QUALITY_JPEG_DEFAULT) const;

    CGdiBitmap ToBitmap() const;

private:
    struct CData;
    std::unique_ptr<CData> m_data;
};
