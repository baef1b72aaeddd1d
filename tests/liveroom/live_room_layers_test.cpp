#include "displays/layers.h"
#include "platform/testing/virtual_time.h"
#include "room_fixture.h"
#include "support/live_room_form_probe.h"
#include "support/picture_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class LiveRoomLayersTest : public CRoomFixture {
protected:
    // Every named layer once, a second magic-sensing result, a custom module, an emoticon (no
    // name), the nine cells and the five product slots.
    void FillRoom() {
        const char* named[] = {"big", "time",      "title",   "elf",   "yanhuan",
                               "vid", "sub_title", "edu_cec", "sq_01", "sq_02"};
        for (const char* name : named)
            AddPicture(name, LAYER_CONTENT, 0, 0);
        AddPicture("sq_02", LAYER_MAGIC_RESULT, 0, 0);
        AddPicture("cus_1", LAYER_CUSTOM, 0, 0);
        AddPicture("", LAYER_EMOTICON, 0, 0);
        for (int cell = 0; cell < 9; ++cell)
            AddPicture("nice_" + std::to_string(cell), LAYER_NINE_GRID, 0, 0);
        for (const char* slot : {"main", "one", "two", "three", "four"})
            AddPicture(std::string("gds_") + slot, LAYER_PRODUCT, 0, 0);
    }
};

TEST(IsContentSpriteName, OnlyTheFiveBaseNamesExactlyAreNotContent) {
    const struct {
        const char* name;
        bool content;
    } cases[] = {
        {"big", false},  {"time", false},   {"title", false},    {"elf", false},
        {"vid", false},  {"Big", true},     {"big_1", true},     {"times", true},
        {"", true},      {"sq_01", true},   {"nice_0", true},    {"gds_main", true},
        {"cus_1", true}, {"yanhuan", true}, {"sub_title", true}, {"vi", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsContentSpriteName(c.name), c.content) << '"' << c.name << '"';
}

// What the audience sees over what, from the bottom up: the camera under everything, then the
// big screen, the title, custom modules, the magic rule and its result, the nine-grid, the
// products, the mode's content and the clock, emoticons, and the elf over all. The sprites go in
// from the top down, so only their layers can stack them this way.
TEST_F(LiveRoomLayersTest, LayersStackFromTheCameraUpToTheElf) {
    const struct {
        const char* name;
        int layer;
    } bottomUp[] = {
        {"vid", LAYER_CAMERA},       {"big", LAYER_BIG_SCREEN},   {"title", LAYER_TITLE},
        {"cus_1", LAYER_CUSTOM},     {"sq_01", LAYER_MAGIC_RULE}, {"sq_02", LAYER_MAGIC_RESULT},
        {"nice_0", LAYER_NINE_GRID}, {"gds_main", LAYER_PRODUCT}, {"edu_cec", LAYER_CONTENT},
        {"", LAYER_EMOTICON},        {"elf", LAYER_ELF},
    };
    std::vector<std::string> expected;
    for (const auto& sprite : bottomUp)
        expected.push_back(sprite.name);
    for (auto it = std::rbegin(bottomUp); it != std::rend(bottomUp); ++it)
        AddPicture(it->name, it->layer, 0, 0);
    std::vector<std::string> stacked;
    for (const CSpriteRecord& sprite : m_room.GetCanvas().ListSprites())
        stacked.push_back(sprite.name);
    EXPECT_EQ(stacked, expected);
}

TEST_F(LiveRoomLayersTest, EachScopeRemovesItsNamesTopmostOnly) {
    const std::vector<std::string> always = {"", "cus_1"};
    const std::vector<std::string> base = {"big", "elf", "time", "title", "vid"};
    std::vector<std::string> content = {"edu_cec", "sq_01", "sq_02", "sub_title", "yanhuan"};
    for (int cell = 0; cell < 9; ++cell)
        content.push_back("nice_" + std::to_string(cell));
    for (const char* slot : {"main", "one", "two", "three", "four"})
        content.push_back(std::string("gds_") + slot);
    const auto join = [](std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        std::sort(a.begin(), a.end());
        return a;
    };
    const struct {
        int scope;
        std::vector<std::string> survivors;
    } cases[] = {
        // One of the two "sq_02" goes: each name loses only its topmost sprite.
        {CLEAR_SCOPE_ALL, join(always, {"sq_02"})},
        {CLEAR_SCOPE_CONTENT, join(join(always, base), {"sq_02"})},
        {CLEAR_SCOPE_BASE, join(join(always, content), {"sq_02"})},
        {7, join(join(always, content), {"sq_02"})},
        {-1, join(join(always, content), {"sq_02"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("scope " + std::to_string(c.scope));
        for (const CSpriteRecord& sprite : m_room.GetCanvas().ListSprites())
            m_room.GetCanvas().RemoveSprite(sprite.id);
        FillRoom();
        m_room.ClearSprites(c.scope);
        EXPECT_EQ(SortedNames(), c.survivors);
    }
}

TEST_F(LiveRoomLayersTest, TheUpperOfTwoSpritesOfOneNameGoesFirst) {
    const int lower = AddPicture("sq_02", LAYER_MAGIC_RESULT, 0, 0);
    AddPicture("sq_02", LAYER_MAGIC_RESULT, 10, 10);
    m_room.ClearSprites(CLEAR_SCOPE_CONTENT);
    const std::vector<CSpriteRecord> left = m_room.GetCanvas().ListSprites();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].id, lower);
}

// Whatever the scope, the quiz video stops and the course and custom videos go; the product
// videos go with the background reload.
TEST_F(LiveRoomLayersTest, EveryScopeStopsAndRemovesTheVideos) {
    const std::string video = MakeFile("clip.mp4");
    for (const int scope : {CLEAR_SCOPE_ALL, CLEAR_SCOPE_CONTENT, CLEAR_SCOPE_BASE, 9}) {
        SCOPED_TRACE("scope " + std::to_string(scope));
        m_room.PlayQuizVideo(video, 9, 130);
        CMediaPlayer& mainPlayer = CLiveRoomFormProbe(m_room).GetMainPlayer();
        mainPlayer.Show();
        m_room.AddCourseVideo(video);
        m_room.AddCustomVideo(video, 160, 90);
        m_room.AddProductVideo(video, 9, 300, 200, 100);
        const CMediaPlayer course = *m_room.GetCoursePlayers()[0];
        const CMediaPlayer custom = *CLiveRoomFormProbe(m_room).GetCustomPlayers()[0];
        const CMediaPlayer product = *CLiveRoomFormProbe(m_room).GetProductPlayers()[0];

        m_room.ClearSprites(scope);
        ptest::RunUntilIdle();

        EXPECT_FALSE(mainPlayer.IsVisible());
        EXPECT_EQ(mainPlayer.GetLeft(), -1);
        EXPECT_EQ(mainPlayer.GetTop(), -1);
        EXPECT_EQ(mainPlayer.GetWidth(), 1);
        EXPECT_EQ(mainPlayer.GetHeight(), 1);
        EXPECT_EQ(mainPlayer.GetPlayState(), PLAYSTATE_UNDEFINED);
        EXPECT_TRUE(m_room.GetCoursePlayers().empty());
        EXPECT_TRUE(CLiveRoomFormProbe(m_room).GetCustomPlayers().empty());
        EXPECT_TRUE(CLiveRoomFormProbe(m_room).GetProductPlayers().empty());
        // Their windows went with them.
        EXPECT_FALSE(course.HasWindow());
        EXPECT_FALSE(custom.HasWindow());
        EXPECT_FALSE(product.HasWindow());
    }
}

TEST_F(LiveRoomLayersTest, ResetBackgroundRemovesOnlyProductVideos) {
    const std::string video = MakeFile("clip.mp4");
    for (const int reload : {0, 1}) {
        SCOPED_TRACE("reload " + std::to_string(reload));
        m_room.AddCourseVideo(video);
        m_room.AddCustomVideo(video, 160, 90);
        m_room.AddProductVideo(video, 9, 300, 200, 100);
        m_room.AddProductVideo(video, 9, 420, 200, 100);
        m_room.ResetBackground(reload);
        EXPECT_TRUE(CLiveRoomFormProbe(m_room).GetProductPlayers().empty());
        EXPECT_EQ(m_room.GetCoursePlayers().size(), 1u);
        EXPECT_EQ(CLiveRoomFormProbe(m_room).GetCustomPlayers().size(), 1u);
        m_room.ClearSprites(CLEAR_SCOPE_CONTENT);
    }
}

// A stored background that cannot be decoded (cut short, a format without a reader) never takes
// the room's picture away: a reload keeps the picture on air, and the start shows the built-in
// one. A TIFF, which the chooser offers, is shown.
TEST_F(LiveRoomLayersTest, BackgroundThatCannotBeDecodedKeepsThePictureOnAir) {
    const ptest::CCanvasShot builtIn = ptest::GrabCanvas(m_room.GetCanvas());
    ASSERT_EQ(builtIn.width, 450);
    const std::string tiff =
        testenv::WriteBytes(m_root / "room.tif", testenv::MakeSolidTiff(9, 16, 0x20, 0x80, 0xC0));
    ASSERT_TRUE(WriteConfigText("bg_image", tiff));
    m_room.ResetBackground(1);
    const std::uint32_t TIFF_COLOR = 0x00C08020;
    for (const auto& [x, y] : {std::pair{0, 0}, {449, 799}, {225, 400}})
        ASSERT_EQ(ptest::GrabCanvas(m_room.GetCanvas()).At(x, y), TIFF_COLOR);

    const std::string broken[] = {
        testenv::WriteBytes(m_root / "cut.png", testenv::MakeCutShortPng()),
        testenv::WriteBytes(m_root / "drawing.emf", testenv::MakeEmfHeader()),
        (m_root / "gone.png").string(),
    };
    for (const std::string& path : broken) {
        SCOPED_TRACE(path);
        ASSERT_TRUE(WriteConfigText("bg_image", path));
        m_room.ResetBackground(1);
        EXPECT_EQ(ptest::GrabCanvas(m_room.GetCanvas()).At(225, 400), TIFF_COLOR);

        m_room.Destroy();
        ASSERT_NO_FATAL_FAILURE(testenv::CLiveRoomTestEnv::OpenRoom(m_room));
        EXPECT_EQ(ptest::GrabCanvas(m_room.GetCanvas()).colors, builtIn.colors) << "at the start";
        ASSERT_TRUE(WriteConfigText("bg_image", tiff));
        m_room.ResetBackground(1);
    }
}

TEST_F(LiveRoomLayersTest, ClearingTheWholeRoomDetachesTheCameraPicture) {
    AddPicture("vid", LAYER_CAMERA, 0, 0);
    m_room.ClearSprites(CLEAR_SCOPE_CONTENT);
    EXPECT_NE(CLiveRoomFormProbe(m_room).GetCameraSpriteId(), -1);
    m_room.ClearSprites(CLEAR_SCOPE_ALL);
    EXPECT_EQ(CLiveRoomFormProbe(m_room).GetCameraSpriteId(), -1);
    EXPECT_EQ(m_room.GetCanvas().FindSpriteByName("vid"), -1);
}

// The clock's timer ticks on through clears; only HideClock stops it, and a later show adds
// exactly one clock again.
TEST_F(LiveRoomLayersTest, ClockSurvivesContentClearsAndStopsOnlyWhenHidden) {
    CAnimationCanvas& canvas = m_room.GetCanvas();
    CTimer& timer = CLiveRoomFormProbe(m_room).GetClockTimer();
    const auto clockCount = [&] {
        const std::vector<std::string> names = SortedNames();
        return std::count(names.begin(), names.end(), "time");
    };
    m_room.GetClockDisplay().Show("宋体,13,0,0,0,0,0", 0);
    ASSERT_EQ(clockCount(), 1);
    EXPECT_EQ(timer.GetInterval(), 1000);

    m_room.ClearSprites(CLEAR_SCOPE_CONTENT);
    EXPECT_EQ(clockCount(), 1);
    EXPECT_TRUE(timer.IsRunning());

    m_room.ClearSprites(CLEAR_SCOPE_ALL);
    EXPECT_EQ(clockCount(), 0);
    EXPECT_TRUE(timer.IsRunning());
    ptest::AdvanceVirtualTime(3000);
    EXPECT_EQ(clockCount(), 0);

    m_room.HideClock();
    EXPECT_FALSE(timer.IsRunning());

    m_room.GetClockDisplay().Show("宋体,13,0,0,0,0,0", 0);
    EXPECT_EQ(clockCount(), 1);
    EXPECT_TRUE(timer.IsRunning());
    m_room.HideClock();
    EXPECT_EQ(canvas.FindSpriteByName("time"), -1);
    EXPECT_FALSE(timer.IsRunning());
}

// Each tick of the room's clock timer rewrites the time on the canvas.
TEST_F(LiveRoomLayersTest, ClockTimerTicksRewriteTheTime) {
    CAnimationCanvas& canvas = m_room.GetCanvas();
    m_room.GetClockDisplay().Show("宋体,13,0,0,0,0,0", 0);
    const int id = canvas.FindSpriteByName("time");
    ASSERT_GT(id, 0);
    EXPECT_EQ(canvas.FindSprite(id)->text, "10:30");
    ptest::AdvanceVirtualTime(1000);
    EXPECT_EQ(canvas.FindSprite(id)->text, "10:30:1");
    ptest::AdvanceVirtualTime(2000);
    EXPECT_EQ(canvas.FindSprite(id)->text, "10:30:3");
}

} // namespace
