#pragma once

#include "platform/controls/win_control.h"
#include "platform/core/object_base.h"
#include "platform/drawing/sprite_spec.h"
#include "platform/media/animation_canvas.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The nine-grid lottery on the live-room canvas: a round's nine prizes as a 3 x 3 grid of
// pictures in a random arrangement, and the draw that runs a highlight around the grid, keeps
// the winning cell alone at three times its size over the grid and plays fireworks over it.
//
// Cells are numbered by item (cell n shows item n); grid positions row by row (position p at
// column p % 3, row p / 3). The shuffle text holds, at index p, the digit of the cell shown at
// position p. UI thread only.
class CNineGridDisplay : public CObjectBase {
public:
    static constexpr int SIZE_CELL = 130;
    static constexpr int SIZE_GRID = 3 * SIZE_CELL;
    static constexpr int DEFAULT_ORIGIN_Y = 30;
    static constexpr int LIFETIME_FIREWORKS_MS = 10000;
    // The order in which the highlight visits the grid positions: clockwise along the edge from
    // the top-left corner, then the centre.
    static constexpr std::array<int, 9> RING = {0, 1, 2, 5, 8, 7, 6, 3, 4};
    // Steps and wait after each step of the three running phases of the highlight.
    static constexpr int PHASE1_STEPS = 27;
    static constexpr int PHASE1_WAIT_MS = 100;
    static constexpr int PHASE2_STEPS = 999;
    static constexpr int PHASE2_WAIT_MS = 5;
    static constexpr int PHASE3_STEPS = 99;
    static constexpr int PHASE3_WAIT_MS = 80;
    static constexpr int SETTLE_WAIT_MS = 300;
    static constexpr int REMOVE_WAIT_MS = 200;
    static constexpr int BRIGHTNESS_LIT = 100;
    // Draw target that lets RandomInt pick the winning cell.
    static constexpr int TARGET_RANDOM = -1;

    CNineGridDisplay() = default;
    // A copy shares the canvas and copies the numbers, items and shuffle; the descriptions are
    // the target's own.
    CNineGridDisplay(const CNineGridDisplay& other);
    CNineGridDisplay& operator=(const CNineGridDisplay& other);

    // Takes a handle copy of the live-room canvas.
    void SetCanvas(const CAnimationCanvas& canvas);
    const CAnimationCanvas& GetCanvas() const { return m_canvas; }
    // Left of the grid; the owner puts the grid in the middle of the canvas.
    void SetOriginX(int x) { m_originX = x; }
    int GetOriginX() const { return m_originX; }
    int GetOriginY() const { return m_originY; }

    // The round's grid from its item texts (JSON objects with the picture path under "img"):
    // Clear, Mount, each cell fitted to the cell box, ShuffleAndShow.
    void MountAndShow(const std::vector<std::string>& itemTexts);

    // Fits a picture of width x height into the cell box: the cell scales.
    void SetCellScale(int width, int height);
    // Prepares the fireworks and the nine cell pictures: the first nine items' pictures, the
    // built-in filler for cells without an item.
    void Mount(const std::vector<std::string>& itemTexts);
    // Places the prepared cells at random distinct positions as "nice_" + position.
    void ShuffleAndShow();
    // Runs the draw (about 20 s of message-pumping waits) with the button disabled. target is the
    // winning cell 0 to 8, or TARGET_RANDOM. Only a mounted grid is drawn; when the grid is
    // cleared or mounted anew during a wait, the draw ends there without touching the new state.
    void Draw(int target, const CWinControl& button);
    // Removes the grid and the fireworks and forgets the cells' sprite ids and the shuffle.
    void Clear();

    // Back to the constructed state, canvas handle included.
    void Reset();

    const std::string& GetShuffleText() const { return m_shuffle; }
    int GetSpriteId(int position) const;
    const CSpriteSpec& GetCellSpec(int cell) const;
    const std::vector<std::string>& GetItemTexts() const { return m_items; }
    int GetCellScaleX() const { return m_cellScaleX; }
    int GetCellScaleY() const { return m_cellScaleY; }
    int GetWinnerScaleX() const { return m_winnerScaleX; }
    int GetWinnerScaleY() const { return m_winnerScaleY; }
    bool IsDrawing() const { return m_drawing; }

    bool operator==(const CNineGridDisplay& other) const { return this == &other; }

private:
    bool IsGridMounted() const;
    // Lights ring step k and puts the previously lit position back.
    void LightRingStep(int k);
    // Waits with the loop running; false when the grid changed meanwhile.
    bool WaitKeepingGrid(int ms, std::uint64_t generation);
    std::string GetCellName(int position) const;

    CAnimationCanvas m_canvas;
    std::array<CSpriteSpec, 9> m_cells;
    std::array<int, 9> m_spriteIds{};
    std::vector<std::string> m_items;
    std::string m_shuffle;
    CSpriteSpec m_fireworks;
    double m_cellWidth = SIZE_CELL;
    double m_cellHeight = SIZE_CELL;
    int m_cellScaleX = 0;
    int m_cellScaleY = 0;
    int m_winnerScaleX = 0;
    int m_winnerScaleY = 0;
    int m_originY = DEFAULT_ORIGIN_Y;
    int m_originX = 0;
    // Changes whenever the grid on the canvas is replaced or removed, so a draw waiting in the
    // message loop can tell that it no longer owns the grid it started on.
    std::uint64_t m_generation = 0;
    bool m_drawing = false;
};
