#pragma once

#include "platform/controls/button_base.h"
#include "platform/controls/label.h"
#include "platform/controls/panel_base.h"
#include "platform/core/event_target.h"

#include <cstdint>
#include <string>

// Events of a tile: the emoticon's _id (and, for edit, the tile's index).
inline constexpr CEventKey<std::int32_t> EVT_TILE_TO_TOP{EVT_PROGRAM_BASE + 300};
inline constexpr CEventKey<std::int32_t> EVT_TILE_DELETE{EVT_PROGRAM_BASE + 301};
inline constexpr CEventKey<std::int32_t, std::int32_t> EVT_TILE_EDIT{EVT_PROGRAM_BASE + 302};
inline constexpr CEventKey<std::int32_t> EVT_TILE_PLAY{EVT_PROGRAM_BASE + 303};

// One emoticon in the gallery: its still picture with the name over its lower edge, and the
// buttons "顶", "删" and "改". A double click on the picture or the name plays it. The tile
// sizes itself from the layout metrics.
class CEmoticonTile : public CPanelBase {
public:
    CEmoticonTile();
    // The children's handlers are bound to this object.
    CEmoticonTile(const CEmoticonTile&) = delete;
    CEmoticonTile& operator=(const CEmoticonTile&) = delete;
    ~CEmoticonTile() override;

    void SetEmoticon(std::int32_t id, const std::string& name, const std::string& gifPath,
                     std::int32_t index);
    std::int32_t GetEmoticonId() const { return m_id; }
    std::int32_t GetIndex() const { return m_index; }
    // The widest the tile may make itself (0: as wide as its three buttons' captions ask); a
    // narrower tile shares its width between the buttons, and its picture keeps half its width
    // in height. Lays the tile out again.
    void SetWidthLimit(int width);

    // Tests reach the controls through their own probe; the program lays them out itself.
    friend class CEmoticonTileProbe;

    int OnCreate(CObjectBase& sender, int tag);
    int OnResize(CObjectBase& sender, int tag);
    int OnAction(CObjectBase& sender, int tag);

private:
    CPanel m_picture;
    CLabel m_nameLabel;
    CPushButton m_topButton;
    CPushButton m_deleteButton;
    CPushButton m_editButton;
    std::int32_t m_id = 0;
    std::int32_t m_index = 0;
    int m_widthLimit = 0;
    CEventTarget m_target;
};
