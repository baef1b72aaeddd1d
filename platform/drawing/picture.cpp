#include "platform/drawing/picture.h"

#include "platform/drawing/picture_internal.h"
#include "platform/system/files.h"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Enough of a picture file for its size: the headers, and a 1080p GIF's first frame.
constexpr std::size_t LIMIT_PICTURE_START_BYTES = 4u << 20;

// Up to `limit` bytes from the start of a regular file; false when it cannot be read.
bool ReadFileStart(const std::string& path, std::size_t limit, std::vector<std::uint8_t>& bytes) {
    bytes.clear();
    // O_NONBLOCK: opening a pipe without a writer would otherwise wait for one for ever.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (ok) {
        bytes.resize(std::min<std::size_t>(limit, static_cast<std::size_t>(info.st_size)));
        std::size_t filled = 0;
        while (filled < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + filled, bytes.size() - filled);
            if (n > 0)
                filled += static_cast<std::size_t>(n);
            else if (n == 0 || errno != EINTR)
                break;
        }
        bytes.resize(filled);
    }
    ::close(fd);
    return ok;
}

} // namespace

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
    // The header (and a GIF's first frame) lies at the start: a long GIF's file of many MB is
    // read whole only when its start does not tell.
    std::vector<std::uint8_t> bytes;
    QSize size;
    if (ReadFileStart(path, LIMIT_PICTURE_START_BYTES, bytes))
        size = ReadPictureSize(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (!size.isValid() && bytes.size() >= LIMIT_PICTURE_START_BYTES && ReadFileBytes(path, bytes))
        size = ReadPictureSize(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (!size.isValid())
        return {};
    return {size.width(), size.height()};
}
