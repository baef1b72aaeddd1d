/*
 * Exercises the emoticon gallery, a scrolling grid of tiles set four to a row inside an inner
 * frame beside a 20-pixel scroll bar, filled from the live_tx rows. SetUp sets up the auto layout,
 * writes one GIF, logs each of the four tile events as a line of text in m_log and creates the
 * gallery at its design size. Tests insert rows through the fixture, then call Reload,
 * RefreshTiles, DropLastTile or AppendTile. They compare tile geometry, the frame height, the
 * scroll range and tile order against the table.
 */
#include "emoticon_fixture.h"

#include "controller/emoticon_gallery.h"
#include "platform/testing/whole_controls.h"
#include "support/emoticon_gallery_probe.h"
#include "support/emoticon_tile_probe.h"
#include "widgets/auto_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using emotest::SolidGif;

class EmoticonGalleryTest : public emotest::CEmoticonTest {
protected:
    void SetUp() override {
        CEmoticonTest::SetUp();
        InitAutoLayout(15);
        m_gif = WriteFile("a.gif", SolidGif(20, 10));
        m_gallery.Bind(EVT_EMOTICON_PLAY, [this](CObjectBase&, int, std::int32_t id) {
            m_log.push_back("play " + std::to_string(id));
            return 0;
        });
        m_gallery.Bind(EVT_EMOTICON_TO_TOP, [this](CObjectBase&, int, std::int32_t id) {
            m_log.push_back("top " + std::to_string(id));
            return 0;
        });
        m_gallery.Bind(EVT_EMOTICON_DELETE, [this](CObjectBase&, int, std::int32_t id) {
            m_log.push_back("delete " + std::to_string(id));
            return 0;
        });
        m_gallery.Bind(EVT_EMOTICON_EDIT, [this](CObjectBase&, int, std::int32_t id,
                                                 const std::string& text, std::int32_t index) {
            m_log.push_back("edit " + std::to_string(id) + " " + std::to_string(index) + " " +
                            text);
            return 0;
        });
        ASSERT_TRUE(m_gallery.Create(m_host, 0, 0, m_gallery.GetDesignWidth(),
                                     m_gallery.GetDesignHeight()));
    }

    // Every row gets the same name and document; the ids are returned in the order they were
    // inserted.
    std::vector<std::int32_t> AddRows(int count) {
        std::vector<std::int32_t> ids;
        for (int i = 0; i < count; ++i)
            ids.push_back(AddRow("表情", Document("表情", m_gif, "", 1000, 0, 0, 1, 1)));
        return ids;
    }

    // Besides listing each tile's id and name, this checks that each tile's own index matches its
    // position.
    std::vector<std::pair<std::int32_t, std::string>> ReadTiles() {
        std::vector<std::pair<std::int32_t, std::string>> tiles;
        for (int i = 0; i < m_gallery.GetTileCount(); ++i) {
            CEmoticonTile* tile = m_gallery.GetTile(i);
            tiles.emplace_back(tile->GetEmoticonId(),
                               CEmoticonTileProbe(*tile).GetNameLabel().GetText());
            EXPECT_EQ(tile->GetIndex(), i);
        }
        return tiles;
    }

    CEmoticonGallery m_gallery;
    std::string m_gif;
    std::vector<std::string> m_log;
};

TEST_F(EmoticonGalleryTest, SizesItselfFromTheTemplateTile) {
    // A tile is 6 characters plus 10 wide and half that plus a line plus 20 tall; with a character
    // width of 8 the width is 58.
    const int tw = g_layoutCharWidth * 6 + 10;
    const int th = tw / 2 + 10 + g_layoutLineHeight + 10;
    EXPECT_EQ(m_gallery.GetTileWidth(), tw);
    EXPECT_EQ(m_gallery.GetTileHeight(), th);
    // The visible area holds two rows of tiles plus 20.
    EXPECT_EQ(m_gallery.GetHeight(), 2 * th + 20);
    EXPECT_EQ(CEmoticonGalleryProbe(m_gallery).GetScrollBar().GetLeft(), m_gallery.GetWidth() - 20);
    EXPECT_EQ(CEmoticonGalleryProbe(m_gallery).GetInnerFrame().GetWidth(),
              m_gallery.GetWidth() - 20);
    // The template tile sits above the visible area and is never one of the tiles shown.
    EXPECT_LT(CEmoticonGalleryProbe(m_gallery).GetTemplateTile().GetTop(), 0);
    // Empty: the frame fills the gallery and nothing scrolls.
    EXPECT_EQ(CEmoticonGalleryProbe(m_gallery).GetInnerFrame().GetHeight(), m_gallery.GetHeight());
    EXPECT_EQ(CEmoticonGalleryProbe(m_gallery).GetScrollBar().GetMaximum(), 0);
}

TEST_F(EmoticonGalleryTest, PlacesTilesFourToARow) {
    AddRows(13);
    m_gallery.Reload();
    ASSERT_EQ(m_gallery.GetTileCount(), 13);
    const int tw = m_gallery.GetTileWidth();
    const int th = m_gallery.GetTileHeight();
    struct Case {
        int index, x, y;
    };
    const Case cases[] = {
        {0, 5, 12},
        {3, 3 * tw + 20, 12},
        {4, 5, th + 12},
        {8, 5, 2 * (th + 12)},
        {12, 5, 3 * (th + 12)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(m_gallery.GetTileLeft(c.index), c.x) << c.index;
        EXPECT_EQ(m_gallery.GetTileTop(c.index), c.y) << c.index;
        EXPECT_EQ(m_gallery.GetTile(c.index)->GetLeft(), c.x) << c.index;
        EXPECT_EQ(m_gallery.GetTile(c.index)->GetTop(), c.y) << c.index;
    }
}

// Where the fonts make four tiles to a row wider than the frame beside the scroll bar (the
// controller gives the gallery what its rows leave), the tiles narrow to fit, the tiles already
// there included, and each keeps its picture, name and three buttons whole; given the room again
// they take back the width their captions ask.
TEST_F(EmoticonGalleryTest, TilesNarrowToFitFourToARowBesideTheBar) {
    AddRows(9);
    m_gallery.Reload();
    const int natural = g_layoutCharWidth * 6 + 10;
    // The narrowest gallery in which tiles of natural width fit: 4 tiles each with 5 after it, 5
    // more, and the 20-pixel bar; with a natural width of 58 that is 4 * 63 + 25 = 277.
    const int fits = 4 * (natural + 5) + 5 + 20;
    // Goes one short of fitting, then much narrower, then the design width, and finally exactly
    // fitting, where the natural width must come back.
    for (const int width : {fits - 1, fits - 120, m_gallery.GetDesignWidth(), fits}) {
        SCOPED_TRACE(width);
        m_gallery.SetWidth(width);
        // A tile added while the gallery is narrow has to take the narrowed width as well.
        if (width == fits - 1)
            m_gallery.AppendTile(99, "新的", m_gif);
        const int frame = CEmoticonGalleryProbe(m_gallery).GetInnerFrame().GetWidth();
        ASSERT_EQ(frame, width - 20);
        const int tw = m_gallery.GetTileWidth();
        // For a width of 276: the frame is 256, (256 - 5) / 4 - 5 = 57, which is below the natural
        // 58, so the tiles narrow by one pixel.
        EXPECT_EQ(tw, std::min(natural, (frame - 5) / 4 - 5));
        EXPECT_EQ(m_gallery.GetHeight(), 2 * m_gallery.GetTileHeight() + 20);
        for (int i = 0; i < m_gallery.GetTileCount(); ++i) {
            SCOPED_TRACE(i);
            CEmoticonTile& tile = *m_gallery.GetTile(i);
            EXPECT_EQ(tile.GetWidth(), tw);
            EXPECT_EQ(tile.GetLeft(), (tw + 5) * (i % 4) + 5);
            EXPECT_LE(tile.GetLeft() + tile.GetWidth(), frame);
            const CEmoticonTileProbe parts(tile);
            // The picture is half the tile's width, and the three buttons follow one another at
            // button width plus 5.
            EXPECT_EQ(parts.GetPicturePanel().GetHeight(), tw / 2);
            EXPECT_EQ(parts.GetNameLabel().GetWidth(), tw);
            const int bw = parts.GetTopButton().GetWidth();
            EXPECT_EQ(parts.GetDeleteButton().GetLeft(), bw + 5);
            EXPECT_EQ(parts.GetEditButton().GetLeft(), 2 * bw + 10);
            EXPECT_LE(2 * bw + 10 + parts.GetEditButton().GetWidth(), tw);
        }
        // The template tile is left out because it lies outside the visible area on purpose.
        EXPECT_EQ(ptest::FindControlsNotWhole(
                      m_gallery, {&CEmoticonGalleryProbe(m_gallery).GetTemplateTile()}),
                  std::vector<std::string>());
        EXPECT_EQ(ptest::FindClippedCaptions(m_gallery), std::vector<std::string>());
    }
}

TEST_F(EmoticonGalleryTest, FrameGrowsFromTheThirdRowAndScrollsToItsEnd) {
    const int visible = m_gallery.GetHeight();
    const int th = m_gallery.GetTileHeight();
    struct Case {
        int count, frameHeight;
    };
    // Two rows hold 8 tiles, so the frame first grows at 9, by one row pitch plus a tile and 10;
    // the scroll range is always the frame height less the visible height.
    const Case cases[] = {
        {7, visible},
        {8, visible},
        {9, 2 * (th + 12) + th + 10},
        {12, 2 * (th + 12) + th + 10},
        {13, 3 * (th + 12) + th + 10},
    };
    for (const Case& c : cases) {
        // The table is emptied between cases, and Reload rebuilds the tiles from it.
        RunSql("DELETE FROM live_tx");
        AddRows(c.count);
        m_gallery.Reload();
        EXPECT_EQ(CEmoticonGalleryProbe(m_gallery).GetInnerFrame().GetHeight(), c.frameHeight)
            << c.count;
        EXPECT_EQ(CEmoticonGalleryProbe(m_gallery).GetScrollBar().GetMaximum(),
                  c.frameHeight - visible)
            << c.count;
    }
}

TEST_F(EmoticonGalleryTest, TheLastRowOfALongGalleryCanBeReached) {
    AddRows(30);
    m_gallery.Reload();
    CScrollBar bar = CEmoticonGalleryProbe(m_gallery).GetScrollBar();
    // After scrolling to the maximum, the last tile must lie wholly inside the visible area.
    ptest::UserScroll(bar, bar.GetMaximum());
    const CEmoticonTile* last = m_gallery.GetTile(29);
    const int bottomOnScreen = CEmoticonGalleryProbe(m_gallery).GetInnerFrame().GetTop() +
                               last->GetTop() + last->GetHeight();
    EXPECT_LE(bottomOnScreen, m_gallery.GetHeight());
    EXPECT_GE(CEmoticonGalleryProbe(m_gallery).GetInnerFrame().GetTop() + last->GetTop(), 0);
}

TEST_F(EmoticonGalleryTest, WheelMovesOnePixelPerNotchAndStopsAtTheTop) {
    AddRows(13);
    m_gallery.Reload();
    CGroupBox frame = CEmoticonGalleryProbe(m_gallery).GetInnerFrame();
    // A notch up at the top leaves position 0; each notch down moves the frame by one pixel, and
    // the wheel on the bar moves it just the same.
    ptest::UserWheel(frame, 1);
    EXPECT_EQ(CEmoticonGalleryProbe(m_gallery).GetScrollBar().GetPosition(), 0);
    EXPECT_EQ(frame.GetTop(), 0);
    ptest::UserWheel(frame, -1);
    EXPECT_EQ(CEmoticonGalleryProbe(m_gallery).GetScrollBar().GetPosition(), 1);
    EXPECT_EQ(frame.GetTop(), -1);
    CScrollBar bar = CEmoticonGalleryProbe(m_gallery).GetScrollBar();
    ptest::UserWheel(bar, -3);
    EXPECT_EQ(frame.GetTop(), -4);
}

TEST_F(EmoticonGalleryTest, ReloadFollowsTheTableAndABrokenDocumentShowsNoPicture) {
    const auto ids = AddRows(2);
    const std::int32_t broken = AddRow("坏", "{not json");
    // Order 0 puts the broken row after the others, because tiles follow the table's order,
    // highest first.
    ASSERT_TRUE(UpdateEmoticonOrder(broken, 0));
    m_gallery.Reload();
    ASSERT_EQ(m_gallery.GetTileCount(), 3);
    EXPECT_EQ(ReadTiles(), ReadRows());
    EXPECT_TRUE(CEmoticonTileProbe(*m_gallery.GetTile(0)).GetPicturePanel().HasBackgroundPicture());
    EXPECT_EQ(m_gallery.GetTile(2)->GetEmoticonId(), broken);
    EXPECT_FALSE(
        CEmoticonTileProbe(*m_gallery.GetTile(2)).GetPicturePanel().HasBackgroundPicture());
    (void)ids;
}

TEST_F(EmoticonGalleryTest, TileActionsRaiseTheGalleryEvents) {
    const auto ids = AddRows(2);
    m_gallery.Reload();
    CEmoticonTile* tile = m_gallery.GetTile(1);
    const std::string id = std::to_string(tile->GetEmoticonId());
    CPanel picture = CEmoticonTileProbe(*tile).GetPicturePanel();
    CLabel name = CEmoticonTileProbe(*tile).GetNameLabel();
    // A double-click on the picture and one on the name both raise play; edit carries the tile's
    // index 1 and the row's document text.
    ptest::UserDoubleClick(picture);
    ptest::UserDoubleClick(name);
    ptest::UserClick(CEmoticonTileProbe(*tile).GetTopButton());
    ptest::UserClick(CEmoticonTileProbe(*tile).GetDeleteButton());
    ptest::UserClick(CEmoticonTileProbe(*tile).GetEditButton());
    const std::string text = ReadDocumentText(tile->GetEmoticonId());
    ASSERT_FALSE(text.empty());
    const std::vector<std::string> expected = {"play " + id, "play " + id, "top " + id,
                                               "delete " + id, "edit " + id + " 1 " + text};
    EXPECT_EQ(m_log, expected);

    // A row deleted meanwhile: the edit still goes out, with no document.
    m_log.clear();
    ASSERT_TRUE(DeleteEmoticon(tile->GetEmoticonId()));
    ptest::UserClick(CEmoticonTileProbe(*tile).GetEditButton());
    // With its row gone the edit event still goes out, with empty text after the index.
    EXPECT_EQ(m_log, std::vector<std::string>{"edit " + id + " 1 "});
    (void)ids;
}

TEST_F(EmoticonGalleryTest, RefreshAndDropFollowMovesAndDeletions) {
    auto ids = AddRows(9);
    m_gallery.Reload();
    const int tallFrame = CEmoticonGalleryProbe(m_gallery).GetInnerFrame().GetHeight();

    // Move the last row to the top.
    ASSERT_TRUE(UpdateEmoticonOrder(ReadRows().back().first, SelectMaxEmoticonOrder() + 1));
    m_gallery.RefreshTiles();
    EXPECT_EQ(ReadTiles(), ReadRows());

    // Delete one: the ninth tile goes and the frame shrinks back to the visible rows.
    ASSERT_TRUE(DeleteEmoticon(ReadRows()[3].first));
    // The deleted row was fourth, yet the last tile is the one dropped; the remaining tiles now
    // read in table order.
    m_gallery.DropLastTile();
    EXPECT_EQ(m_gallery.GetTileCount(), 8);
    EXPECT_EQ(ReadTiles(), ReadRows());
    EXPECT_LT(CEmoticonGalleryProbe(m_gallery).GetInnerFrame().GetHeight(), tallFrame);
    // 8 tiles fit in the two visible rows, so the frame is back at the visible height and nothing
    // scrolls.
    EXPECT_EQ(CEmoticonGalleryProbe(m_gallery).GetInnerFrame().GetHeight(), m_gallery.GetHeight());
    EXPECT_EQ(CEmoticonGalleryProbe(m_gallery).GetScrollBar().GetMaximum(), 0);

    // Delete all: no tile is left and the frame fills the gallery.
    RunSql("DELETE FROM live_tx");
    while (m_gallery.GetTileCount() > 0)
        m_gallery.DropLastTile();
    EXPECT_EQ(CEmoticonGalleryProbe(m_gallery).GetInnerFrame().GetHeight(), m_gallery.GetHeight());
    EXPECT_EQ(CEmoticonGalleryProbe(m_gallery).GetInnerFrame().GetTop(), 0);
}

TEST_F(EmoticonGalleryTest, AppendedTileGoesAfterTheLast) {
    AddRows(8);
    m_gallery.Reload();
    // Id 77 has no row in the table; AppendTile adds a tile without reading live_tx.
    m_gallery.AppendTile(77, "新的", m_gif);
    ASSERT_EQ(m_gallery.GetTileCount(), 9);
    CEmoticonTile* tile = m_gallery.GetTile(8);
    EXPECT_EQ(tile->GetEmoticonId(), 77);
    EXPECT_EQ(CEmoticonTileProbe(*tile).GetNameLabel().GetText(), "新的");
    EXPECT_EQ(tile->GetTop(), m_gallery.GetTileTop(8));
    // The frame ends 10 below the new ninth tile, which starts the third row.
    EXPECT_EQ(CEmoticonGalleryProbe(m_gallery).GetInnerFrame().GetHeight(),
              m_gallery.GetTileTop(8) + m_gallery.GetTileHeight() + 10);
}

} // namespace
