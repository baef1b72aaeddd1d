#pragma once

#include "controller/emoticon_tile.h"

// What only tests read of the emoticon tile: its controls, reached by reference.
class CEmoticonTileProbe {
public:
    explicit CEmoticonTileProbe(CEmoticonTile& tile) : m_tile(tile) {}

    const CPanel& GetPicturePanel() const { return m_tile.m_picture; }
    const CLabel& GetNameLabel() const { return m_tile.m_nameLabel; }
    CPushButton& GetTopButton() const { return m_tile.m_topButton; }
    CPushButton& GetDeleteButton() const { return m_tile.m_deleteButton; }
    CPushButton& GetEditButton() const { return m_tile.m_editButton; }

private:
    CEmoticonTile& m_tile;
};
