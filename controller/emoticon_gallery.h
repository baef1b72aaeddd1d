#pragma once

#include "controller/emoticon_tile.h"
#include "platform/controls/group_box.h"
#include "platform/controls/panel_base.h"
#include "platform/controls/scroll_bar.h"
#include "platform/core/event_target.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Events of the gallery, bound by the controller: the emoticon's _id; for edit also its stored
// document text (empty when the row is gone) and the tile's index.
inline constexpr CEventKey<std::int32_t> EVT_EMOTICON_PLAY{EVT_PROGRAM_BASE + 310};
inline constexpr CEventKey<std::int32_t> EVT_EMOTICON_DELETE{EVT_PROGRAM_BASE + 311};
inline constexpr CEventKey<std::int32_t> EVT_EMOTICON_TO_TOP{EVT_PROGRAM_BASE + 312};
inline constexpr CEventKey<std::int32_t, const std::string&, std::int32_t> EVT_EMOTICON_EDIT{
    EVT_PROGRAM_BASE + 313};

// Every stored emoticon as a tile, four to a row, highest px first; two rows are visible and
// the rest scroll. The gallery only raises events: the controller changes the table and calls
// back (Reload, AppendTile, RefreshTiles, SetEmoticon on one tile, DropLastTile).
class CEmoticonGallery : public CPanelBase {
public:
    static constexpr int DESIGN_WIDTH = 600;
    static constexpr int DESIGN_HEIGHT = 420;
    static constexpr int TILE_COLUMNS = 4;

    CEmoticonGallery();
    CEmoticonGallery(const CEmoticonGallery&) = delete;
    CEmoticonGallery& operator=(const CEmoticonGallery&) = delete;
    ~CEmoticonGallery() override;

    int GetDesignWidth() const override;
    int GetDesignHeight() const override;

    void BuildControls();
    void BindEvents();

    // Rebuilds every tile from the table.
    void Reload();
    // One new tile after the last.
    void AppendTile(std::int32_t id, const std::string& name, const std::string& gifPath);
    // Refills the existing tiles in table order (as many as there are rows and tiles).
    void RefreshTiles();
    // Grows or shrinks the inner frame to the rows up to tile lastIndex (-1: none) and updates
    // the scroll range.
    void LayoutRows(int lastIndex);
    // After a deletion: refills the tiles, destroys the last one and lays out the rest.
    void DropLastTile();

    int GetTileCount() const { return static_cast<int>(m_tiles.size()); }
    // Null for an index out of range.
    CEmoticonTile* GetTile(int index);
    // Where tile index sits inside the inner frame.
    int GetTileLeft(int index) const;
    int GetTileTop(int index) const;

    int GetTileWidth() const { return m_tileWidth; }
    int GetTileHeight() const { return m_tileHeight; }

    // Tests reach the controls through their own probe; the program lays them out itself.
    friend class CEmoticonGalleryProbe;

    int OnCreate(CObjectBase& sender, int tag);
    int OnResized(CObjectBase& sender, int tag);
    int OnWheel(CObjectBase& sender, int tag, int notches);
    int OnScroll(CObjectBase& sender, int tag, int position);
    int OnTilePlay(CObjectBase& sender, int tag, std::int32_t id);
    int OnTileToTop(CObjectBase& sender, int tag, std::int32_t id);
    int OnTileDelete(CObjectBase& sender, int tag, std::int32_t id);
    int OnTileEdit(CObjectBase& sender, int tag, std::int32_t id, std::int32_t index);

private:
    CEmoticonTile& AddTile();
    // Gives every tile the template's size and its place in the rows.
    void PlaceTiles();
    int GetFrameWidth() const;
    void ResetInnerFrame();
    void UpdateScrollRange();

    CGroupBox m_innerFrame;
    CScrollBar m_scrollBar;
    CEmoticonTile m_templateTile;
    std::vector<std::unique_ptr<CEmoticonTile>> m_tiles;
    int m_tileWidth = 0;
    int m_tileHeight = 0;
    CEventTarget m_target;
};
