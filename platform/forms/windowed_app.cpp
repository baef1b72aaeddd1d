#include "platform/forms/windowed_app.h"

#include "platform/controls/common_dialogs.h"
#include "platform/core/debug_output.h"
#include "platform/core/message_loop.h"
#include "platform/core/message_loop_internal.h"
#include "platform/system/heap_policy.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>

namespace {

constexpr int EXIT_CODE_FAILURE = -1;
constexpr const char* TEXT_EXCEPTION_CAPTION = "运行时异常";

void ShowExceptionBox(const std::string& text) {
    ShowMessageBox(nullptr, text, TEXT_EXCEPTION_CAPTION, MB_OK | MB_ICONERROR);
}

bool IsSet(const char* value) {
    return value != nullptr && *value != '\0';
}

// Qt's platforms that draw without any display server.
bool NeedsNoDisplay(std::string_view platform) {
    for (const std::string_view name :
         {"offscreen", "minimal", "minimalegl", "vnc", "eglfs", "linuxfb", "vkkhrdisplay"})
        if (platform == name)
            return true;
    return false;
}

// Only what ends the program or means it cannot work gets through; the rest (a runtime folder
// Qt made itself, the media back end's codec and hardware probing, a sound server that is not
// running) reads like errors to a streamer and changes nothing.
void DropLibraryChatter(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type != QtCriticalMsg && type != QtFatalMsg)
        return;
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

// While Qt starts: a display that cannot be reached makes Qt end with a fatal message (and an
// abort, after advice to reinstall); the program says what is wrong in one line and ends as it
// does without a display. What else Qt says meanwhile follows the usual rule.
void EndWhereTheDisplayCannotBeReached(QtMsgType type, const QMessageLogContext& context,
                                       const QString& message) {
    if (type != QtFatalMsg) {
        if (IsDebugOutputOn())
            std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
        else
            DropLibraryChatter(type, context, message);
        return;
    }
    if (IsDebugOutputOn())
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    std::fprintf(stderr, "%s\n", TEXT_DISPLAY_UNREACHABLE);
    std::fflush(stderr);
    std::_Exit(EXIT_CODE_NO_DISPLAY);
}

// FFmpeg's own messages are set by the media module when it is opened.
void SilenceLibraries() {
    qInstallMessageHandler(&DropLibraryChatter);
}

} // namespace

bool HasGraphicalSession(const char* display, const char* waylandDisplay, const char* qpaPlatform) {
    if (IsSet(display) || IsSet(waylandDisplay))
        return true;
    if (!IsSet(qpaPlatform))
        return false;
    // "name:options", or several such separated by ";", tried in order: every one of them
    // must work without a display.
    std::string_view rest = qpaPlatform;
    while (!rest.empty()) {
        const std::size_t end = rest.find(';');
        const std::string_view entry = rest.substr(0, end);
        if (!NeedsNoDisplay(entry.substr(0, entry.find(':'))))
            return false;
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    return true;
}

bool InstallChineseQtTexts() {
    auto* app = QCoreApplication::instance();
    if (!app)
        return false;
    // Month and day names, in the date pickers' calendars first of all, come from the locale, not
    // from the translations: the program reads Chinese whatever the system's locale.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    auto* translator = new QTranslator(app);
    if (!translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                          QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}

int RunApplication(const std::function<CWindowedApp*()>& makeApp) {
    g_dpiScale = ReadScreenDpiScale();
    std::unique_ptr<CWindowedApp> app(makeApp());
    if (!app)
        return 0;
    // Only the start method (and with it the main window's creation) is covered; exceptions in
    // later handlers are not caught here.
    try {
        app->Start();
    } catch (const std::bad_alloc&) {
        return EXIT_CODE_FAILURE;
    } catch (const CPlatformException& e) {
        ShowExceptionBox("俘获到异常,代码值为: " + std::to_string(e.GetCode()) +
                         ", 描述为: " + e.GetDescription());
        return EXIT_CODE_FAILURE;
    } catch (...) {
        ShowExceptionBox("程序在运行时抛出了未被管理的异常");
        return EXIT_CODE_FAILURE;
    }
    int code = 0;
    if (g_mainWindow != 0) {
        if (IsQuitting()) {
            code = GetQuitCode();
        } else {
            SetMainLoopRunning(true);
            code = QApplication::exec();
            SetMainLoopRunning(false);
        }
    }
    app.reset();
    return code;
}

int PlatformMain(int argc, char** argv, const std::function<CWindowedApp*()>& makeApp) {
    // Checked before Qt starts: Qt itself would abort with advice to reinstall.
    if (!HasGraphicalSession(std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"),
                             std::getenv("QT_QPA_PLATFORM"))) {
        std::fprintf(stderr, "%s\n", TEXT_NO_GRAPHICAL_SESSION);
        return EXIT_CODE_NO_DISPLAY;
    }
    qInstallMessageHandler(&EndWhereTheDisplayCannotBeReached);
    // Before any thread allocates: the process's one heap policy.
    CHeapPolicy::Apply();
    // One Qt pixel is one device pixel; the program scales by g_dpiScale itself.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    try {
        QApplication qtApp(argc, argv);
        if (IsDebugOutputOn())
            qInstallMessageHandler(nullptr);
        else
            SilenceLibraries();
        // The program ends when its main window is destroyed, not when a form closes.
        QApplication::setQuitOnLastWindowClosed(false);
        InstallChineseQtTexts();
        return RunApplication(makeApp);
    } catch (const std::bad_alloc&) {
        return EXIT_CODE_FAILURE;
    }
}
