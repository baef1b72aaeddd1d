/*
 * Drives the nine-grid panel as the live controller hosts it, drawing into the real live room.
 * SetUp stores one round of nine prize pictures, opens the controller and selects mode 2 to bring
 * the panel up. Each test then presses the panel's round, mount, draw and clear controls and
 * checks the room canvas: the nine "nice_" cells, the "yanhuan" sprite, and the panel's button
 * state string. The round must be selected and mounted before a draw has any cells to act on.
 */
#include "panels/nine_grid_panel_fixture.h"

#include "controller/live_controller_form.h"
#include "platform/controls/timer.h"
#include "support/live_controller_form_probe.h"
#include "support/live_room_form_probe.h"
#include "support/nine_grid_panel_probe.h"

namespace {

// The nine-grid panel as the live controller hosts it, drawing in the real live room. The shuffle
// text tells which prize each grid position shows.
class CNineGridPanelFlowTest : public CNineGridPanelTest {
protected:
    // The round's key is DAY * 1000000 + 120000 and its index is 1. The nine items are joined by
    // commas, and `(i ? "," : "")` keeps a comma off the first one. The prizes are numbered 1 to 9
    // from the loop counter.
    void SetUp() override {
        CNineGridPanelTest::SetUp();
        std::string items;
        for (int i = 0; i < 9; ++i) {
            const std::string picture = WritePicture("prize" + std::to_string(i) + ".bmp");
            items += (i ? "," : "") + ItemText(i + 1, picture);
        }
        ASSERT_TRUE(InsertRound(DAY * 1000000 + 120000, 1, "局1",
                                "{\"day\":" + std::to_string(DAY * 1000000 + 120000) +
                                    ",\"index\":1,\"name\":\"局1\",\"imgs\":[" + items + "]}"));
        m_room.OpenLiveController();
        ptest::UserActivate(Controller());
        // The streamer reaches the panel by choosing its mode.
        ptest::UserSelect(CLiveControllerFormProbe(Controller()).GetModeCombo(), 2);
        ptest::RunUntilIdle();
    }

    // The hosted controller is destroyed here, before the base fixture tears down the room it
    // draws into.
    void TearDown() override {
        Controller().Destroy();
        CNineGridPanelTest::TearDown();
    }

    CLiveControllerForm& Controller() { return CLiveRoomFormProbe(m_room).GetLiveController(); }
    CNineGridPanel& Panel() { return CLiveControllerFormProbe(Controller()).GetNineGridPanel(); }

    // Searching with `rfind(..., 0)` only matches at position 0, so this acts as a prefix test for
    // "nice_" names. The cells come back in ListSprites order.
    std::vector<CSpriteRecord> Cells() {
        std::vector<CSpriteRecord> cells;
        for (const CSpriteRecord& sprite : m_room.GetCanvas().ListSprites())
            if (sprite.name.rfind("nice_", 0) == 0)
                cells.push_back(sprite);
        return cells;
    }
};

TEST_F(CNineGridPanelFlowTest, MountedRoundIsDrawnAndCleared) {
    ASSERT_TRUE(Panel().HasWindow());
    ptest::UserSelect(CNineGridPanelProbe(Panel()).GetRoundCombo(), 1);
    ptest::UserClick(CNineGridPanelProbe(Panel()).GetMountButton());
    ptest::RunUntilIdle();

    std::vector<CSpriteRecord> cells = Cells();
    ASSERT_EQ(cells.size(), 9u);
    for (const CSpriteRecord& cell : cells) {
        // The last character of a cell name is its grid position p, from 0 to 8. The column is p %
        // 3 and the row is p / 3, with a 130-pixel pitch. For example, p = 5 gives column 2 and
        // row 1, which is (20 + 260, 30 + 130) = (280, 160).
        const int p = cell.name.back() - '0';
        EXPECT_EQ(cell.x, 20 + (p % 3) * 130) << cell.name;
        EXPECT_EQ(cell.y, 30 + (p / 3) * 130) << cell.name;
        EXPECT_EQ(cell.layer, 200000);
    }

    ptest::UserSelect(CNineGridPanelProbe(Panel()).GetDrawModeCombo(), 3); // 指定3号
    ptest::UserClick(CNineGridPanelProbe(Panel()).GetDrawButton());
    // After the draw only the winning cell is left, and it sits at the position-0 spot (20, 30).
    // Its name digit indexes the display's shuffle text, and the character there must be '2'. The
    // button string becomes "0011".
    cells = Cells();
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_EQ(cells[0].x, 20);
    EXPECT_EQ(cells[0].y, 30);
    const std::string shuffle =
        CLiveControllerFormProbe(Controller()).GetNineGridDisplay().GetShuffleText();
    const int position = cells[0].name.back() - '0';
    EXPECT_EQ(shuffle.at(static_cast<std::size_t>(position)), '2');
    EXPECT_GE(m_room.GetCanvas().FindSpriteByName("yanhuan"), 0);
    EXPECT_EQ(ButtonStates(&Panel()), "0011");

    ptest::UserClick(CNineGridPanelProbe(Panel()).GetClearButton());
    ptest::RunUntilIdle();
    EXPECT_TRUE(Cells().empty());
    EXPECT_LT(m_room.GetCanvas().FindSpriteByName("yanhuan"), 0);
}

TEST_F(CNineGridPanelFlowTest, ClearPressedDuringTheDrawEndsItWithoutAWinner) {
    ptest::UserSelect(CNineGridPanelProbe(Panel()).GetRoundCombo(), 1);
    ptest::UserClick(CNineGridPanelProbe(Panel()).GetMountButton());
    ptest::RunUntilIdle();
    ASSERT_EQ(Cells().size(), 9u);

    // Two seconds into the draw the streamer presses 清除.
    bool pressed = false;
    // The timer is queued before Draw is pressed, so the 2000 ms callback fires while RunUntilIdle
    // is still running the draw. `pressed` proves that the callback ran.
    CTimerQueue::AddTimer(2000, false, [&] {
        pressed = true;
        ptest::UserClick(CNineGridPanelProbe(Panel()).GetClearButton());
    });
    ptest::UserClick(CNineGridPanelProbe(Panel()).GetDrawButton());
    ptest::RunUntilIdle();

    // A clear during the draw leaves no cells, no "yanhuan" sprite and no drawing in progress. The
    // buttons read "1001", which differs from the "0011" left after a finished draw.
    EXPECT_TRUE(pressed);
    EXPECT_TRUE(Cells().empty());
    EXPECT_LT(m_room.GetCanvas().FindSpriteByName("yanhuan"), 0);
    EXPECT_FALSE(CLiveControllerFormProbe(Controller()).GetNineGridDisplay().IsDrawing());
    EXPECT_EQ(ButtonStates(&Panel()), "1001");

    // Mounted again, the round can be drawn to its end.
    ptest::UserClick(CNineGridPanelProbe(Panel()).GetMountButton());
    ptest::RunUntilIdle();
    ptest::UserClick(CNineGridPanelProbe(Panel()).GetDrawButton());
    EXPECT_EQ(Cells().size(), 1u);
    EXPECT_GE(m_room.GetCanvas().FindSpriteByName("yanhuan"), 0);
}

} // namespace
