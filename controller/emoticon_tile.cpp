/*
 * One gallery tile: a picture, a name label lying over the picture's lower edge and three buttons,
 * created at 1 x 1 in OnCreate and placed by OnResize from the shared layout metrics and an
 * optional width limit. Double clicks and clicks reach OnAction through tags, which raises the
 * tile event with the _id, and for edit the index, that SetEmoticon last stored.
 */
#include "controller/emoticon_tile.h"

#include "util/font_text.h"
#include "util/utf16.h"
#include "widgets/auto_layout.h"

#include <algorithm>

namespace {

constexpr int TAG_TILE_PLAY = 1;
constexpr int TAG_TILE_TO_TOP = 2;
constexpr int TAG_TILE_DELETE = 3;
constexpr int TAG_TILE_EDIT = 4;

constexpr char TEXT_TILE_NAME[] = "名称";
constexpr char TEXT_TILE_TO_TOP[] = "顶";
constexpr char TEXT_TILE_DELETE[] = "删";
constexpr char TEXT_TILE_EDIT[] = "改";

} // namespace

// Captions are set before the window exists; OnCreate then creates the children that carry them.
CEmoticonTile::CEmoticonTile() : m_target(this) {
    Bind(EVT_CREATED, m_target, &CEmoticonTile::OnCreate);
    Bind(EVT_RESIZED, m_target, &CEmoticonTile::OnResize);
    m_nameLabel.SetText(TEXT_TILE_NAME);
    m_topButton.SetText(TEXT_TILE_TO_TOP);
    m_deleteButton.SetText(TEXT_TILE_DELETE);
    m_editButton.SetText(TEXT_TILE_EDIT);
}

CEmoticonTile::~CEmoticonTile() {
    m_target.Detach();
}

int CEmoticonTile::OnCreate(CObjectBase&, int) {
    const std::string font = GetDefaultFontTextOfSize("10");
    m_picture.Create(*this, 0, 0, 1, 1);
    m_picture.SetBackgroundStretch(true);
    m_nameLabel.Create(*this, 0, 0, 1, 1);
    m_nameLabel.SetFont(font);
    m_nameLabel.SetTransparent(true);
    for (CPushButton* button : {&m_topButton, &m_deleteButton, &m_editButton}) {
        button->Create(*this, 0, 0, 1, 1);
        button->SetFont(font);
    }
    m_picture.Bind(EVT_LBUTTON_DBLCLK, m_target, &CEmoticonTile::OnAction, TAG_TILE_PLAY);
    m_nameLabel.Bind(EVT_LBUTTON_DBLCLK, m_target, &CEmoticonTile::OnAction, TAG_TILE_PLAY);
    m_topButton.Bind(EVT_CLICKED, m_target, &CEmoticonTile::OnAction, TAG_TILE_TO_TOP);
    m_deleteButton.Bind(EVT_CLICKED, m_target, &CEmoticonTile::OnAction, TAG_TILE_DELETE);
    m_editButton.Bind(EVT_CLICKED, m_target, &CEmoticonTile::OnAction, TAG_TILE_EDIT);
    return 0;
}

int CEmoticonTile::OnResize(CObjectBase&, int) {
    const int cw = g_layoutCharWidth;
    const int lh = g_layoutLineHeight;
    // "顶" is one UTF-16 unit, so each button gets room for two character widths.
    const int captionUnits = static_cast<int>(CountUtf16Units(TEXT_TILE_TO_TOP));
    // Three buttons side by side set the tile's width; the picture takes half of it in height.
    // Where the gallery cannot hold four such tiles to a row, the buttons share what it can.
    int pictureWidth = (captionUnits + 1) * cw * 3 + 2 * g_layoutGapX;
    if (m_widthLimit > 0)
        pictureWidth = std::min(pictureWidth, m_widthLimit);
    const int pictureHeight = pictureWidth / 2;
    m_picture.Move(0, 0, pictureWidth, pictureHeight);

    const int buttonTop = pictureHeight + g_layoutGapY;
    // Example: 56 wide gives buttons (56 - 8) / 3 = 16 wide at 0, 20 and 40, ending at 56.
    const int buttonWidth = (pictureWidth - 2 * g_layoutGapX) / 3;
    m_topButton.Move(0, buttonTop, buttonWidth, lh);
    m_deleteButton.Move(m_topButton.GetWidth() + g_layoutGapX, buttonTop, buttonWidth, lh);
    m_editButton.Move(m_deleteButton.GetLeft() + m_deleteButton.GetWidth() + g_layoutGapX,
                      buttonTop, buttonWidth, lh);

    // The name lies over the picture's lower edge.
    m_nameLabel.Move(0, buttonTop - lh, pictureWidth, lh);
    // The label overlaps the picture, so it is brought above it to stay visible.
    m_nameLabel.BringToTop();

    const int height = buttonTop + lh + g_layoutGapY;
    // Setting the size only when it differs keeps the resize this causes from running the layout
    // over and over.
    if (GetWidth() != pictureWidth || GetHeight() != height)
        SetSize(pictureWidth, height);
    return 0;
}

void CEmoticonTile::SetWidthLimit(int width) {
    // A negative limit becomes 0, no limit; before the window exists only the limit is stored, and
    // OnResize reads it when it first runs.
    m_widthLimit = std::max(0, width);
    if (HasWindow())
        OnResize(*this, 0);
}

int CEmoticonTile::OnAction(CObjectBase&, int tag) {
    switch (tag) {
    case TAG_TILE_PLAY:
        Raise(EVT_TILE_PLAY, m_id);
        break;
    case TAG_TILE_TO_TOP:
        Raise(EVT_TILE_TO_TOP, m_id);
        break;
    case TAG_TILE_DELETE:
        Raise(EVT_TILE_DELETE, m_id);
        break;
    case TAG_TILE_EDIT:
        // Only edit carries the index; an unknown tag raises nothing.
        Raise(EVT_TILE_EDIT, m_id, m_index);
        break;
    default:
        break;
    }
    return 0;
}

void CEmoticonTile::SetEmoticon(std::int32_t id, const std::string& name,
                                const std::string& gifPath, std::int32_t index) {
    // The stored _id and index are what every later event of this tile carries.
    m_id = id;
    m_index = index;
    m_nameLabel.SetText(name);
    m_nameLabel.Repaint();
    m_picture.SetBackgroundFile(gifPath);
}
