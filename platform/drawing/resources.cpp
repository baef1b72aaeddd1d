#include "platform/drawing/resources.h"

#include "platform/drawing/resources_internal.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QString>

#include <map>
#include <mutex>

namespace {

QString RcdataPath(int id) {
    return QStringLiteral(":/rc/%1").arg(id);
}
QString IconFolder(int id) {
    return QStringLiteral(":/icon/%1").arg(id);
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
