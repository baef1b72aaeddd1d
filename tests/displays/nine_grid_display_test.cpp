#include "displays/nine_grid_display.h"
#include "liveroom/live_room_form.h"
#include "platform/controls/button_base.h"
#include "platform/controls/timer.h"
#include "platform/core/message_loop.h"
#include "platform/media/media_player.h"
#include "platform/testing/platform_test.h"

#include "support/live_room_test_env.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t SEED = 20261209;
constexpr int ORIGIN_X = 20; // (450 - 390) / 3
constexpr int ORIGIN_Y = 30;
constexpr int FILLER_SIZE = 390;

std::vector<std::uint8_t> MakeBmp(int width, int height) {
    return testenv::MakeSolidBmp(width, height, 0x80);
}

// Every prize picture has a width of its own, so a sprite's natural width tells its cell.
int GetPrizeWidth(int cell) {
    return 100 + 20 * cell;
}
int GetPrizeHeight(int cell) {
    return 50 + 10 * cell;
}
// The fit of each prize into a 130 x 130 cell, per mille, and of the 390 x 390 filler.
constexpr int PRIZE_SCALE_X[9] = {1300, 1083, 928, 812, 722, 650, 590, 541, 500};
constexpr int PRIZE_SCALE_Y[9] = {2600, 2166, 1857, 1625, 1444, 1300, 1181, 1083, 1000};
constexpr int FILLER_SCALE = 333;
constexpr std::uint32_t PRIZE_COLOR = 0x808080;

// What the generator gives for SEED, taken once from the code and checked by hand to hold every
// cell once: the cell shown at each grid position, and the cell a random draw then picks.
constexpr char SEED_SHUFFLE[] = "820347615";
constexpr int SEED_RANDOM_CELL = 8;

int RingIndexOf(int position) {
    const auto& ring = CNineGridDisplay::RING;
    return static_cast<int>(std::find(ring.begin(), ring.end(), position) - ring.begin());
}

std::vector<int> ExpectedDrawWaits(int winnerPosition) {
    std::vector<int> waits;
    waits.insert(waits.end(), 27, 100);
    waits.insert(waits.end(), 999, 5);
    waits.insert(waits.end(), 99, 80);
    waits.insert(waits.end(), static_cast<size_t>(RingIndexOf(winnerPosition) + 1), 300);
    waits.insert(waits.end(), 9, 200);
    return waits;
}

// A live room of its own (450 x 800 canvas, virtual time) with a draw button in it and the
// nine-grid placed as the controller places it.
class NineGridDisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(m_env.StartRoomSurroundings("grid", m_app));
        m_root = m_env.GetRoot();
        fs::create_directories(m_root / "prizes");
        // The update check would otherwise fire in the middle of a 20-second draw.
        ASSERT_NO_FATAL_FAILURE(testenv::CLiveRoomTestEnv::OpenRoom(m_room));
        ASSERT_TRUE(m_button.Create(m_room, 0, 0, 60, 24));
        m_grid.SetCanvas(m_room.GetCanvas());
        m_grid.SetOriginX((m_room.GetCanvas().GetWidth() - CNineGridDisplay::SIZE_GRID) / 3);
        ptest::ClearPumpLog();
    }

    void TearDown() override {
        for (CTimerQueue::CTimerId id : m_timers)
            CTimerQueue::RemoveTimer(id);
        if (m_room.HasWindow())
            m_room.Destroy();
        ptest::RunUntilIdle();
        m_env.Finish();
    }

    std::string WritePrize(int cell) {
        const fs::path path = m_root / "prizes" / ("prize" + std::to_string(cell) + ".bmp");
        return testenv::WriteBytes(path, MakeBmp(GetPrizeWidth(cell), GetPrizeHeight(cell)));
    }

    std::vector<std::string> MakeItems(int count) {
        std::vector<std::string> items;
        for (int cell = 0; cell < count; ++cell) {
            items.push_back(R"({"name":"奖品)" + std::to_string(cell) + R"(","img":")" +
                            WritePrize(cell) + R"(","price":10})");
        }
        return items;
    }

    void MountSeeded(const std::vector<std::string>& items) {
        SeedRandom(SEED);
        m_grid.MountAndShow(items);
    }

    // Runs fn when the draw's waits have moved the clock by ms.
    void At(int ms, std::function<void()> fn) {
        m_timers.push_back(CTimerQueue::AddTimer(ms, false, std::move(fn)));
    }

    std::optional<CSpriteRecord> FindByName(const std::string& name) const {
        return m_room.GetCanvas().FindSprite(m_room.GetCanvas().FindSpriteByName(name));
    }

    std::vector<CSpriteRecord> ListGridSprites() const {
        std::vector<CSpriteRecord> found;
        for (const CSpriteRecord& sprite : m_room.GetCanvas().ListSprites())
            if (sprite.name.rfind("nice_", 0) == 0 || sprite.name == "yanhuan")
                found.push_back(sprite);
        return found;
    }

    testenv::CLiveRoomTestEnv m_env;
    fs::path m_root;
    CAssistantAppBase m_app;
    CLiveRoomForm m_room;
    CPushButton m_button;
    CNineGridDisplay m_grid;
    std::vector<CTimerQueue::CTimerId> m_timers;
};

TEST_F(NineGridDisplayTest, MountPlacesTheFirstNinePrizesShuffledWithFillers) {
    const struct {
        const char* name;
        int items;
    } cases[] = {
        {"four prizes and five fillers", 4},
        {"nine prizes", 9},
        {"twelve prizes, the first nine shown", 12},
    };
    const std::string expectedShuffle = SEED_SHUFFLE;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MountSeeded(MakeItems(c.items));
        EXPECT_EQ(m_grid.GetShuffleText(), expectedShuffle);
        for (int position = 0; position < 9; ++position) {
            SCOPED_TRACE(position);
            const std::optional<CSpriteRecord> sprite =
                FindByName("nice_" + std::to_string(position));
            ASSERT_TRUE(sprite.has_value());
            EXPECT_EQ(sprite->id, m_grid.GetSpriteId(position));
            EXPECT_EQ(sprite->x, ORIGIN_X + position % 3 * 130);
            EXPECT_EQ(sprite->y, ORIGIN_Y + position / 3 * 130);
            EXPECT_EQ(sprite->layer, 200000);
            EXPECT_TRUE(sprite->animate);
            const int cell = expectedShuffle[static_cast<size_t>(position)] - '0';
            const bool prize = cell < c.items;
            EXPECT_EQ(sprite->naturalWidth, prize ? GetPrizeWidth(cell) : FILLER_SIZE);
            EXPECT_EQ(sprite->naturalHeight, prize ? GetPrizeHeight(cell) : FILLER_SIZE);
            EXPECT_EQ(sprite->scaleX, prize ? PRIZE_SCALE_X[cell] : FILLER_SCALE);
            EXPECT_EQ(sprite->scaleY, prize ? PRIZE_SCALE_Y[cell] : FILLER_SCALE);
        }
        // Re-mounting replaces the grid instead of stacking a second one.
        EXPECT_EQ(ListGridSprites().size(), 9u);
    }
}

TEST_F(NineGridDisplayTest, PrizesWithoutAPictureLeaveTheirCellEmpty) {
    std::vector<std::string> items = MakeItems(9);
    items[2] = "不是 JSON";
    items[5] = R"({"name":"丢失","img":"/no/such/prize.png"})";
    MountSeeded(items);
    const std::string shuffle = m_grid.GetShuffleText();
    for (const int cell : {2, 5}) {
        const size_t position = shuffle.find(static_cast<char>('0' + cell));
        const std::optional<CSpriteRecord> sprite = FindByName("nice_" + std::to_string(position));
        ASSERT_TRUE(sprite.has_value()) << cell;
        EXPECT_FALSE(sprite->hasPicture) << cell;
    }
    EXPECT_TRUE(FindByName("nice_" + std::to_string(shuffle.find('0')))->hasPicture);
}

TEST_F(NineGridDisplayTest, DrawLightsTheRingAndKeepsTheWinnerOverTheGrid) {
    const struct {
        const char* name;
        int target;
    } cases[] = {
        {"指定4号", 3},
        {"指定1号", 0},
        {"指定9号", 8},
        {"真随机开", CNineGridDisplay::TARGET_RANDOM},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MountSeeded(MakeItems(9));
        const int cell = c.target >= 0 ? c.target : SEED_RANDOM_CELL;
        const int winner =
            static_cast<int>(m_grid.GetShuffleText().find(static_cast<char>('0' + cell)));
        const int winnerId = m_grid.GetSpriteId(winner);
        const int cellScaleX = FindByName("nice_" + std::to_string(winner))->scaleX;
        const int cellScaleY = FindByName("nice_" + std::to_string(winner))->scaleY;

        bool disabledDuring = false;
        std::vector<int> litDuring;
        // 150 ms in: the second step of the first phase lit ring position 1 and put out 0.
        At(150, [&] {
            disabledDuring = m_button.IsDisabled();
            for (int position = 0; position < 9; ++position) {
                const auto sprite = m_room.GetCanvas().FindSprite(m_grid.GetSpriteId(position));
                if (sprite && sprite->brightness != 0)
                    litDuring.push_back(position);
            }
        });
        ptest::ClearPumpLog();
        m_grid.Draw(c.target, m_button);

        EXPECT_TRUE(disabledDuring);
        EXPECT_EQ(litDuring, std::vector<int>{1});
        EXPECT_FALSE(m_button.IsDisabled());
        EXPECT_EQ(ptest::GetPumpLog(), ExpectedDrawWaits(winner));

        const std::vector<CSpriteRecord> left = ListGridSprites();
        ASSERT_EQ(left.size(), 2u);
        EXPECT_EQ(left[0].id, winnerId);
        EXPECT_EQ(left[0].name, "nice_" + std::to_string(winner));
        EXPECT_EQ(left[0].x, ORIGIN_X);
        EXPECT_EQ(left[0].y, ORIGIN_Y);
        EXPECT_EQ(left[0].scaleX, 3 * cellScaleX);
        EXPECT_EQ(left[0].scaleY, 3 * cellScaleY);
        EXPECT_EQ(left[0].brightness, 0);
        EXPECT_EQ(left[1].name, "yanhuan");
        EXPECT_EQ(left[1].x, 0);
        EXPECT_EQ(left[1].y, ORIGIN_Y);
        EXPECT_EQ(left[1].layer, 500000);
        EXPECT_TRUE(left[1].animate);
        EXPECT_TRUE(left[1].hasPicture);
        EXPECT_EQ(left[1].scaleX, 1000);
        m_grid.Clear();
    }
}

// The scales above do not make whole pixels (a 120-pixel prize at 1083 per mille is 129.96
// wide), yet the nine cells close up into one 390 x 390 grid, and the winner grown three times
// covers that grid again: no background shows between the cells or around the winner.
TEST_F(NineGridDisplayTest, CellsAndTheGrownWinnerCoverTheGridExactly) {
    CAnimationCanvas& canvas = m_room.GetCanvas();
    canvas.SetBackgroundFile("");
    canvas.SetBackgroundColor(0xFF0000); // blue, unlike every prize
    auto expectGridCovered = [&](const char* when) {
        SCOPED_TRACE(when);
        const ptest::CCanvasShot shot = ptest::GrabCanvas(canvas);
        int bare = 0;
        for (int y = ORIGIN_Y; y < ORIGIN_Y + 390; ++y)
            for (int x = ORIGIN_X; x < ORIGIN_X + 390; ++x)
                bare += shot.At(x, y) != PRIZE_COLOR;
        EXPECT_EQ(bare, 0);
        EXPECT_EQ(shot.At(ORIGIN_X - 1, ORIGIN_Y + 200), 0xFF0000u);
        EXPECT_EQ(shot.At(ORIGIN_X + 390, ORIGIN_Y + 200), 0xFF0000u);
        EXPECT_EQ(shot.At(ORIGIN_X + 200, ORIGIN_Y + 390), 0xFF0000u);
    };
    MountSeeded(MakeItems(9));
    expectGridCovered("mounted");
    // Cell 1, the 120 x 60 prize: three times 1083 and 2166 per mille is 389.88 pixels.
    m_grid.Draw(1, m_button);
    ptest::AdvanceVirtualTime(10000); // the fireworks are over
    ASSERT_EQ(ListGridSprites().size(), 1u);
    expectGridCovered("drawn");
}

TEST_F(NineGridDisplayTest, FireworksLastTenSeconds) {
    MountSeeded(MakeItems(9));
    m_grid.Draw(4, m_button);
    ASSERT_GE(m_room.GetCanvas().FindSpriteByName("yanhuan"), 0);
    ptest::AdvanceVirtualTime(9999);
    EXPECT_GE(m_room.GetCanvas().FindSpriteByName("yanhuan"), 0);
    ptest::AdvanceVirtualTime(1);
    EXPECT_LT(m_room.GetCanvas().FindSpriteByName("yanhuan"), 0);
    // The winner stays after the fireworks.
    EXPECT_GE(m_room.GetCanvas().FindSpriteByName(
                  "nice_" + std::to_string(m_grid.GetShuffleText().find('4'))),
              0);
}

TEST_F(NineGridDisplayTest, ASecondDrawOnTheSameWinnerTriplesItAgain) {
    MountSeeded(MakeItems(9));
    const int winner = static_cast<int>(m_grid.GetShuffleText().find('6'));
    const int cellScaleX = FindByName("nice_" + std::to_string(winner))->scaleX;
    m_grid.Draw(6, m_button);
    m_grid.Draw(6, m_button);
    const std::optional<CSpriteRecord> sprite = FindByName("nice_" + std::to_string(winner));
    ASSERT_TRUE(sprite.has_value());
    EXPECT_EQ(sprite->scaleX, 9 * cellScaleX);
    EXPECT_FALSE(m_button.IsDisabled());
}

// A draw needs a mounted grid, and a grid cleared or mounted anew while the draw waits ends
// the draw there: the new state is left alone and the button is usable again.
TEST_F(NineGridDisplayTest, DrawEndsCleanlyWithoutItsGrid) {
    const struct {
        const char* name;
        bool mount;
        bool clearBeforeDraw;
        int changeAtMs; // 0: nothing changes during the draw
        bool remount;   // at changeAtMs: mount a new grid instead of clearing
        int target;
        size_t waitsAtMost;
        size_t gridSpritesAfter;
    } cases[] = {
        {"never mounted", false, false, 0, false, 3, 0, 0},
        {"cleared before the draw", true, true, 0, false, 3, 0, 0},
        {"cell outside the grid", true, false, 0, false, 9, 0, 9},
        {"cleared in the first phase", true, false, 1000, false, 3, 11, 0},
        {"cleared in the last waits", true, false, 17000, false, 3, 1200, 0},
        {"mounted anew in the second phase", true, false, 4000, true, 3, 27 + 999, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_grid.Clear();
        if (c.mount)
            MountSeeded(MakeItems(9));
        if (c.clearBeforeDraw)
            m_grid.Clear();
        std::vector<int> newIds;
        if (c.changeAtMs > 0) {
            At(
                c.changeAtMs,
                [&] {
                    if (c.remount) {
                        m_grid.MountAndShow(MakeItems(5));
                        for (int position = 0; position < 9; ++position)
                            newIds.push_back(m_grid.GetSpriteId(position));
                    } else {
                        m_grid.Clear();
                    }
                });
        }
        ptest::ClearPumpLog();
        m_grid.Draw(c.target, m_button);

        EXPECT_FALSE(m_button.IsDisabled());
        EXPECT_FALSE(m_grid.IsDrawing());
        EXPECT_LE(ptest::GetPumpLog().size(), c.waitsAtMost);
        const std::vector<CSpriteRecord> left = ListGridSprites();
        EXPECT_EQ(left.size(), c.gridSpritesAfter);
        for (const CSpriteRecord& sprite : left) {
            EXPECT_NE(sprite.name, "yanhuan");
            EXPECT_EQ(sprite.brightness, 0) << sprite.name;
            EXPECT_EQ(sprite.x, ORIGIN_X + (sprite.name.back() - '0') % 3 * 130) << sprite.name;
        }
        if (c.remount) {
            // Braced: the assertion macro ends in an else of its own.
            for (int position = 0; position < 9; ++position)
                EXPECT_EQ(m_grid.GetSpriteId(position), newIds[static_cast<size_t>(position)]);
        }
    }
}

// The loop runs during the waits: another draw request then, or the panel's window closing,
// must not disturb the draw under way.
TEST_F(NineGridDisplayTest, TheDrawRunsToItsEndWhatTheLoopDoesMeanwhile) {
    const struct {
        const char* name;
        bool destroyButton;
    } cases[] = {
        {"a second draw asked for", false},
        {"the button's window destroyed", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!m_button.HasWindow()) {
            // Braced: the assertion macro ends in an else of its own.
            ASSERT_TRUE(m_button.Create(m_room, 0, 0, 60, 24));
        }
        MountSeeded(MakeItems(9));
        const int winner = static_cast<int>(m_grid.GetShuffleText().find('5'));
        size_t innerWaits = 0;
        At(500, [&] {
            if (c.destroyButton) {
                m_button.Destroy();
            } else {
                const size_t before = ptest::GetPumpLog().size();
                m_grid.Draw(1, m_button);
                innerWaits = ptest::GetPumpLog().size() - before;
            }
        });
        ptest::ClearPumpLog();
        m_grid.Draw(5, m_button);
        EXPECT_EQ(innerWaits, 0u);
        EXPECT_EQ(ptest::GetPumpLog(), ExpectedDrawWaits(winner));
        const std::vector<CSpriteRecord> left = ListGridSprites();
        ASSERT_EQ(left.size(), 2u);
        EXPECT_EQ(left[0].name, "nice_" + std::to_string(winner));
        EXPECT_FALSE(m_button.IsDisabled());
    }
}

TEST_F(NineGridDisplayTest, ClearRemovesTheGridAndTheFireworks) {
    MountSeeded(MakeItems(9));
    m_grid.Draw(2, m_button);
    MountSeeded(MakeItems(9));
    ASSERT_EQ(ListGridSprites().size(), 9u);
    // The fireworks of the finished draw were taken away by the new mount's clear.
    m_grid.Draw(2, m_button);
    ASSERT_EQ(ListGridSprites().size(), 2u);

    m_grid.Clear();
    EXPECT_TRUE(ListGridSprites().empty());
    EXPECT_EQ(m_grid.GetShuffleText(), "");
    for (int position = 0; position < 9; ++position)
        EXPECT_EQ(m_grid.GetSpriteId(position), -1);
    // Other layers of the room are not the grid's business.
    EXPECT_EQ(m_room.GetCanvas().ListSprites().size(), 0u);
}

TEST_F(NineGridDisplayTest, WithoutCanvasNothingIsPlaced) {
    CNineGridDisplay detached;
    SeedRandom(SEED);
    detached.MountAndShow(MakeItems(9));
    EXPECT_EQ(detached.GetShuffleText(), SEED_SHUFFLE);
    for (int position = 0; position < 9; ++position)
        EXPECT_EQ(detached.GetSpriteId(position), -1);
    EXPECT_TRUE(m_room.GetCanvas().ListSprites().empty());
}

} // namespace
