#pragma once

#include "panels/nine_grid_panel.h"

#include <cstddef>

// What only tests reach of the prize strip: its cells and their captions, by reference.
class CNineGridPrizeStripProbe {
public:
    explicit CNineGridPrizeStripProbe(CNineGridPrizeStrip& strip) : m_strip(strip) {}

    CPanel& GetCell(int index) const { return m_strip.m_cells.at(static_cast<std::size_t>(index)); }
    CLabel& GetCaption(int index) const {
        return m_strip.m_captions.at(static_cast<std::size_t>(index));
    }

private:
    CNineGridPrizeStrip& m_strip;
};
