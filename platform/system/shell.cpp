#include "platform/system/shell.h"

#include "platform/core/debug_output.h"
#include "platform/core/message_loop.h"
#include "platform/hooks/platform_hooks.h"

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>

namespace {

constexpr const char* NAME_OPENER = "xdg-open";

// Openers still running. An opener may wait for the browser it started until the browser is
// closed; one running when the program ends is left running (destroying it would kill it and
// have Qt complain on the terminal), so these are never destroyed at exit.
std::set<QProcess*>& RunningOpeners() {
    static auto* running = new std::set<QProcess*>();
    return *running;
}

// Under PLUMVANE_DEBUG, why a page was not opened.
void SayWhyNotOpened(const std::string& address, const std::string& why) {
    if (IsDebugOutputOn())
        std::fprintf(stderr, "plumvane: %s not opened: %s\n", address.c_str(), why.c_str());
}

void TellLater(const std::function<void()>& whenNotOpened, bool opened) {
    if (!opened && whenNotOpened)
        PostToUiThread(whenNotOpened);
}

} // namespace

void OpenDocument(const std::string& address, std::function<void()> whenNotOpened) {
    bool opened = false;
    auto& hooks = GetPlatformHooks();
    if (hooks.openDocument && hooks.openDocument(address, &opened)) {
        TellLater(whenNotOpened, opened);
        return;
    }
    const QString opener = QStandardPaths::findExecutable(QString::fromLatin1(NAME_OPENER));
    if (address.empty() || opener.isEmpty()) {
        SayWhyNotOpened(address, address.empty() ? "no address" : "no xdg-open on PATH");
        TellLater(whenNotOpened, false);
        return;
    }
    auto* process = new QProcess();
    process->setProgram(opener);
    process->setArguments({QString::fromStdString(address)});
    process->setStandardInputFile(QProcess::nullDevice());
    if (IsDebugOutputOn()) {
        process->setProcessChannelMode(QProcess::ForwardedChannels);
    } else {
        // Nothing is kept either: a browser run by the opener may talk for the whole evening.
        process->setStandardOutputFile(QProcess::nullDevice());
        process->setStandardErrorFile(QProcess::nullDevice());
    }
    RunningOpeners().insert(process);
    // Told once: a crash is both an error and an end.
    auto told = std::make_shared<bool>(false);
    auto end = [process, told, whenNotOpened, address](bool ok, const std::string& why) {
        if (*told)
            return;
        *told = true;
        if (!ok)
            SayWhyNotOpened(address, why);
        RunningOpeners().erase(process);
        process->deleteLater();
        TellLater(whenNotOpened, ok); // never inside start(), where a failure may be told
    };
    QObject::connect(
        process, &QProcess::finished, process,
        [end](int exitCode, QProcess::ExitStatus status) {
            const bool exited = status == QProcess::NormalExit;
            end(exited && exitCode == 0,
                exited ? "xdg-open ended with exit code " + std::to_string(exitCode)
                       : std::string("xdg-open crashed"));
        });
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [end, process](QProcess::ProcessError error) {
                         if (error == QProcess::FailedToStart)
                             end(false, "xdg-open could not be started: " +
                                            process->errorString().toStdString());
                     });
    process->start();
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
