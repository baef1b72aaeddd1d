#include "platform/testing/platform_test.h"
#include "platform/windowed_app.h"

#include <QApplication>

#include <ctime>
#include <gtest/gtest.h>

namespace {

// Each test starts with clean seams, real time and no quit pending, and ends with its windows'
// deferred deletes done; scripted answers a test never used fail it.
class CSeamListener : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override { ptest::ResetSeams(); }
    void OnTestEnd(const ::testing::TestInfo&) override {
        ptest::RunUntilIdle();
        ptest::ResetSeams();
    }
};

} // namespace

// One offscreen application for the whole test executable, so widget tests and
// font measuring work without a display.
int main(int argc, char** argv) {
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Local dates and day stamps are checked against one fixed zone, whatever the machine's.
    qputenv("TZ", "Asia/Shanghai");
    tzset();
    qputenv("LC_ALL", "C.UTF-8");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    // As the entry does: the standard dialogs speak Chinese.
    InstallChineseQtTexts();
    ::testing::InitGoogleTest(&argc, argv);
    ptest::InstallSeams();
    ::testing::UnitTest::GetInstance()->listeners().Append(new CSeamListener);
    return RUN_ALL_TESTS();
}
