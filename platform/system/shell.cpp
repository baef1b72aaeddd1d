#include "platform/system/shell.h"

#include "platform/hooks/platform_hooks.h"

#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

bool OpenDocument(const std::string& address) {
    bool result = false;
    auto& hooks = GetPlatformHooks();
    if (hooks.openDocument && hooks.openDocument(address, &result))
        return result;
    return QDesktopServices::openUrl(QUrl(QString::fromStdString(address)));
}

bool RunProgram(const std::string& path) {
    bool result = false;
    auto& hooks = GetPlatformHooks();
    if (hooks.runProgram && hooks.runProgram(path, &result))
        return result;
    if (path.empty())
        return false;
    // Started by its path, never through a shell, so nothing in the path is interpreted.
    return QProcess::startDetached(QString::fromStdString(path), {});
}
