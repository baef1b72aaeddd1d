/*
 * Runs the nine-grid lottery on a canvas handle. Mount fills nine cell descriptions from item JSON
 * and a filler. ShuffleAndShow adds them as sprites at random free positions, records the cell
 * digits in the shuffle text and stores the ids by position. Draw walks a highlight along RING and
 * then isolates the winner. Draw pumps messages while it waits, so Clear, Reset, MountAndShow or
 * assignment can run in between; each of these bumps a generation counter, which Draw compares
 * after every wait so that it stops without touching the new grid.
 */
#include "displays/nine_grid_display.h"

#include "displays/fit_rules.h"
#include "displays/layers.h"
#include "platform/core/message_loop.h"
#include "platform/drawing/resources.h"
#include "platform/system/files.h"
#include "util/json_document.h"

#include <algorithm>
#include <optional>

namespace {

// Cells 0 to 8 become the characters '0' to '8', the alphabet of the shuffle text.
char GetCellDigit(int cell) {
    return static_cast<char>('0' + cell);
}

// Re-enables the draw button however the draw ends.
class CButtonReleaser {
public:
    // Disabling here and enabling in the destructor ties the button's state to the scope, so every
    // return from Draw enables the button again.
    explicit CButtonReleaser(CWinControl& button) : m_button(button) { m_button.SetDisabled(true); }
    ~CButtonReleaser() { m_button.SetDisabled(false); }
    CButtonReleaser(const CButtonReleaser&) = delete;
    CButtonReleaser& operator=(const CButtonReleaser&) = delete;

private:
    CWinControl& m_button;
};

} // namespace

// The cells, fireworks, generation and drawing flag are not copied, so a copy starts at generation
// 0 with no draw running.
CNineGridDisplay::CNineGridDisplay(const CNineGridDisplay& other)
    : CObjectBase(other), m_canvas(other.m_canvas), m_spriteIds(other.m_spriteIds),
      m_items(other.m_items), m_shuffle(other.m_shuffle), m_cellWidth(other.m_cellWidth),
      m_cellHeight(other.m_cellHeight), m_cellScaleX(other.m_cellScaleX),
      m_cellScaleY(other.m_cellScaleY), m_winnerScaleX(other.m_winnerScaleX),
      m_winnerScaleY(other.m_winnerScaleY), m_originY(other.m_originY), m_originX(other.m_originX) {
}

// The drawing flag is left alone, but the generation is bumped, so a draw running on this object
// stops at its next wait.
CNineGridDisplay& CNineGridDisplay::operator=(const CNineGridDisplay& other) {
    if (this != &other) {
        m_canvas.CopyFrom(other.m_canvas);
        m_spriteIds = other.m_spriteIds;
        m_items = other.m_items;
        m_shuffle = other.m_shuffle;
        m_cellWidth = other.m_cellWidth;
        m_cellHeight = other.m_cellHeight;
        m_cellScaleX = other.m_cellScaleX;
        m_cellScaleY = other.m_cellScaleY;
        m_winnerScaleX = other.m_winnerScaleX;
        m_winnerScaleY = other.m_winnerScaleY;
        m_originY = other.m_originY;
        m_originX = other.m_originX;
        ++m_generation;
    }
    return *this;
}

void CNineGridDisplay::SetCanvas(const CAnimationCanvas& canvas) {
    m_canvas.CopyFrom(canvas);
}

// The sprite ids go back to 0 here, whereas Clear sets them to -1.
void CNineGridDisplay::Reset() {
    m_canvas.Reset();
    for (CSpriteSpec& cell : m_cells)
        cell.Reset();
    m_spriteIds.fill(0);
    m_items.clear();
    m_shuffle.clear();
    m_fireworks.Reset();
    m_cellWidth = SIZE_CELL;
    m_cellHeight = SIZE_CELL;
    m_cellScaleX = 0;
    m_cellScaleY = 0;
    m_winnerScaleX = 0;
    m_winnerScaleY = 0;
    m_originY = DEFAULT_ORIGIN_Y;
    m_originX = 0;
    ++m_generation;
}

int CNineGridDisplay::GetSpriteId(int position) const {
    return position >= 0 && position < NINE_GRID_CELL_COUNT ? m_spriteIds[position] : -1;
}

const CSpriteSpec& CNineGridDisplay::GetCellSpec(int cell) const {
    // at throws std::out_of_range for a cell outside 0 to 8.
    return m_cells.at(static_cast<size_t>(cell));
}

std::string CNineGridDisplay::GetCellName(int position) const {
    return SPRITE_NINE_GRID_PREFIX + std::to_string(position);
}

void CNineGridDisplay::MountAndShow(const std::vector<std::string>& itemTexts) {
    Clear();
    Mount(itemTexts);
    // SetCellScale overwrites the shared scale fields on every pass, so only the horizontal value
    // is written into each description; ShuffleAndShow computes both scales again for each cell as
    // it adds it.
    for (CSpriteSpec& cell : m_cells) {
        const CSpriteRendering rendering = cell.GetRendering();
        SetCellScale(rendering.width, rendering.height);
        cell.SetLayer(LAYER_NINE_GRID);
        cell.SetAnimate(true);
        cell.SetScale(m_cellScaleX);
    }
    ShuffleAndShow();
}

void CNineGridDisplay::SetCellScale(int width, int height) {
    // For example, a 260 x 520 picture in the 130 box gives 500 and 250; a picture without a size
    // gives 0.
    m_cellScaleX = ComputeFitPermille(m_cellWidth, width);
    m_cellScaleY = ComputeFitPermille(m_cellHeight, height);
}

void CNineGridDisplay::Mount(const std::vector<std::string>& itemTexts) {
    // The fireworks description is rebuilt on every mount because Draw resets it after adding the
    // sprite.
    m_fireworks.SetPicture(LoadResourceBytes(RESOURCE_FIREWORKS));
    m_fireworks.SetLayer(LAYER_CONTENT);
    m_fireworks.SetScale(CSpriteSpec::SCALE_NATURAL);
    m_fireworks.SetAnimate(true);
    m_fireworks.SetLifetime(LIFETIME_FIREWORKS_MS);

    m_items = itemTexts;
    // Only the first nine items get cells; any further items stay in m_items.
    const int count = static_cast<int>(std::min<size_t>(m_items.size(), NINE_GRID_CELL_COUNT));
    for (int cell = 0; cell < count; ++cell) {
        CJsonDocument item;
        std::vector<std::uint8_t> bytes;
        // A text that is not a non-empty JSON object leaves the byte vector empty, so the cell
        // gets an empty picture rather than the filler.
        if (item.Parse(m_items[static_cast<size_t>(cell)]) && item.IsObject() && !item.IsEmpty())
            ReadFileBytes(item.GetText("img"), bytes);
        m_cells[static_cast<size_t>(cell)].SetPicture(std::move(bytes));
    }
    if (count < NINE_GRID_CELL_COUNT) {
        const std::vector<std::uint8_t> filler = LoadResourceBytes(RESOURCE_NINE_GRID_FILLER);
        // The cells without an item share one loaded copy of the filler bytes.
        for (int cell = count; cell < NINE_GRID_CELL_COUNT; ++cell)
            m_cells[static_cast<size_t>(cell)].SetPicture(filler);
    }
}

void CNineGridDisplay::ShuffleAndShow() {
    // The shuffle text is not cleared here, so only a grid emptied by Clear gets placed; a second
    // call in a row places nothing.
    ++m_generation;
    for (int position = 0; position < NINE_GRID_CELL_COUNT; ++position) {
        // A shuffle text that already holds every cell has no free one left to place.
        if (m_shuffle.size() >= static_cast<size_t>(NINE_GRID_CELL_COUNT))
            return;
        // Cells are drawn at random until one whose digit is not yet in the shuffle text comes up.
        int cell = RandomInt() % NINE_GRID_CELL_COUNT;
        while (m_shuffle.find(GetCellDigit(cell)) != std::string::npos)
            cell = RandomInt() % NINE_GRID_CELL_COUNT;
        m_shuffle.push_back(GetCellDigit(cell));
        // For example, position 5 is column 2, row 1, giving x = originX + 260 and y = originY +
        // 130.
        const int x = m_originX + (position % 3) * SIZE_CELL;
        const int y = m_originY + (position / 3) * SIZE_CELL;
        CSpriteSpec& spec = m_cells[static_cast<size_t>(cell)];
        const CSpriteRendering rendering = spec.GetRendering();
        SetCellScale(rendering.width, rendering.height);
        // The sprite is named by position, not by cell, so Clear finds it by position.
        const int id = m_canvas.AddSprite(spec, x, y, 0, GetCellName(position));
        m_spriteIds[static_cast<size_t>(position)] = id;
        if (id >= 0)
            m_canvas.SetSpriteScale(id, m_cellScaleX, m_cellScaleY);
        spec.Reset();
    }
}

bool CNineGridDisplay::IsGridMounted() const {
    // Mounted means nine distinct digits, which only a full run of ShuffleAndShow produces.
    if (m_shuffle.size() != static_cast<size_t>(NINE_GRID_CELL_COUNT))
        return false;
    for (int cell = 0; cell < NINE_GRID_CELL_COUNT; ++cell)
        if (m_shuffle.find(GetCellDigit(cell)) == std::string::npos)
            return false;
    return true;
}

void CNineGridDisplay::LightRingStep(int k) {
    // Steps wrap every nine: k 0 or k 9 lights position 0 and dims position 4, the last ring
    // entry.
    const int i = k % NINE_GRID_CELL_COUNT;
    const int previous = i > 0 ? RING[static_cast<size_t>(i - 1)] : RING.back();
    m_canvas.SetSpriteBrightness(m_spriteIds[static_cast<size_t>(RING[static_cast<size_t>(i)])],
                                 BRIGHTNESS_LIT);
    m_canvas.SetSpriteBrightness(m_spriteIds[static_cast<size_t>(previous)], 0);
}

bool CNineGridDisplay::WaitKeepingGrid(int ms, std::uint64_t generation) {
    // Other handlers run during the pump; the generation check tells whether any of them replaced
    // or removed the grid.
    PumpMessagesFor(ms);
    return generation == m_generation;
}

void CNineGridDisplay::Draw(int target, const CWinControl& button) {
    // The grid is the one the streamer sees: a draw needs all nine cells placed, and one draw at
    // a time (the loop keeps running during the waits).
    if (m_drawing || !IsGridMounted() || target < TARGET_RANDOM || target >= NINE_GRID_CELL_COUNT)
        return;
    // A handle copy: the button's window may go while the draw waits, the handle stays valid.
    CWinControl drawButton(button);
    // The releaser is declared before the flag guard, so it is destroyed after it: the flag drops
    // first, then the button is enabled.
    const CButtonReleaser releaser(drawButton);
    m_drawing = true;
    struct CDrawingFlag {
        bool& flag;
        ~CDrawingFlag() { flag = false; }
    } const drawingFlag{m_drawing};
    const std::uint64_t generation = m_generation;

    const struct {
        int steps;
        int waitMs;
    } phases[] = {
        {PHASE1_STEPS, PHASE1_WAIT_MS},
        {PHASE2_STEPS, PHASE2_WAIT_MS},
        {PHASE3_STEPS, PHASE3_WAIT_MS},
    };
    // 27 steps at 100 ms, 999 at 5 ms and 99 at 80 ms wait about 2.7 + 5.0 + 7.9 = 15.6 s; each
    // phase restarts the ring at position 0.
    for (const auto& phase : phases) {
        for (int k = 0; k < phase.steps; ++k) {
            LightRingStep(k);
            if (!WaitKeepingGrid(phase.waitMs, generation))
                return;
        }
    }

    // With TARGET_RANDOM the winning cell is picked only now, after the running phases.
    if (target == TARGET_RANDOM)
        target = RandomInt() % NINE_GRID_CELL_COUNT;
    // The winner is a position, the index of the target's digit in the shuffle text; for example,
    // the shuffle "527…" with target 7 gives position 2.
    const size_t found = m_shuffle.find(GetCellDigit(target));
    if (found == std::string::npos)
        return;
    const int winner = static_cast<int>(found);

    // The settle walk starts again at position 0 and stops on the winner's step, so the last step
    // lights it; winner 5 lights 0, 1, 2, 5.
    for (int i = 0; i < NINE_GRID_CELL_COUNT; ++i) {
        LightRingStep(i);
        if (!WaitKeepingGrid(SETTLE_WAIT_MS, generation))
            return;
        if (RING[static_cast<size_t>(i)] == winner)
            break;
    }
    const int winnerId = m_spriteIds[static_cast<size_t>(winner)];
    m_canvas.SetSpriteBrightness(winnerId, 0);

    const std::optional<CSpriteRecord> record = m_canvas.FindSprite(winnerId);
    // The current scale is tripled; a sprite that is not found counts as natural size.
    m_winnerScaleX = 3 * (record ? record->scaleX : CSpriteSpec::SCALE_NATURAL);
    m_winnerScaleY = 3 * (record ? record->scaleY : CSpriteSpec::SCALE_NATURAL);

    // The wait also runs on the winner's own position, so nine waits of 200 ms in all.
    for (int position = 0; position < NINE_GRID_CELL_COUNT; ++position) {
        if (position != winner)
            m_canvas.RemoveSprite(m_spriteIds[static_cast<size_t>(position)]);
        if (!WaitKeepingGrid(REMOVE_WAIT_MS, generation))
            return;
    }

    // The fireworks go at x 0, level with the grid's top, and expire after LIFETIME_FIREWORKS_MS.
    m_canvas.AddSprite(m_fireworks, 0, m_originY, 0, SPRITE_FIREWORKS);
    m_fireworks.Reset();
    // At the grid's top-left corner and three times a 130 cell, the winner covers the 390-pixel
    // grid.
    m_canvas.MoveSprite(winnerId, m_originX, m_originY);
    m_canvas.SetSpriteScale(winnerId, m_winnerScaleX, m_winnerScaleY);
}

void CNineGridDisplay::Clear() {
    // Bumping first makes a waiting draw stop before it can touch the sprites removed here.
    ++m_generation;
    m_shuffle.clear();
    const int fireworks = m_canvas.FindSpriteByName(SPRITE_FIREWORKS);
    if (fireworks >= 0)
        m_canvas.RemoveSprite(fireworks);
    for (int position = 0; position < NINE_GRID_CELL_COUNT; ++position) {
        // Sprites are found by name rather than by stored id, so cells already removed by a draw
        // are skipped.
        const int id = m_canvas.FindSpriteByName(GetCellName(position));
        if (id >= 0)
            m_canvas.RemoveSprite(id);
        m_spriteIds[static_cast<size_t>(position)] = -1;
    }
}
