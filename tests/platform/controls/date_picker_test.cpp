#include "platform/controls/control_internal.h"
#include "platform/controls/date_picker.h"
#include "platform/core/clock.h"
#include "platform/forms/win_form.h"
#include "platform/testing/platform_test.h"

#include <QCalendarWidget>
#include <QDateTimeEdit>
#include <QLocale>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

class CHiddenHost : public CWinForm {
public:
    CHiddenHost() { SetVisible(false); }
};

class DatePickerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ptest::EnableVirtualTime(CLocalDateTime{2026, 3, 1, 15, 30, 0, 0, 0});
        ASSERT_NE(host.Open(), 0);
        host.Show(); // the user acts on a shown form
        picker.Bind(EVT_DATE_CHANGED, [this](CObjectBase&, int) {
            values.push_back(picker.GetValue());
            return 0;
        });
    }

    CHiddenHost host;
    CDatePicker picker;
    std::vector<double> values;
};

TEST_F(DatePickerTest, OleDatesMatchTheCalendar) {
    struct CCase {
        int y, m, d, hh, mm, ss;
        double ole;
    };
    const CCase cases[] = {
        {1899, 12, 30, 0, 0, 0, 0.0},
        {1900, 1, 1, 12, 0, 0, 2.5},
        {2026, 3, 1, 15, 30, 0, 46082.0 + 15.5 / 24},
    };
    for (const CCase& c : cases)
        EXPECT_NEAR(ptest::MakeOleDate(c.y, c.m, c.d, c.hh, c.mm, c.ss), c.ole, 1e-9);
}

TEST_F(DatePickerTest, ANewWindowStartsNowUnlessTheProgramSetAValue) {
    ASSERT_TRUE(picker.Create(host, 0, 0, 120, 20));
    EXPECT_NEAR(picker.GetValue(), ptest::MakeOleDate(2026, 3, 1, 15, 30, 0), 1e-9);

    CDatePicker held;
    const double day = ptest::MakeOleDate(2024, 2, 29, 8, 5, 9);
    held.SetValue(day);
    ASSERT_TRUE(held.Create(host, 0, 30, 120, 20));
    EXPECT_EQ(held.GetValue(), day);

    // After its window went, the next window starts at the moment it is made.
    host.Destroy();
    ptest::SetVirtualNow(CLocalDateTime{2026, 3, 2, 9, 0, 0, 0, 1});
    ASSERT_NE(host.Open(), 0);
    host.Show(); // the user acts on a shown form
    ASSERT_TRUE(held.Create(host, 0, 30, 120, 20));
    EXPECT_NEAR(held.GetValue(), ptest::MakeOleDate(2026, 3, 2, 9, 0, 0), 1e-9);
    EXPECT_TRUE(values.empty());
}

TEST_F(DatePickerTest, UserPicksADayAndKeepsTheTimeOfDay) {
    ASSERT_TRUE(picker.Create(host, 0, 0, 120, 20));
    picker.SetValue(ptest::MakeOleDate(2025, 12, 31, 23, 59, 59));
    EXPECT_TRUE(values.empty()) << "program values raise nothing";
    ptest::UserSetDate(picker, 2026, 1, 2);
    ptest::UserSetDate(picker, 2026, 1, 2); // the same day again changes nothing
    ASSERT_EQ(values.size(), 1u);
    EXPECT_NEAR(values[0], ptest::MakeOleDate(2026, 1, 2, 23, 59, 59), 1e-9);
}

// A user clicks on the part of the date to change and types its digits, as in any date box;
// the time of day stays.
TEST_F(DatePickerTest, TypedDigitsReplaceThePartClicked) {
    struct CCase {
        int charIndex; // into "2025/12/31"
        const char* keys;
        int year, month, day;
    };
    const CCase cases[] = {
        {0, "2024", 2024, 12, 31}, // the year
        {2, "1999", 1999, 12, 31}, // inside the year
        {5, "3", 2025, 3, 31},     // the month; the 31st holds in March
        {6, "11", 2025, 11, 30},   // the month, two digits; the day fits into November
        {9, "7", 2025, 12, 7},     // the day
        {5, "4/5", 2025, 4, 5},    // the month, on to the day with "/"
    };
    ASSERT_TRUE(picker.Create(host, 0, 0, 120, 20));
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.keys);
        picker.SetValue(ptest::MakeOleDate(2025, 12, 31, 8, 30, 0));
        values.clear();
        ptest::UserTypeDate(picker, c.charIndex, c.keys);
        ASSERT_FALSE(values.empty());
        EXPECT_NEAR(picker.GetValue(), ptest::MakeOleDate(c.year, c.month, c.day, 8, 30, 0), 1e-9);
    }
}

// The tests run under the C locale, as a machine without a Chinese one does: the calendar still
// names months and days in Chinese.
TEST_F(DatePickerTest, TheCalendarReadsChinese) {
    EXPECT_EQ(QLocale().name().toStdString(), "zh_CN");
    picker.SetValue(ptest::MakeOleDate(2026, 3, 1));
    ASSERT_TRUE(picker.Create(host, 0, 0, 120, 20));
    auto* edit = qobject_cast<QDateTimeEdit*>(picker.GetCore().widget.data());
    ASSERT_NE(edit, nullptr);
    QCalendarWidget* calendar = edit->calendarWidget();
    ASSERT_NE(calendar, nullptr);
    auto* month = calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"));
    ASSERT_NE(month, nullptr);
    EXPECT_EQ(month->text().toStdString(), "三月");
    EXPECT_EQ(calendar->locale().dayName(1, QLocale::ShortFormat).toStdString(), "周一");
}

TEST_F(DatePickerTest, UnusableValuesAreIgnored) {
    const double day = ptest::MakeOleDate(2024, 5, 6, 7, 8, 9);
    picker.SetValue(day);
    for (double bad : {std::numeric_limits<double>::quiet_NaN(),
                       std::numeric_limits<double>::infinity(), -700000.0, 1.0e7}) {
        picker.SetValue(bad);
        EXPECT_EQ(picker.GetValue(), day);
    }
}

} // namespace
