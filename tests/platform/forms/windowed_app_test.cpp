/*
 * Runs RunApplication with a probe CWindowedApp whose Start opens a main window, opens none, or
 * throws, and checks the exit code and the error box each path gives. Also checks
 * HasGraphicalSession against combinations of display variables and platform names.
 */
#include "platform/core/message_loop.h"
#include "platform/forms/win_form.h"
#include "platform/forms/windowed_app.h"
#include "platform/testing/platform_test.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

enum class CStartKind { OPEN_WINDOW, NO_WINDOW, THROW_PLATFORM, THROW_OTHER };

class CProbeApp : public CWindowedApp {
public:
    explicit CProbeApp(CStartKind kind) : m_kind(kind) {}

    // Both paths that do not throw return 1, yet the table expects exit code 0 for them.
    int Start() override {
        switch (m_kind) {
        case CStartKind::OPEN_WINDOW:
            if (room.Open())
                g_mainWindow = room.GetHandle();
            // The streamer picks "退出" later, from inside the loop.
            PostToUiThread([this] { room.Destroy(); });
            break;
        case CStartKind::NO_WINDOW:
            break;
        case CStartKind::THROW_PLATFORM:
            throw CPlatformException(7, "数据库");
        case CStartKind::THROW_OTHER:
            throw std::runtime_error("boom");
        }
        // The throwing cases leave Start before this return, and the table expects -1 and an error
        // box for them.
        return 1;
    }

    CWinForm room;

private:
    CStartKind m_kind;
};

TEST(WindowedAppTest, EntryRunsTheLoopOnlyForAMainWindowAndReportsExceptions) {
    struct CCase {
        const char* name;
        CStartKind kind;
        int exitCode;
        const char* boxText; // nullptr: no box
    };
    const CCase cases[] = {
        {"window opened, then destroyed", CStartKind::OPEN_WINDOW, 0, nullptr},
        {"no window (second instance)", CStartKind::NO_WINDOW, 0, nullptr},
        {"platform exception", CStartKind::THROW_PLATFORM, -1,
         "俘获到异常,代码值为: 7, 描述为: 数据库"},
        {"other exception", CStartKind::THROW_OTHER, -1, "程序在运行时抛出了未被管理的异常"},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears recorded modal calls, so the size check counts only this case's box.
        ptest::ResetSeams();
        if (c.boxText)
            ptest::AnswerMessageBox(IDOK);
        // RunApplication takes a factory and creates the app itself.
        const int code = RunApplication([&] { return new CProbeApp(c.kind); });
        EXPECT_EQ(code, c.exitCode);
        if (c.boxText) {
            ASSERT_EQ(ptest::GetModalCalls().size(), 1u);
            EXPECT_EQ(ptest::GetModalCalls()[0].text, c.boxText);
            EXPECT_EQ(ptest::GetModalCalls()[0].caption, "运行时异常");
            EXPECT_EQ(ptest::GetModalCalls()[0].type, MB_OK | MB_ICONERROR);
        } else {
            EXPECT_TRUE(ptest::GetModalCalls().empty());
        }
        // Every path, including the throwing ones, leaves the DPI scale at 1.0 or above.
        EXPECT_GE(g_dpiScale, 1.0);
    }
}

// Without any display the entry stops before Qt, which would abort; a platform that draws
// without one (the tests' offscreen) still starts.
TEST(WindowedAppTest, GraphicalSessionNeedsADisplayOrAPlatformWithoutOne) {
    const struct {
        const char* display;
        const char* wayland;
        const char* platform;
        bool has;
    } cases[] = {
        {nullptr, nullptr, nullptr, false},
        {"", "", "", false},
        {":0", nullptr, nullptr, true},
        {nullptr, "wayland-0", nullptr, true},
        {":0", nullptr, "xcb", true},
        {nullptr, nullptr, "offscreen", true},
        {nullptr, nullptr, "minimal:enable_fonts", true},
        {nullptr, nullptr, "xcb", false},
        {nullptr, nullptr, "wayland", false},
        {nullptr, nullptr, "offscreen;xcb", false},
        {nullptr, nullptr, "vnc;offscreen", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.display ? c.display : "-") + " " +
                     (c.wayland ? c.wayland : "-") + " " + (c.platform ? c.platform : "-"));
        EXPECT_EQ(HasGraphicalSession(c.display, c.wayland, c.platform), c.has);
    }
}

} // namespace
