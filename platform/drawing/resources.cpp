#include "platform/drawing/resources.h"

#include "platform/drawing/picture_internal.h"
#include "platform/drawing/resources_internal.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QResource>
#include <QString>
#include <QSysInfo>

#include <cstring>
#include <map>
#include <mutex>

namespace {

QString RcdataPath(int id) {
    return QStringLiteral(":/rc/%1").arg(id);
}
QString IconFolder(int id) {
    return QStringLiteral(":/icon/%1").arg(id);
}

// Pixels the build stored as they are held in memory (see the resource generator), read where
// they lie; null where none are stored under that path.
QImage ReadStoredPixels(const QString& path, QImage::Format format) {
    const QResource stored(path);
    constexpr qint64 HEADER_BYTES = 8;
    if (!stored.isValid() || stored.compressionAlgorithm() != QResource::NoCompression ||
        stored.size() <= HEADER_BYTES || QSysInfo::ByteOrder != QSysInfo::LittleEndian)
        return {};
    const uchar* data = stored.data();
    auto side = [data](int at) {
        return qint64(data[at]) | qint64(data[at + 1]) << 8 | qint64(data[at + 2]) << 16 |
               qint64(data[at + 3]) << 24;
    };
    const qint64 width = side(0);
    const qint64 height = side(4);
    if (width <= 0 || height <= 0 || width > 32767 || height > 32767 ||
        stored.size() != HEADER_BYTES + width * height * 4)
        return {};
    const uchar* pixels = data + HEADER_BYTES;
    const int w = static_cast<int>(width);
    const int h = static_cast<int>(height);
    if (reinterpret_cast<std::uintptr_t>(pixels) % alignof(quint32) == 0)
        return QImage(pixels, w, h, w * 4, format);
    // A picture reads whole 32-bit pixels, which the resource does not always align.
    QImage copy(w, h, format);
    if (copy.isNull())
        return {};
    for (int y = 0; y < h; ++y)
        std::memcpy(copy.scanLine(y), pixels + static_cast<qint64>(y) * w * 4,
                    static_cast<std::size_t>(w) * 4);
    return copy;
}

} // namespace

std::vector<std::uint8_t> LoadResourceBytes(int id) {
    QFile file(RcdataPath(id));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

bool HasIconResource(int id) {
    return QDir(IconFolder(id)).exists();
}

QIcon LoadResourceIcon(int id) {
    // Decoding every size of a group (up to 256 px) cost more at start-up than making the room's
    // window, and the room asks for its icon twice (window and tray): each group is decoded once,
    // and copies of a QIcon share its pixmaps. The pixmaps go before the application object does.
    static std::mutex lock;
    static std::map<int, QIcon> loaded;
    std::lock_guard guard(lock);
    if (const auto found = loaded.find(id); found != loaded.end())
        return found->second;
    QIcon icon;
    const QDir folder(IconFolder(id));
    if (!folder.exists())
        return icon;
    for (const QString& name : folder.entryList({QStringLiteral("*.png")}, QDir::Files)) {
        // The build stores each size as it decodes, so no PNG is decoded at start-up.
        const QImage stored =
            ReadStoredPixels(QStringLiteral(":/pixels/icon/%1/%2").arg(id).arg(name.chopped(4)),
                             QImage::Format_ARGB32_Premultiplied);
        if (!stored.isNull()) {
            icon.addPixmap(QPixmap::fromImage(stored));
            continue;
        }
        // Read as PNG by Qt's own reader. Left to find the format, Qt first asks every image
        // plugin (TIFF, WebP, MNG...) whether it reads PNG, loading them all and their libraries
        // at start-up.
        QImageReader reader(folder.filePath(name), "png");
        reader.setAutoDetectImageFormat(false);
        QImage image;
        while (reader.read(&image))
            icon.addPixmap(QPixmap::fromImage(image));
    }
    if (loaded.empty()) {
        qAddPostRoutine([] {
            std::lock_guard clearGuard(lock);
            loaded.clear();
        });
    }
    loaded.emplace(id, icon);
    return icon;
}

QImage LoadResourcePicture(int id) {
    QImage stored = ReadStoredPixels(QStringLiteral(":/pixels/%1").arg(id), QImage::Format_RGB32);
    if (!stored.isNull())
        return stored;
    const std::vector<std::uint8_t> bytes = LoadResourceBytes(id);
    return DecodePictureImage(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}
