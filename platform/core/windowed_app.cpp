#include "platform/core/windowed_app.h"

#include "platform/core/message_loop.h"
#include "platform/core/message_loop_internal.h"
#include "platform/forms/common_dialogs.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>
#include <new>

CWinHandle g_mainWindow = 0;

namespace {

constexpr int EXIT_CODE_FAILURE = -1;
constexpr const char* TEXT_EXCEPTION_CAPTION = "运行时异常";

void ShowExceptionBox(const std::string& text) {
    ShowMessageBox(nullptr, text, TEXT_EXCEPTION_CAPTION, MB_OK | MB_ICONERROR);
}

} // namespace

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
    // One Qt pixel is one device pixel; the program scales by g_dpiScale itself.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    try {
        QApplication qtApp(argc, argv);
        // The program ends when its main window is destroyed, not when a form closes.
        QApplication::setQuitOnLastWindowClosed(false);
        InstallChineseQtTexts();
        return RunApplication(makeApp);
    } catch (const std::bad_alloc&) {
        return EXIT_CODE_FAILURE;
    }
}
