/*
 * Shows the stored emoticons as tiles in a group box that slides under a scroll bar, four tiles to
 * a row. A hidden template tile measures the tile size; OnResized derives the gallery's height
 * from it, places every tile and calls LayoutRows, which sizes the inner frame down to the last
 * row and sets the scroll range that OnWheel and OnScroll move the frame by. Tiles are filled from
 * SelectEmoticons rows in order and keep their place in m_tiles as their index. Their events
 * become gallery events for the controller, which changes the table and calls Reload, AppendTile,
 * RefreshTiles or DropLastTile back.
 */
#include "controller/emoticon_gallery.h"

#include "controller/emoticon_document.h"
#include "data/emoticon_table.h"
#include "platform/drawing/screen.h"
#include "util/font_text.h"
#include "util/json_document.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int ID_INNER_FRAME = 101;
constexpr int ID_SCROLL_BAR = 102;
constexpr int ID_TEMPLATE_TILE = 103;
constexpr int SIZE_SCROLL_BAR_WIDTH = 20;
constexpr int SIZE_TILE_GAP = 5;
constexpr int SIZE_ROW_TOP = 12;
constexpr int SIZE_FRAME_BOTTOM_GAP = 10;

// Scales a design size by the DPI factor but never below it: 600 gives 900 at 1.5 and stays 600 at
// 0.8.
int ScaleDesign(int size) {
    return static_cast<int>(std::lround(size * std::max(1.0, g_dpiScale)));
}

} // namespace

// Handlers are bound here through m_target, before any child window exists; the destructor
// detaches m_target before the members go.
CEmoticonGallery::CEmoticonGallery() : m_target(this) {
    BindEvents();
}

CEmoticonGallery::~CEmoticonGallery() {
    m_target.Detach();
}

int CEmoticonGallery::GetDesignWidth() const {
    return ScaleDesign(DESIGN_WIDTH);
}

int CEmoticonGallery::GetDesignHeight() const {
    return ScaleDesign(DESIGN_HEIGHT);
}

void CEmoticonGallery::BindEvents() {
    Bind(EVT_CREATED, m_target, &CEmoticonGallery::OnCreate);
    Bind(EVT_RESIZED, m_target, &CEmoticonGallery::OnResized);
    // A wheel turned over the frame or over the bar scrolls the same way.
    m_innerFrame.Bind(EVT_MOUSE_WHEEL, m_target, &CEmoticonGallery::OnWheel);
    m_scrollBar.Bind(EVT_MOUSE_WHEEL, m_target, &CEmoticonGallery::OnWheel);
    m_scrollBar.Bind(EVT_SCROLL_POSITION, m_target, &CEmoticonGallery::OnScroll);
    m_templateTile.Bind(EVT_TILE_PLAY, m_target, &CEmoticonGallery::OnTilePlay);
    m_templateTile.Bind(EVT_TILE_TO_TOP, m_target, &CEmoticonGallery::OnTileToTop);
    m_templateTile.Bind(EVT_TILE_DELETE, m_target, &CEmoticonGallery::OnTileDelete);
    m_templateTile.Bind(EVT_TILE_EDIT, m_target, &CEmoticonGallery::OnTileEdit);
}

void CEmoticonGallery::BuildControls() {
    m_innerFrame.Create(*this, 0, 0, ScaleDesign(592), ScaleDesign(392), ID_INNER_FRAME);
    m_scrollBar.Create(*this, 0, 0, ScaleDesign(32), ScaleDesign(400), ID_SCROLL_BAR);
    // The template tile is never filled; it only works out the size every real tile takes, and
    // OnResized keeps it above the visible area.
    m_templateTile.Create(*this, 0, 0, ScaleDesign(136), ScaleDesign(112), ID_TEMPLATE_TILE);
}

int CEmoticonGallery::OnCreate(CObjectBase&, int) {
    BuildControls();
    m_innerFrame.SetFont(GetDefaultFontText());
    return 0;
}

int CEmoticonGallery::OnResized(CObjectBase&, int) {
    // A tile sizes itself; the gallery learns the size from the template tile. Four tiles to a
    // row fit beside the scroll bar: where the fonts make the tiles wider than that, they are
    // made narrower, never the row shorter or the bar moved over them.
    const int widthLimit = (GetFrameWidth() - SIZE_TILE_GAP) / TILE_COLUMNS - SIZE_TILE_GAP;
    // Example: a gallery 600 wide has a 580-pixel frame and a limit of (580 - 5) / 4 - 5 = 138, so
    // four 138-pixel tiles and five 5-pixel gaps fill 577 pixels.
    m_templateTile.SetWidthLimit(std::max(1, widthLimit));
    m_templateTile.SetPosition(SIZE_TILE_GAP, SIZE_ROW_TOP);
    // Tile places depend only on the tile size and the index, so the tiles are moved only when the
    // template's size changed.
    const bool tileResized =
        m_tileWidth != m_templateTile.GetWidth() || m_tileHeight != m_templateTile.GetHeight();
    m_tileWidth = m_templateTile.GetWidth();
    m_tileHeight = m_templateTile.GetHeight();
    if (tileResized)
        PlaceTiles();
    // Two rows plus 20 pixels are visible: 100-pixel tiles make the gallery 220 high, whatever
    // height the owner gave it.
    const int visibleHeight = 2 * m_tileHeight + 20;
    if (GetHeight() != visibleHeight)
        SetHeight(visibleHeight); // runs this handler again, which does the rest
    const int width = GetWidth();
    const int height = GetHeight();
    m_scrollBar.Move(width - SIZE_SCROLL_BAR_WIDTH, 0, SIZE_SCROLL_BAR_WIDTH, height);
    // Moves the template above the top edge, out of view, keeping its left.
    m_templateTile.SetPosition(m_templateTile.GetLeft(), -m_tileHeight - SIZE_ROW_TOP);
    // With no tiles the index is -1, which puts the frame back to the visible area.
    LayoutRows(GetTileCount() - 1);
    return 0;
}

int CEmoticonGallery::GetTileLeft(int index) const {
    // Example: with 138-pixel tiles, index 5 is column 1 at 143 + 5 = 148.
    return (m_tileWidth + SIZE_TILE_GAP) * (index % TILE_COLUMNS) + SIZE_TILE_GAP;
}

int CEmoticonGallery::GetTileTop(int index) const {
    // Rows 1 and 2 touch; every later row starts 12 pixels below the one before.
    const int row = index / TILE_COLUMNS + 1;
    // Example with 100-pixel tiles: index 0 is at 12, index 4 at 112, index 8 at 224 (112 + 100 +
    // 12).
    if (row == 1)
        return SIZE_ROW_TOP;
    return (row - 1) * (m_tileHeight + SIZE_ROW_TOP);
}

void CEmoticonGallery::PlaceTiles() {
    for (int index = 0; index < GetTileCount(); ++index) {
        CEmoticonTile& tile = *m_tiles[static_cast<std::size_t>(index)];
        // Each tile gets the template's width as its limit, so all tiles work out the same size.
        tile.SetWidthLimit(m_templateTile.GetWidth());
        tile.SetPosition(GetTileLeft(index), GetTileTop(index));
    }
}

CEmoticonTile* CEmoticonGallery::GetTile(int index) {
    if (index < 0 || index >= GetTileCount())
        return nullptr;
    return m_tiles[static_cast<std::size_t>(index)].get();
}

int CEmoticonGallery::GetFrameWidth() const {
    // The owner may create the gallery smaller than the scroll bar before laying it out.
    return std::max(0, GetWidth() - SIZE_SCROLL_BAR_WIDTH);
}

void CEmoticonGallery::ResetInnerFrame() {
    // The frame takes the visible area's size and the bar goes back to 0 before the range is set
    // again.
    m_innerFrame.Move(0, 0, GetFrameWidth(), GetHeight());
    m_scrollBar.SetPosition(0);
    UpdateScrollRange();
}

void CEmoticonGallery::UpdateScrollRange() {
    // The frame may be scrolled exactly as far as its bottom row comes into view.
    const int maximum = std::max(0, m_innerFrame.GetHeight() - GetHeight());
    // Example: a 334-pixel frame in a 220-pixel gallery scrolls from 0 to 114; a frame no taller
    // than the gallery gives 0 to 0.
    m_scrollBar.SetRange(0, maximum);
    // The bar's position is applied to the frame again after its range changed.
    m_innerFrame.SetPosition(m_innerFrame.GetLeft(), -m_scrollBar.GetPosition());
}

void CEmoticonGallery::LayoutRows(int lastIndex) {
    if (lastIndex < 0) {
        ResetInnerFrame();
        return;
    }
    // The first two rows fit the visible area; from the third row on the frame reaches down to
    // the last row, growing when a row opens and shrinking after deletions.
    int frameHeight = GetHeight();
    // Only from index 8 on, the third row, can the frame outgrow the visible height; before that
    // it keeps the gallery's height.
    if (lastIndex >= 2 * TILE_COLUMNS) {
        // Example: lastIndex 9 has its row start at 8, which with 100-pixel tiles sits at 224, so
        // the frame is 224 + 100 + 10 = 334 high.
        const int rowStart = lastIndex - lastIndex % TILE_COLUMNS;
        frameHeight =
            std::max(frameHeight, GetTileTop(rowStart) + m_tileHeight + SIZE_FRAME_BOTTOM_GAP);
    }
    m_innerFrame.SetSize(GetFrameWidth(), frameHeight);
    UpdateScrollRange();
}

CEmoticonTile& CEmoticonGallery::AddTile() {
    // The index is read before push_back, so it is the new tile's place: the fifth tile gets index
    // 4 and starts row 2.
    const int index = GetTileCount();
    m_tiles.push_back(std::make_unique<CEmoticonTile>());
    CEmoticonTile& tile = *m_tiles.back();
    tile.SetWidthLimit(m_tileWidth);
    tile.Create(m_innerFrame, GetTileLeft(index), GetTileTop(index), m_tileWidth, m_tileHeight);
    tile.Show();
    // Each real tile's events go to the same handlers as the template's.
    tile.Bind(EVT_TILE_PLAY, m_target, &CEmoticonGallery::OnTilePlay, index + 1);
    tile.Bind(EVT_TILE_TO_TOP, m_target, &CEmoticonGallery::OnTileToTop, index + 1);
    tile.Bind(EVT_TILE_DELETE, m_target, &CEmoticonGallery::OnTileDelete, index + 1);
    tile.Bind(EVT_TILE_EDIT, m_target, &CEmoticonGallery::OnTileEdit, index + 1);
    return tile;
}

namespace {

// The GIF path of a stored document; a text that does not parse gives none (not the path of
// the row read before it).
std::string ReadGifPath(const std::string& documentText) {
    CJsonDocument document;
    if (!document.Parse(documentText))
        return {};
    return document.GetText(KEY_EMOTICON_GIF);
}

} // namespace

void CEmoticonGallery::Reload() {
    // Every tile's window is destroyed before the vector releases the tiles.
    for (auto& tile : m_tiles)
        tile->Destroy();
    m_tiles.clear();
    ResetInnerFrame();
    CSqlStatement statement = SelectEmoticons(0);
    // Rows are read in order: column 0 is the _id, 1 the name, 2 the stored document the GIF path
    // is read from.
    while (statement.Step() == SQL_STEP_ROW) {
        const int index = GetTileCount();
        CEmoticonTile& tile = AddTile();
        tile.SetEmoticon(statement.ColumnInt(0), statement.ColumnText(1),
                         ReadGifPath(statement.ColumnText(2)), index);
        // Laying out after each tile grows the frame row by row as rows open.
        LayoutRows(index);
    }
    statement.Finalize();
}

void CEmoticonGallery::AppendTile(std::int32_t id, const std::string& name,
                                  const std::string& gifPath) {
    const int index = GetTileCount();
    CEmoticonTile& tile = AddTile();
    tile.SetEmoticon(id, name, gifPath, index);
    LayoutRows(index);
}

void CEmoticonGallery::RefreshTiles() {
    CSqlStatement statement = SelectEmoticons(0);
    int index = 0;
    // The loop stops at whichever runs out first, rows or tiles, so after a deletion the surplus
    // last tile keeps its old content until DropLastTile destroys it.
    while (index < GetTileCount() && statement.Step() == SQL_STEP_ROW) {
        m_tiles[static_cast<std::size_t>(index)]->SetEmoticon(
            statement.ColumnInt(0), statement.ColumnText(1), ReadGifPath(statement.ColumnText(2)),
            index);
        ++index;
    }
    statement.Finalize();
}

void CEmoticonGallery::DropLastTile() {
    // Refilling first moves every later emoticon one tile back, so the tile left over at the end
    // is the one destroyed; with no tiles it returns after the refill.
    RefreshTiles();
    if (m_tiles.empty())
        return;
    m_tiles.back()->Destroy();
    m_tiles.pop_back();
    LayoutRows(GetTileCount() - 1);
}

int CEmoticonGallery::OnWheel(CObjectBase&, int, int notches) {
    // A positive notch count scrolls up. Example: position 3 and 5 notches give -2, clamped to 0;
    // only this lower bound is clamped here.
    int position = m_scrollBar.GetPosition() - notches;
    if (notches > 0 && position < 0)
        position = 0;
    m_scrollBar.SetPosition(position);
    // The frame follows the position read back from the bar, not the computed one.
    return OnScroll(m_scrollBar, 0, m_scrollBar.GetPosition());
}

int CEmoticonGallery::OnScroll(CObjectBase&, int, int position) {
    m_innerFrame.SetPosition(m_innerFrame.GetLeft(), -position);
    return 0;
}

int CEmoticonGallery::OnTilePlay(CObjectBase&, int, std::int32_t id) {
    Raise(EVT_EMOTICON_PLAY, id);
    return 0;
}

int CEmoticonGallery::OnTileToTop(CObjectBase&, int, std::int32_t id) {
    Raise(EVT_EMOTICON_TO_TOP, id);
    return 0;
}

int CEmoticonGallery::OnTileDelete(CObjectBase&, int, std::int32_t id) {
    Raise(EVT_EMOTICON_DELETE, id);
    return 0;
}

int CEmoticonGallery::OnTileEdit(CObjectBase&, int, std::int32_t id, std::int32_t index) {
    std::string documentText;
    // The row is looked up by _id; if it is gone the text stays empty and the event still carries
    // the tile's index.
    CSqlStatement statement = SelectEmoticons(id);
    if (statement.Step() == SQL_STEP_ROW)
        documentText = statement.ColumnText(2);
    statement.Finalize();
    Raise(EVT_EMOTICON_EDIT, id, documentText, index);
    return 0;
}
