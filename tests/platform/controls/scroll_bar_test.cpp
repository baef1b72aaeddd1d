/*
 * Tests the scroll bar's range limits, which position changes raise events, and wheel forwarding
 * from a group box and its children. Each range case runs once without a window and once with one,
 * so the limits must hold both for values stored before Create and for the live widget. Program
 * calls to SetPosition stay silent. Simulated user drags raise EVT_SCROLL_POSITION after the
 * position is updated, and wheel turns raise EVT_MOUSE_WHEEL with the notch count and leave the
 * position unchanged.
 */
#include "platform/controls/group_box.h"
#include "platform/controls/panel_base.h"
#include "platform/controls/scroll_bar.h"
#include "platform/forms/win_form.h"
#include "platform/testing/platform_test.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class CHiddenHost : public CWinForm {
public:
    CHiddenHost() { SetVisible(false); }
};

TEST(ScrollBarTest, RangeAndPositionStayWithinLimits) {
    struct CCase {
        const char* name;
        int minimum, maximum, position;
        int gotMin, gotMax, gotPosition;
    };
    // A position past either end is clamped to that end (80 in 0..50 gives 50, 3 in 10..50 gives
    // 10). Swapped ends are reordered (90, 20 gives 20..90). The range is cut to 0..32767, so
    // -5..40000 with position 40000 gives 0..32767 at 32767.
    const CCase cases[] = {
        {"plain", 0, 235, 100, 0, 235, 100},          {"position above", 0, 50, 80, 0, 50, 50},
        {"position below", 10, 50, 3, 10, 50, 10},    {"ends swapped", 90, 20, 30, 20, 90, 30},
        {"limit", -5, 40000, 40000, 0, 32767, 32767},
    };
    for (bool withWindow : {false, true}) {
        for (const CCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (withWindow ? " with window" : ""));
            // A fresh host per case, so no state carries between cases; in the windowless pass the
            // host is never opened.
            CHiddenHost host;
            CScrollBar bar;
            if (withWindow) {
                ASSERT_NE(host.Open(), 0);
                ASSERT_TRUE(bar.Create(host, 0, 0, 20, 200));
            }
            bar.SetRange(c.minimum, c.maximum);
            bar.SetPosition(c.position);
            EXPECT_EQ(bar.GetMinimum(), c.gotMin);
            EXPECT_EQ(bar.GetMaximum(), c.gotMax);
            EXPECT_EQ(bar.GetPosition(), c.gotPosition);
        }
    }
}

TEST(ScrollBarTest, OnlyTheUserMovesRaiseAndTheWheelLeavesThePosition) {
    CHiddenHost host;
    ASSERT_NE(host.Open(), 0);
    host.Show(); // the user acts on a shown form
    CScrollBar bar;
    bar.SetRange(0, 100);
    bar.SetPosition(40); // held until the window exists
    std::vector<std::string> log;
    bar.Bind(EVT_SCROLL_POSITION, [&](CObjectBase&, int, int position) {
        // Logs both the reported position and GetPosition, showing the bar is already updated when
        // the handler runs.
        log.push_back("pos " + std::to_string(position) + " " + std::to_string(bar.GetPosition()));
        return 0;
    });
    bar.Bind(EVT_MOUSE_WHEEL, [&](CObjectBase&, int, int notches) {
        log.push_back("wheel " + std::to_string(notches));
        return 0;
    });
    ASSERT_TRUE(bar.Create(host, 0, 0, 20, 200));
    EXPECT_EQ(bar.GetPosition(), 40);
    // A program move; the expected log shows it raises nothing.
    bar.SetPosition(10);
    ptest::UserScroll(bar, 70);
    // 500 lies past the maximum of 100, so the reported and stored position is clamped to 100.
    ptest::UserScroll(bar, 500);
    ptest::UserWheel(bar, 2);
    ptest::UserWheel(bar, -1);
    const std::vector<std::string> expected = {"pos 70 70", "pos 100 100", "wheel 2", "wheel -1"};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(bar.GetPosition(), 100);
}

TEST(GroupBoxTest, WheelOverTheFrameOrItsChildrenRaisesNotches) {
    CHiddenHost host;
    ASSERT_NE(host.Open(), 0);
    host.Show(); // the user acts on a shown form
    CGroupBox frame;
    CPanel tile;
    std::vector<int> notches;
    frame.Bind(EVT_MOUSE_WHEEL, [&](CObjectBase&, int, int n) {
        notches.push_back(n);
        return 0;
    });
    ASSERT_TRUE(frame.Create(host, 0, 0, 300, 300));
    // The panel is a child of the group box, so a wheel turn over it also reaches the frame's
    // handler.
    ASSERT_TRUE(tile.Create(frame, 5, 12, 100, 80));
    ptest::UserWheel(frame, 1);
    ptest::UserWheel(tile, -3);
    EXPECT_EQ(notches, (std::vector<int>{1, -3}));
}

} // namespace
