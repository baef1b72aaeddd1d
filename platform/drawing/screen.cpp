/*
 * Reads the primary screen's logical DPI and size through Qt. It falls back to 96 DPI and an empty
 * size when there is no GUI application or no screen. A positive override held in an atomic
 * replaces the measured DPI in GetScreenDpiY and ReadScreenDpiScale. A second atomic keeps the
 * last title bar height noted. Both setters store 0 for zero or negative input.
 */
#include "platform/drawing/screen.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <atomic>
#include <cmath>

double g_dpiScale = 1.0;

namespace {

constexpr double DPI_STANDARD = 96.0;

std::atomic<int> s_dpiOverride{0};

double ReadLogicalDpiY() {
    // Only a QGuiApplication has screens; without one the standard DPI stands.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
        return DPI_STANDARD;
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return DPI_STANDARD;
    const double dpi = screen->logicalDotsPerInchY();
    return dpi > 0 ? dpi : DPI_STANDARD;
}

} // namespace

int GetScreenDpiY() {
    const int forced = s_dpiOverride.load();
    if (forced > 0)
        return forced;
    return static_cast<int>(std::lround(ReadLogicalDpiY()));
}

double ReadScreenDpiScale() {
    const int forced = s_dpiOverride.load();
    const double dpi = forced > 0 ? forced : ReadLogicalDpiY();
    // 144 DPI gives 1.5, and 72 DPI gives 1.0, so sizes never shrink.
    return std::max(1.0, dpi / DPI_STANDARD);
}

namespace {

QSize ReadScreenSize() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
        return {};
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().size() : QSize();
}

} // namespace

int GetScreenWidth() {
    return ReadScreenSize().width();
}

int GetScreenHeight() {
    return ReadScreenSize().height();
}

void SetScreenDpiOverride(int dpi) {
    s_dpiOverride.store(dpi > 0 ? dpi : 0);
}

namespace {
std::atomic<int> s_seenTitleBarHeight{0};
} // namespace

int GetSeenTitleBarHeight() {
    return s_seenTitleBarHeight.load();
}

void NoteSeenTitleBarHeight(int height) {
    s_seenTitleBarHeight.store(height > 0 ? height : 0);
}
