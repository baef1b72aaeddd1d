#include "displays/layers.h"
#include "platform/system/files.h"
#include "platform/testing/platform_test.h"
#include "room_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using LiveRoomMouseTest = CRoomFixture;

// A press with no hover before it, as the first click after start is: only the press tells
// where the sprite was taken hold of.
void Drag(const CAnimationCanvas& canvas, int fromX, int fromY, int toX, int toY) {
    ptest::CanvasLeftDown(canvas, fromX, fromY);
    ptest::CanvasMouseMove(canvas, toX, toY);
}

TEST_F(LiveRoomMouseTest, DraggingMovesLayersAndSavesTheirPositionOnEveryMove) {
    const struct {
        const char* name;
        bool moves;
        const char* keyPrefix; // null: nothing is written
    } cases[] = {
        {"gds_main", false, nullptr},
        {"nice_4", false, nullptr},
        {"cus_1700000000", true, nullptr},
        {"time", true, "time"},
        {"big", true, "big"},
        {"elf", true, "elf"},
        {"edu_cec", true, "edu_cec"},
        // An emoticon has no name: its keys are "_x" and "_y".
        {"", true, ""},
    };
    CAnimationCanvas& canvas = m_room.GetCanvas();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("sprite \"") + c.name + "\"");
        std::filesystem::remove(ConfigPath());
        const int id = AddPicture(c.name, LAYER_CONTENT, 100, 100);

        // Taken hold of 10 right and 20 below its corner, so it follows the cursor from there.
        Drag(canvas, 110, 120, 140, 170);
        const int expectX = c.moves ? 130 : 100;
        const int expectY = c.moves ? 150 : 100;
        EXPECT_EQ(canvas.FindSprite(id)->x, expectX);
        EXPECT_EQ(canvas.FindSprite(id)->y, expectY);
        if (c.keyPrefix != nullptr) {
            const std::string prefix = c.keyPrefix;
            EXPECT_EQ(ReadConfigInt(prefix + "_x", "-1"), 130);
            EXPECT_EQ(ReadConfigInt(prefix + "_y", "-1"), 150);
            // Written at once on every move, not when the button is released.
            ptest::CanvasMouseMove(canvas, 60, 220);
            EXPECT_EQ(ReadConfigInt(prefix + "_x", "-1"), 50);
            EXPECT_EQ(ReadConfigInt(prefix + "_y", "-1"), 200);
        } else {
            ptest::CanvasMouseMove(canvas, 60, 220);
            EXPECT_FALSE(FileExists(ConfigPath()));
        }
        ptest::CanvasLeftUp(canvas, 60, 220);
        canvas.RemoveSprite(id);
    }
}

// The pointer may reach the press without moving over the room first: the first click after
// start, or a window above the room going away with the cursor resting on it. The drag takes
// hold where the press happens whatever the pointer did before.
TEST_F(LiveRoomMouseTest, ADragTakesHoldWhereThePressHappens) {
    const struct {
        const char* name;
        bool reopen;     // a room just opened: no mouse event has reached it yet
        int hoverX = -1; // last move before the press; -1: none since the last drag
        int hoverY = -1;
    } cases[] = {
        {"first press after start", true},
        {"pointer last seen far from the sprite", false, 400, 700},
        {"pointer last seen over the sprite's other corner", false, 149, 149},
        {"a second press with no move since the first drag", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.reopen) {
            m_room.Destroy();
            ASSERT_NO_FATAL_FAILURE(testenv::CLiveRoomTestEnv::OpenRoom(m_room));
        }
        CAnimationCanvas& canvas = m_room.GetCanvas();
        std::filesystem::remove(ConfigPath());
        const int id = AddPicture("elf", LAYER_ELF, 100, 100);
        if (c.hoverX >= 0)
            ptest::CanvasMouseMove(canvas, c.hoverX, c.hoverY);
        Drag(canvas, 110, 120, 140, 170);
        EXPECT_EQ(canvas.FindSprite(id)->x, 130);
        EXPECT_EQ(canvas.FindSprite(id)->y, 150);
        EXPECT_EQ(ReadConfigInt("elf_x", "-1"), 130);
        EXPECT_EQ(ReadConfigInt("elf_y", "-1"), 150);
        ptest::CanvasLeftUp(canvas, 140, 170);
        canvas.RemoveSprite(id);
    }
}

TEST_F(LiveRoomMouseTest, MovesWithoutAHeldSpriteChangeNothing) {
    CAnimationCanvas& canvas = m_room.GetCanvas();
    const int id = AddPicture("big", LAYER_BIG_SCREEN, 100, 100);
    std::filesystem::remove(ConfigPath());

    // Pressed on empty canvas.
    Drag(canvas, 300, 500, 120, 120);
    // Released, then moved over the sprite.
    ptest::CanvasLeftUp(canvas, 120, 120);
    ptest::CanvasMouseMove(canvas, 130, 130);
    EXPECT_EQ(canvas.FindSprite(id)->x, 100);
    EXPECT_EQ(canvas.FindSprite(id)->y, 100);
    EXPECT_FALSE(FileExists(ConfigPath()));

    // A sprite removed during the drag is not brought back; its name reads empty.
    Drag(canvas, 110, 110, 150, 150);
    canvas.RemoveSprite(id);
    ptest::CanvasMouseMove(canvas, 200, 200);
    EXPECT_TRUE(canvas.ListSprites().empty());
}

TEST_F(LiveRoomMouseTest, WheelScalesTheLastRightClickedSprite) {
    CAnimationCanvas& canvas = m_room.GetCanvas();
    const struct {
        const char* what;
        int steps;
        int expectScale;
    } cases[] = {
        {"ten notches up", 10, 1010},
        {"three notches down", -3, 997},
        // A scale that would reach 0 is ignored.
        {"all the way down", -1000, 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int id = AddPicture("title", LAYER_TITLE, 100, 100);
        ptest::CanvasRightDown(canvas, 110, 110);
        // Releasing the button keeps the target.
        ptest::CanvasRightUp(canvas, 110, 110);
        ptest::CanvasWheel(canvas, 300, 600, c.steps);
        EXPECT_EQ(canvas.FindSprite(id)->scaleX, c.expectScale);
        EXPECT_EQ(canvas.FindSprite(id)->scaleY, c.expectScale);
        canvas.RemoveSprite(id);
    }

    // A right click on the empty canvas aims the wheel at nothing.
    const int id = AddPicture("title", LAYER_TITLE, 100, 100);
    ptest::CanvasRightDown(canvas, 110, 110);
    ptest::CanvasRightDown(canvas, 400, 700);
    ptest::CanvasWheel(canvas, 110, 110, 5);
    EXPECT_EQ(canvas.FindSprite(id)->scaleX, 1000);

    // A target removed since: the wheel finds nothing to scale, and the rest stays.
    ptest::CanvasRightDown(canvas, 110, 110);
    canvas.RemoveSprite(id);
    const int other = AddPicture("big", LAYER_BIG_SCREEN, 100, 100);
    ptest::CanvasWheel(canvas, 110, 110, 5);
    EXPECT_EQ(canvas.FindSprite(other)->scaleX, 1000);
}

// Only custom modules go with a double click; the camera start that follows every double click
// learns whether this one removed a module.
TEST_F(LiveRoomMouseTest, DoubleClickRemovesCustomModulesOnly) {
    CAnimationCanvas& canvas = m_room.GetCanvas();
    const struct {
        const char* name; // null: the empty canvas
        bool removed;
    } cases[] = {
        {"cus_1700000000", true}, {"time", false}, {"gds_main", false}, {"", false},
        {nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name != nullptr ? c.name : "(empty canvas)");
        const int id = c.name != nullptr ? AddPicture(c.name, LAYER_CUSTOM, 100, 100) : -1;
        ptest::CanvasDoubleClick(canvas, 120, 120);
        if (id > 0) {
            EXPECT_EQ(!canvas.FindSprite(id).has_value(), c.removed);
            canvas.RemoveSprite(id);
        }
        // Whatever the canvas's own double-click handler made of it, a second asking says no.
        m_room.ConsumeCustomModuleRemoval();
        EXPECT_FALSE(m_room.ConsumeCustomModuleRemoval());
    }
}

TEST_F(LiveRoomMouseTest, DoubleClickRemovalIsReportedOnceToTheCanvasHandler) {
    CAnimationCanvas& canvas = m_room.GetCanvas();
    AddPicture("cus_1", LAYER_CUSTOM, 100, 100);
    m_room.OnSpriteDoubleClick(m_room, 1, canvas.FindSpriteByName("cus_1"));
    EXPECT_TRUE(m_room.ConsumeCustomModuleRemoval());
    EXPECT_FALSE(m_room.ConsumeCustomModuleRemoval());

    const int big = AddPicture("big", LAYER_BIG_SCREEN, 0, 0);
    m_room.OnSpriteDoubleClick(m_room, 1, big);
    EXPECT_FALSE(m_room.ConsumeCustomModuleRemoval());
}

// Until the creation handler binds the room's tag, the handlers ignore the mouse.
TEST_F(LiveRoomMouseTest, HandlersIgnoreEventsOfOtherTags) {
    CAnimationCanvas& canvas = m_room.GetCanvas();
    const int id = AddPicture("cus_1", LAYER_CUSTOM, 100, 100);
    std::filesystem::remove(ConfigPath());
    m_room.OnSpriteRightDown(m_room, 0, id);
    m_room.OnCanvasWheel(m_room, 0, 10);
    m_room.OnSpriteDoubleClick(m_room, 0, id);
    m_room.OnSpritePressed(m_room, 0, id);
    m_room.OnCanvasMouseMove(m_room, 0, 300, 300, id);
    const std::optional<CSpriteRecord> sprite = canvas.FindSprite(id);
    ASSERT_TRUE(sprite.has_value());
    EXPECT_EQ(sprite->x, 100);
    EXPECT_EQ(sprite->scaleX, 1000);
    EXPECT_FALSE(FileExists(ConfigPath()));
}

} // namespace
