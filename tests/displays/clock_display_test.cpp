/*
 * Tests the clock text format and the clock display. Show places the clock, adds one text sprite
 * on the content layer, and starts the clock timer at 1000 ms; a later Show restyles and re-places
 * the same sprite. Tick rewrites the text from virtual time and stops the timer when no clock was
 * ever added. Placement keeps a saved place only when the widest text fits right of it; otherwise
 * it computes an automatic place and saves that back. The display must get its canvas and timer
 * before the first Show.
 */
#include "element_fixture.h"

#include "displays/clock_display.h"
#include "displays/layers.h"
#include "platform/controls/timer.h"
#include "platform/testing/virtual_time.h"
#include "support/clock_display_probe.h"
#include "util/font_text.h"

namespace {

constexpr const char* FONT_CLOCK = "宋体, 20, 1, 0, 0, 0, 0";
constexpr std::uint32_t RED = 0x0000FF;
constexpr std::uint32_t BLUE = 0xFF0000;

// No part is zero-padded. Zero seconds are dropped, and then zero minutes as well. Exactly 0:00:00
// drops the hour too and gives empty text, while 0:07:00 gives "0:7".
TEST(FormatClockText, LeavesOutZeroSecondsAndMinutes) {
    const struct {
        int hour, minute, second;
        const char* text;
    } cases[] = {
        {9, 5, 7, "9:5:7"},   {14, 30, 0, "14:30"}, {14, 0, 0, "14"},
        {0, 0, 0, ""},        {0, 0, 5, "0:0:5"},   {10, 0, 1, "10:0:1"},
        {23, 59, 0, "23:59"}, {0, 7, 0, "0:7"},     {23, 59, 59, "23:59:59"},
    };
    for (const auto& c : cases) {
        CLocalDateTime time;
        time.hour = c.hour;
        time.minute = c.minute;
        time.second = c.second;
        EXPECT_EQ(FormatClockText(time), c.text) << c.hour << ":" << c.minute << ":" << c.second;
    }
}

class ClockDisplayTest : public elemtest::CElementTest {
protected:
    void SetUp() override {
        elemtest::CElementTest::SetUp();
        // The timer is created on the fixture's host window, because the clock only starts and
        // stops it.
        ASSERT_TRUE(m_timer.Create(m_host, 0, 0, 1, 1));
        m_clock.SetCanvas(m_canvas);
        m_clock.SetClockTimer(m_timer);
    }

    CTimer m_timer;
    CClockDisplay m_clock;
};

// Automatic placement: near the top right, then saved. A saved place survives only when eight
// times the widest clock text fits right of it.
TEST_F(ClockDisplayTest, PlacesAutomaticallyUnlessTheSavedPlaceFits) {
    const std::string smallFont = "宋体, 5, 0, 0, 0, 0, 0";
    const int smallWidest = MeasureTextWidth("23:59:59", smallFont);
    ASSERT_GT(smallWidest, 0);
    // The test relies on x + 20 + 8 × widest ≤ 450 for a saved x of 10, so the small font is
    // checked first.
    ASSERT_LE(10 + 20 + 8 * smallWidest, 450) << "the small font must let a saved place fit";
    const int widest = MeasureTextWidth("23:59:59", FONT_CLOCK);
    // Automatic place: x = 450 − width of "23:59:59" − 40 and y = 80 − height of "23".
    const int autoX = 450 - widest - 40;
    const int autoY = 80 - MeasureTextHeight("23", FONT_CLOCK);
    const int smallAutoX = 450 - smallWidest - 40;
    const int smallAutoY = 80 - MeasureTextHeight("23", smallFont);

    // If either saved coordinate is negative, both are placed automatically.
    const struct {
        const char* name;
        const char* timeX; // nullptr: key missing
        const char* timeY;
        std::string font;
        int x;
        int y;
    } cases[] = {
        {"no saved place", nullptr, nullptr, FONT_CLOCK, autoX, autoY},
        {"saved place too far right for the font", "200", "100", FONT_CLOCK, autoX, autoY},
        {"saved place that fits", "10", "10", smallFont, 10, 10},
        {"only x automatic", "-100", "300", smallFont, smallAutoX, smallAutoY},
        {"only y automatic", "10", "-100", smallFont, smallAutoX, smallAutoY},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes config.ini so that a missing key stays missing between cases.
        std::filesystem::remove(m_root / "config.ini");
        if (c.timeX) {
            WriteConfigText("time_x", c.timeX);
            WriteConfigText("time_y", c.timeY);
        }
        m_clock.Place(c.font);
        EXPECT_EQ(CClockDisplayProbe(m_clock).GetX(), c.x);
        EXPECT_EQ(CClockDisplayProbe(m_clock).GetY(), c.y);
        // Each resulting place is written back to time_x and time_y, including automatic ones.
        EXPECT_EQ(ReadConfigInt("time_x", "-1"), c.x);
        EXPECT_EQ(ReadConfigInt("time_y", "-1"), c.y);
    }
}

TEST_F(ClockDisplayTest, ShowAddsOnceAndStartsTheTimerThenRestyles) {
    m_clock.Show(FONT_CLOCK, RED);
    std::vector<CSpriteRecord> clocks = Named(SPRITE_CLOCK);
    ASSERT_EQ(clocks.size(), 1U);
    EXPECT_EQ(clocks[0].layer, LAYER_CONTENT);
    // Virtual now reads 10:30:00, so the text drops the zero seconds.
    EXPECT_EQ(clocks[0].text, "10:30");
    EXPECT_EQ(clocks[0].textColor, RED);
    EXPECT_EQ(clocks[0].x, CClockDisplayProbe(m_clock).GetX());
    EXPECT_EQ(clocks[0].y, CClockDisplayProbe(m_clock).GetY());
    EXPECT_EQ(m_clock.GetSpriteId(), clocks[0].id);
    EXPECT_TRUE(m_timer.IsRunning());
    EXPECT_EQ(m_timer.GetInterval(), 1000);

    // A second Show restyles and moves the one clock.
    const std::string firstFont = clocks[0].font;
    // Drags the clock; the second Show re-places it for the new font, overriding the drag.
    m_canvas.MoveSprite(clocks[0].id, 1, 2);
    const std::string smallFont = "宋体, 5, 0, 0, 0, 0, 0";
    m_clock.Show(smallFont, BLUE);
    clocks = Named(SPRITE_CLOCK);
    ASSERT_EQ(clocks.size(), 1U);
    EXPECT_EQ(clocks[0].textColor, BLUE);
    EXPECT_NE(clocks[0].font, firstFont);
    EXPECT_EQ(clocks[0].x, 450 - MeasureTextWidth("23:59:59", smallFont) - 40);
    EXPECT_EQ(clocks[0].y, 80 - MeasureTextHeight("23", smallFont));
    EXPECT_EQ(m_timer.GetInterval(), 1000);
}

TEST_F(ClockDisplayTest, TicksRewriteTheTimeKeepingFontAndColour) {
    m_clock.Show(FONT_CLOCK, RED);
    const std::string font = Named(SPRITE_CLOCK)[0].font;
    // One second of virtual time brings the text to "10:30:1", while the font and colour stay as
    // the first Show set them.
    ptest::AdvanceVirtualTime(1000);
    m_clock.Tick();
    const std::optional<CSpriteRecord> clock = Topmost(SPRITE_CLOCK);
    ASSERT_TRUE(clock);
    EXPECT_EQ(clock->text, "10:30:1");
    EXPECT_EQ(clock->textColor, RED);
    EXPECT_EQ(clock->font, font);
    EXPECT_TRUE(m_timer.IsRunning());
}

// Cleared by the room: the kept id names the removed sprite, so ticks change nothing and the
// timer runs on until the clock is shown again, which adds exactly one.
TEST_F(ClockDisplayTest, ClockRemovedByOthersComesBackOnceOnShow) {
    m_clock.Show(FONT_CLOCK, RED);
    // Removes the sprite from outside. The display still keeps the old id, so Tick finds nothing
    // to rewrite but leaves the timer running.
    m_canvas.RemoveSprite(m_canvas.FindSpriteByName(SPRITE_CLOCK));
    ptest::AdvanceVirtualTime(1000);
    m_clock.Tick();
    EXPECT_TRUE(Named(SPRITE_CLOCK).empty());
    EXPECT_TRUE(m_timer.IsRunning());

    m_clock.Show(FONT_CLOCK, RED);
    EXPECT_EQ(Named(SPRITE_CLOCK).size(), 1U);
}

// Without a canvas window the add fails; the first tick finds no clock and stops the timer.
TEST_F(ClockDisplayTest, FailedAddStopsTheTimerAtTheFirstTick) {
    CClockDisplay unplaced;
    unplaced.SetClockTimer(m_timer);
    unplaced.Show(FONT_CLOCK, RED);
    // An id of -1 marks the failed add. The timer still starts, and the first Tick stops it.
    EXPECT_EQ(unplaced.GetSpriteId(), -1);
    EXPECT_TRUE(m_timer.IsRunning());
    unplaced.Tick();
    EXPECT_FALSE(m_timer.IsRunning());
    EXPECT_TRUE(m_canvas.ListSprites().empty());
}

} // namespace
