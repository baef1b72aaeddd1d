#include "platform/drawing/raster_image.h"

#include "platform/drawing/picture_internal.h"

#include <QImage>
#include <QImageReader>
#include <QSysInfo>
#include <QTransform>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
// jpeglib.h needs FILE and size_t declared before it.
#include <jpeglib.h>

struct CRasterImage::CData {
    QImage image;
};

namespace {

// libjpeg reports a fatal error by calling error_exit, which must not return: it jumps back to
// the call that started the work. Warnings (a frame cut short is completed as grey) stay quiet.
struct CJpegError {
    jpeg_error_mgr manager{};
    std::jmp_buf jump{};
};

[[noreturn]] void JumpOnJpegError(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<CJpegError*>(cinfo->err)->jump, 1);
}
void IgnoreJpegMessage(j_common_ptr) {}

jpeg_error_mgr* QuietJpegErrors(CJpegError& error) {
    jpeg_std_error(&error.manager);
    error.manager.error_exit = JumpOnJpegError;
    error.manager.output_message = IgnoreJpegMessage;
    return &error.manager;
}

bool IsJpeg(const std::uint8_t* data, std::size_t size) {
    return size > 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

enum class EJpegDecode { Decoded, Failed, LeftToQt };

// The pixels go straight into the image's own layout (B, G, R, A bytes of Format_RGB32 on a
// little-endian machine), so no conversion pass follows the decode. The scale is set before the
// pixels are allocated: the whole picture never exists at full size. Colours other than grey,
// RGB and YCbCr (CMYK) are left to Qt's reader, which converts them. setjmp rules: nothing with a
// destructor is made in this function between the setjmp and a jump.
EJpegDecode DecodeScaledJpeg(const std::uint8_t* data, std::size_t size, int minWidth,
                             int minHeight, QImage& out) {
    jpeg_decompress_struct cinfo{};
    CJpegError error;
    cinfo.err = QuietJpegErrors(error);
    QImage* const image = &out;
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&cinfo);
        *image = QImage();
        return EJpegDecode::Failed;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);
    if (cinfo.jpeg_color_space != JCS_GRAYSCALE && cinfo.jpeg_color_space != JCS_YCbCr &&
        cinfo.jpeg_color_space != JCS_RGB) {
        jpeg_destroy_decompress(&cinfo);
        return EJpegDecode::LeftToQt;
    }
    cinfo.out_color_space = JCS_EXT_BGRA;
    cinfo.scale_denom = 8;
    for (unsigned int num = 1; num <= 8; ++num) {
        cinfo.scale_num = num;
        jpeg_calc_output_dimensions(&cinfo);
        if (static_cast<int>(cinfo.output_width) >= minWidth &&
            static_cast<int>(cinfo.output_height) >= minHeight)
            break;
    }
    // The same bound as every other picture the program decodes.
    const qint64 bytes = static_cast<qint64>(cinfo.output_width) * cinfo.output_height * 4;
    if (bytes > (static_cast<qint64>(QImageReader::allocationLimit()) << 20))
        JumpOnJpegError(reinterpret_cast<j_common_ptr>(&cinfo));
    jpeg_start_decompress(&cinfo);
    *image = QImage(static_cast<int>(cinfo.output_width), static_cast<int>(cinfo.output_height),
                    QImage::Format_RGB32);
    if (image->isNull())
        JumpOnJpegError(reinterpret_cast<j_common_ptr>(&cinfo));
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = image->scanLine(static_cast<int>(cinfo.output_scanline));
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return EJpegDecode::Decoded;
}

// Format_RGB32 rows are B, G, R, X bytes on a little-endian machine: libjpeg reads them as they
// are. Quality and defaults are those of Qt's own JPEG writer.
bool EncodeRgb32Jpeg(const QImage& image, int quality, std::vector<std::uint8_t>& out) {
    jpeg_compress_struct cinfo{};
    CJpegError error;
    cinfo.err = QuietJpegErrors(error);
    unsigned char* buffer = nullptr;
    unsigned long length = 0;
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&cinfo);
        std::free(buffer);
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &buffer, &length);
    cinfo.image_width = static_cast<JDIMENSION>(image.width());
    cinfo.image_height = static_cast<JDIMENSION>(image.height());
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_EXT_BGRX;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row =
            const_cast<JSAMPROW>(image.constScanLine(static_cast<int>(cinfo.next_scanline)));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    out.assign(buffer, buffer + length);
    std::free(buffer);
    return true;
}

} // namespace

CRasterImage::CRasterImage() : m_data(std::make_unique<CData>()) {}
CRasterImage::~CRasterImage() = default;
CRasterImage::CRasterImage(const CRasterImage& other)
    : CObjectBase(other), m_data(std::make_unique<CData>(*other.m_data)) {}
CRasterImage& CRasterImage::operator=(const CRasterImage& other) {
    if (this != &other)
        *m_data = *other.m_data;
    return *this;
}

bool CRasterImage::ConstructFromBitmap(const CGdiBitmap& bitmap) {
    const QImage* image = bitmap.GetImage();
    m_data->image = image ? *image : QImage();
    return !m_data->image.isNull();
}

bool CRasterImage::DecodeAtLeast(const std::uint8_t* data, std::size_t size, int minWidth,
                                 int minHeight) {
    QImage& image = m_data->image;
    image = QImage();
    if (data == nullptr || size == 0)
        return false;
    if (QSysInfo::ByteOrder == QSysInfo::LittleEndian && IsJpeg(data, size)) {
        const EJpegDecode result = DecodeScaledJpeg(data, size, minWidth, minHeight, image);
        if (result != EJpegDecode::LeftToQt)
            return result == EJpegDecode::Decoded;
    }
    image = DecodePictureImage(reinterpret_cast<const char*>(data), size);
    return !image.isNull();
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
    QImage turned = m_data->image.transformed(QTransform().rotate(90));
    if (turned.isNull())
        return false;
    m_data->image = std::move(turned);
    return true;
}

bool CRasterImage::Shrink(int width, int height) {
    QImage& image = m_data->image;
    if (image.isNull() || width <= 0 || height <= 0 || width > image.width() ||
        height > image.height())
        return false;
    if (width == image.width() && height == image.height())
        return true;
    QImage shrunk = image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (shrunk.isNull())
        return false;
    image = std::move(shrunk);
    return true;
}

bool CRasterImage::EncodeJpeg(std::vector<std::uint8_t>& out, int quality) const {
    out.clear();
    if (m_data->image.isNull())
        return false;
    // JPEG has no alpha channel; transparent pixels are written as their colour without it.
    const QImage rgb = m_data->image.format() == QImage::Format_RGB32
                           ? m_data->image
                           : m_data->image.convertToFormat(QImage::Format_RGB32);
    if (QSysInfo::ByteOrder != QSysInfo::LittleEndian || rgb.isNull())
        return false;
    return EncodeRgb32Jpeg(rgb, std::clamp(quality, 1, 100), out);
}

CGdiBitmap CRasterImage::ToBitmap() const {
    return CGdiBitmap::FromImage(m_data->image);
}
