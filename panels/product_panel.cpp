/*
 * Lets the streamer pick an active product, preview it and put it in the live room. The product
 * list is filled at creation and on a double click of the refresh picture. Choosing an item loads
 * its CProductRecord into m_product and fills the price, background, slot pictures, layout
 * miniature and script. The show button and stepping hand m_product to m_display, which draws on
 * the live room's canvas. UpdateButtons derives the buttons from the list and from whether
 * m_product is the selected item's product; showing and stepping then open lock and clear.
 */
#include "panels/product_panel.h"

#include "data/product_image_set.h"
#include "data/product_layout.h"
#include "displays/live_room_stage.h"
#include "panels/combo_rows.h"
#include "platform/drawing/resources.h"
#include "util/text_helpers.h"
#include "util/utf16.h"
#include "widgets/auto_layout.h"

#include <optional>

namespace {

// The product list's first item; its data is -1, so no product id matches it.
constexpr const char* TEXT_PLACEHOLDER = "选择商品";
constexpr const char* TEXT_PRICE_TEMPLATE_HEAD = "参考价:";
constexpr const char* TEXT_PRICE_TEMPLATE_TAIL = "元";
constexpr const char* TEXT_PRICE_NONE = "参考价:0元";
constexpr const char* TEXT_CLEAR_QUESTION = "确定退出直播吗，即将清除掉当前直播间版型布局";
constexpr const char* TEXT_ASK_CAPTION = "询问:";

// Captions and tips follow the order of m_buttons. Each button's click tag is its index plus one,
// which OnButton compares with the BUTTON_ constants.
constexpr const char* BUTTON_CAPTIONS[CProductPanel::BUTTON_COUNT] = {"展示开始", "锁屏", "清除",
                                                                      "上一品", "下一品"};
constexpr const char* BUTTON_TIPS[CProductPanel::BUTTON_COUNT] = {
    "立即将当前商品展示在直播间", "将直播间布局锁定", "清除当前直播间商品布局",
    "返回到上一商品,这将立即展示在直播间", "立即在直播间展示下一直播间布局"};

constexpr int SIZE_MAIN_PREVIEW_WIDTH = 160;
constexpr int SIZE_MAIN_PREVIEW_HEIGHT = 90;
constexpr int SIZE_SMALL_PREVIEW = 40;
// The height of the background preview; its width is six character widths.
constexpr int SIZE_BACKGROUND_PREVIEW_HEIGHT = 130;

} // namespace

// Column 1 is the product name that is shown, and column 0 is its id, stored as item data;
// direction goes to the query unchanged.
CSqlFailure FillProductCombo(std::string_view direction, CComboBox& box) {
    CSqlStatement statement = SelectActiveProducts(direction);
    return FillComboRows(box, {TEXT_PLACEHOLDER, -1}, statement, [](const CSqlStatement& row) {
        return CComboRow{row.ColumnText(1), row.ColumnInt(0)};
    });
}

CProductPanel::CProductPanel() : m_target(this) {
    // Controls are created and events bound only once the panel's window exists.
    Bind(EVT_CREATED, m_target, &CProductPanel::OnCreate);
    m_priceLabel.SetText(TEXT_PRICE_NONE);
    m_backgroundCaption.SetText("背景图");
    m_layoutCaption.SetText("版型预览");
    m_scriptCaption.SetText("方案:");
    m_scriptCaption.SetAlignment(CLabel::ALIGN_RIGHT);
    m_scriptBox.SetMultiLine(true);
    for (int i = 0; i < BUTTON_COUNT; ++i)
        m_buttons[i].SetText(BUTTON_CAPTIONS[i]);
}

CProductPanel::~CProductPanel() {
    m_target.Detach();
}

int CProductPanel::OnCreate(CObjectBase&, int) {
    // Decoded with the window, not when the owner is built (possibly before the application).
    m_refreshPicture.SetBackgroundResource(RESOURCE_REFRESH);
    m_refreshPicture.SetBackgroundStretch(true);
    const int cw = g_layoutCharWidth;
    const int lh = g_layoutLineHeight;

    // The first row holds the refresh picture, the product list and the price label; the three
    // captions go under the product list.
    CreateControlBeside(*this, m_refreshPicture, nullptr, nullptr, lh, lh, "刷新商品数据", false);
    CreateControlBeside(*this, m_productBox, &m_refreshPicture, nullptr, 40 * cw, lh, "", true);
    CreateControlBeside(*this, m_priceLabel, &m_productBox, nullptr, 8 * cw, lh, "", true);
    CreateControlBeside(*this, m_backgroundCaption, nullptr, &m_productBox, 4 * cw, lh, "", true);
    CreateControlBeside(*this, m_layoutCaption, &m_backgroundCaption, &m_productBox, 5 * cw, lh, "",
                        true);
    CreateControlBeside(*this, m_scriptCaption, &m_layoutCaption, &m_productBox, 4 * cw, lh, "",
                        true);

    // The background preview hangs under its caption, six character widths wide and 130 high.
    m_backgroundPreview.Create(*this, m_backgroundCaption.GetLeft(),
                               GetBottom(m_backgroundCaption) + 1, 6 * cw,
                               SIZE_BACKGROUND_PREVIEW_HEIGHT);
    // Slot 0 is the large preview, 160 by 90, placed 5 right of the background preview.
    CMediaPreview& mainPreview = m_slotPreviews[0];
    mainPreview.SetBorder(true);
    mainPreview.Create(*this, GetRight(m_backgroundPreview) + 5, m_backgroundPreview.GetTop(),
                       SIZE_MAIN_PREVIEW_WIDTH, SIZE_MAIN_PREVIEW_HEIGHT);
    int left = mainPreview.GetLeft();
    // The other slots are 40 by 40 squares in a row under slot 0, starting at its left edge.
    for (int slot = 1; slot < PRODUCT_SLOT_COUNT; ++slot) {
        CMediaPreview& preview = m_slotPreviews[slot];
        preview.SetBorder(true);
        preview.Create(*this, left, GetBottom(mainPreview), SIZE_SMALL_PREVIEW, SIZE_SMALL_PREVIEW);
        left += SIZE_SMALL_PREVIEW;
    }
    // The layout caption moves over the main preview it names.
    m_layoutCaption.SetPosition(mainPreview.GetLeft(), m_layoutCaption.GetTop());

    const int scriptTop = m_backgroundCaption.GetTop();
    // The script box runs from the caption row down to the bottom of slot 4, 5 right of the main
    // preview.
    m_scriptBox.Create(*this, GetRight(mainPreview) + 5, scriptTop, 38 * cw,
                       GetBottom(m_slotPreviews[4]) - scriptTop);
    m_scriptBox.SetToolTip("当前商品的直播文案");
    m_scriptBox.SetFont(g_layoutFontText);
    // The script caption is then placed 5 left of the box, matching its right alignment.
    m_scriptCaption.SetPosition(m_scriptBox.GetLeft() - 5 - m_scriptCaption.GetWidth(),
                                m_scriptCaption.GetTop());

    const CWinControl* previous = nullptr;
    int buttonsWidth = 0;
    // The buttons form one row under the background preview, each beside the one before; their
    // widths are summed so the row can be centred.
    for (int i = 0; i < BUTTON_COUNT; ++i) {
        CPushButton& button = m_buttons[i];
        CreateControlBeside(*this, button, previous, &m_backgroundPreview, 0, lh, BUTTON_TIPS[i],
                            true);
        buttonsWidth += button.GetWidth();
        previous = &button;
    }

    // With 8-pixel characters the panel is 160 + 352 + 20 = 532 wide.
    const int width = SIZE_MAIN_PREVIEW_WIDTH + 6 * cw + 38 * cw + 20;
    SetSize(width, GetBottom(m_buttons[0]) + 10);
    // The shift centres the row: buttons 300 wide in total move right by (532 - 30 - 300) / 2 =
    // 101.
    const int shift = (width - 30 - buttonsWidth) / 2;
    for (CPushButton& button : m_buttons)
        button.SetPosition(button.GetLeft() + shift, button.GetTop());

    // Events are bound only now that the controls exist; the refresh picture and the list use tag
    // 1.
    m_refreshPicture.Bind(EVT_LBUTTON_DBLCLK, m_target, &CProductPanel::OnRefresh, 1);
    m_productBox.Bind(EVT_SELECTION_CHANGED, m_target, &CProductPanel::OnProductSelected, 1);
    for (int i = 0; i < BUTTON_COUNT; ++i)
        m_buttons[i].Bind(EVT_CLICKED, m_target, &CProductPanel::OnButton, i + 1);

    ReloadProducts();
    // The display gets the room's canvas only when the room was set before creation.
    if (CLiveRoomStage* room = m_room) {
        m_display.SetCanvas(room->GetCanvas());
        m_display.SetLiveRoom(room);
    }
    return 0;
}

int CProductPanel::OnRefresh(CObjectBase&, int tag) {
    // Other tags do nothing.
    if (tag == 1)
        ReloadProducts();
    return 0;
}

void CProductPanel::ReloadProducts() {
    if (const CSqlFailure failure = FillProductCombo("ASC", m_productBox);
        failure != CSqlFailure::NONE) {
        // The products listed and the one chosen stay as they were.
        const bool listed = m_productBox.GetCount() > 0;
        ReportRefusedRead(*this, m_productBox, -1, failure);
        // With nothing listed there is nothing to keep, so the code goes on to select the
        // placeholder.
        if (listed)
            return;
    }
    // Selecting the placeholder turns show, previous and next off through UpdateButtons.
    m_productBox.Select(0);
    UpdateButtons();
}

int CProductPanel::OnProductSelected(CObjectBase&, int tag) {
    if (tag != 1)
        return 0;
    const int selected = m_productBox.GetSelectedIndex();
    // For the placeholder or no selection, the previews and script are cleared; m_product stays,
    // but UpdateButtons keeps show off.
    if (selected <= 0) {
        m_backgroundPreview.Clear();
        for (CMediaPreview& preview : m_slotPreviews)
            preview.Clear();
        m_scriptBox.SetText("");
    } else {
        // The item data is the product id.
        LoadProduct(m_productBox.GetItemData(selected));
    }
    UpdateButtons();
    return 0;
}

bool CProductPanel::LoadProduct(std::int32_t id) {
    // The product is loaded into a fresh record, so a failed load cannot mix the fields of two
    // products.
    CProductRecord loaded;
    loaded._id = id;
    if (!loaded.Load()) {
        // A product removed since the list was read: keeping the previous record would put that
        // product on air under the name of this one.
        m_product = CProductRecord();
        m_priceLabel.SetText(TEXT_PRICE_NONE);
        m_backgroundPreview.Clear();
        for (CMediaPreview& preview : m_slotPreviews)
            preview.Clear();
        m_scriptBox.SetText("");
        return false;
    }
    m_product = loaded;
    // For example, a price of 25 shows "参考价:25元".
    m_priceLabel.SetText(std::string(TEXT_PRICE_TEMPLATE_HEAD) + m_product.price +
                         TEXT_PRICE_TEMPLATE_TAIL);
    m_backgroundPreview.ShowFile(m_product.bgpimg);
    ShowImagePreviews();
    // The script is cut to what the box takes.
    m_scriptBox.SetText(CutTextForBox(m_product.spword));
    // This moves the slot previews into the product's layout.
    DrawLayoutPreview();
    return true;
}

void CProductPanel::ShowImagePreviews() {
    const CProductSlotPaths paths = ReadProductImageSet(m_product.GetImageSet());
    // A slot without a path is cleared rather than keeping the previous product's picture.
    for (int slot = 0; slot < PRODUCT_SLOT_COUNT; ++slot)
        if (paths[slot].empty())
            m_slotPreviews[slot].Clear();
        else
            m_slotPreviews[slot].ShowFile(paths[slot]);
}

void CProductPanel::DrawLayoutPreview() {
    const std::optional<CProductLayoutBoxes> boxes = GetProductMiniatureBoxes(m_product.way);
    // A layout without miniature boxes leaves the previews where they were.
    if (!boxes)
        return;
    // Boxes are relative to the point 5 right of the background preview and 1 under the layout
    // caption, so a box at (10, 20) lands at originX + 10, originY + 20.
    const int originX = GetRight(m_backgroundPreview) + 5;
    const int originY = GetBottom(m_layoutCaption) + 1;
    for (int slot = 0; slot < PRODUCT_SLOT_COUNT; ++slot) {
        const CLayoutBox& box = (*boxes)[slot];
        m_slotPreviews[slot].Move(originX + box.x, originY + box.y, box.width, box.height);
    }
}

void CProductPanel::UpdateButtons() {
    const int count = m_productBox.GetCount();
    const int selected = m_productBox.GetSelectedIndex();
    // none means only the placeholder is listed, or the placeholder or nothing is selected.
    const bool none = count <= 1 || selected <= 0;
    // A product that could not be loaded cannot be shown.
    const bool loaded =
        !none && m_product._id > 0 && m_product._id == m_productBox.GetItemData(selected);
    GetButton(BUTTON_SHOW).SetEnabled(loaded);
    // Lock and clear stay off here; only showing or stepping opens them.
    GetButton(BUTTON_LOCK).SetEnabled(false);
    GetButton(BUTTON_CLEAR).SetEnabled(false);
    // Previous is off on the first product and next is off on the last: with three products (count
    // 4), item 3 allows only previous.
    GetButton(BUTTON_PREVIOUS).SetEnabled(!none && selected != 1);
    GetButton(BUTTON_NEXT).SetEnabled(!none && selected != count - 1);
}

bool CProductPanel::ShowProduct() {
    // If the display refuses the layout, nothing is shown and the caller leaves the buttons as
    // they are.
    if (!m_display.SetProduct(m_product.way, m_product.bgpimg, m_product.GetImageSet()))
        return false;
    m_display.Show();
    return true;
}

int CProductPanel::OnButton(CObjectBase&, int tag) {
    const int count = m_productBox.GetCount();
    const int selected = m_productBox.GetSelectedIndex();
    switch (tag) {
    case BUTTON_SHOW: {
        // The record must be the selected item's product, so a record left from another product is
        // never shown.
        if (m_product._id <= 0 || selected < 0 ||
            m_product._id != m_productBox.GetItemData(selected))
            return 0;
        // The room's content is cleared before the product is drawn.
        if (CLiveRoomStage* room = m_room)
            room->ClearSprites(CLEAR_SCOPE_CONTENT);
        if (!ShowProduct())
            return 0;
        // After showing, show stays off until a clear or another pick, and lock and clear open.
        GetButton(BUTTON_SHOW).SetEnabled(false);
        GetButton(BUTTON_LOCK).SetEnabled(true);
        GetButton(BUTTON_CLEAR).SetEnabled(true);
        GetButton(BUTTON_PREVIOUS).SetEnabled(count > 1 && selected != 1);
        GetButton(BUTTON_NEXT).SetEnabled(count > 1 && selected != count - 1);
        break;
    }
    case BUTTON_CLEAR:
        // Clearing asks first; any answer but yes leaves the room as it is.
        if (MessageBox(TEXT_CLEAR_QUESTION, TEXT_ASK_CAPTION, MB_YESNO | MB_ICONQUESTION) != IDYES)
            return 0;
        m_display.Clear();
        // UpdateButtons reopens show for the current product and closes lock and clear.
        UpdateButtons();
        break;
    case BUTTON_PREVIOUS:
        // StepTo checks the bounds, so stepping before item 1 or past the last item only updates
        // the buttons.
        StepTo(selected - 1);
        break;
    case BUTTON_NEXT:
        StepTo(selected + 1);
        break;
    default:
        break;
    }
    return 0;
}

void CProductPanel::StepTo(int index) {
    // Only real products, items 1 to count-1, are stepped to; index 0 is the placeholder.
    if (index > 0 && index < m_productBox.GetCount()) {
        m_productBox.Select(index);
        // A loaded product goes on air at once; a failed load clears the previews and shows
        // nothing.
        if (LoadProduct(m_productBox.GetItemData(index)))
            ShowProduct();
    }
    UpdateButtons();
    // Lock and clear open after every step, whatever the step did, overriding UpdateButtons.
    GetButton(BUTTON_LOCK).SetEnabled(true);
    GetButton(BUTTON_CLEAR).SetEnabled(true);
}
