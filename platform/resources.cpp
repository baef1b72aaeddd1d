/*
 * Reads resources compiled into Qt's resource system by numeric id: raw bytes from ":/rc/<id>",
 * and icons built from the PNG files in the folder ":/icon/<id>". A missing resource gives an
 * empty vector or an empty QIcon, not an error.
 */
#include "platform/resources.h"

#include "platform/resources_qt.h"

#include <QDir>
#include <QFile>
#include <QString>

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
    QIcon icon;
    const QDir folder(IconFolder(id));
    if (!folder.exists())
        return icon;
    // Each PNG in the folder is added as one more image of the same icon.
    for (const QString& name : folder.entryList({QStringLiteral("*.png")}, QDir::Files))
        icon.addFile(folder.filePath(name));
    return icon;
}
