/*
 * Builds and runs the product editing page: a query list of stored products on the left and the
 * fields of one product on the right. Control events are first bound with tag 0, which every
 * handler ignores, and rebound with their real tags once the window is created. OnCreate places
 * the controls and OnResize stretches the list, the script box and the save row. Typed text flows
 * into m_product as it changes, picks fill the five slot previews, and SaveProduct validates the
 * record, packs the slot files into an image set and inserts or updates by _id. OpenRow loads a
 * stored row back into the controls, and ResetFields returns the page to an empty new product.
 */
#include "manager/product_editor.h"

#include "data/live_database.h"
#include "data/product_image_set.h"
#include "data/product_layout.h"
#include "platform/controls/common_dialogs.h"
#include "platform/system/files.h"
#include "util/date_stamps.h"
#include "util/file_types.h"
#include "util/font_text.h"
#include "util/text_helpers.h"
#include "util/utf16.h"
#include "widgets/auto_layout.h"
#include "widgets/file_choosers.h"

#include <algorithm>

namespace {

// Tags passed to the bound handlers; 0 is kept for bindings made before the window exists. The
// five slots take consecutive tags, so pick runs 21 to 25 and clear 26 to 30, just below save at
// 31.
constexpr int TAG_NAME = 1;
constexpr int TAG_PRICE = 2;
constexpr int TAG_SCRIPT = 3;
constexpr int TAG_PICK_FIRST = 21;
constexpr int TAG_CLEAR_FIRST = 26;
constexpr int TAG_SAVE = 31;
constexpr int TAG_CANCEL = 32;
constexpr int TAG_BACKGROUND = 33;
// OnButton receives the button tag minus this offset.
constexpr int TAG_ACTION_OFFSET = 10;
// The narrowest script box, in characters (it is made 40 wide).
constexpr int SCRIPT_BOX_MIN_CHARS = 12;

constexpr std::uint32_t COLOR_BACKGROUND_BOX = 0x808080;

// Per-slot texts indexed like m_previews: entry 0 belongs to the main image and entries 1 to 4 to
// the extra images.
const char* const TEXT_PICK_CAPTIONS[PRODUCT_SLOT_COUNT] = {"选商品主图", "选辅图1号", "选辅图2号",
                                                            "选辅图3号", "选辅图4号"};
const char* const TEXT_PREVIEW_TIPS[PRODUCT_SLOT_COUNT] = {
    "主图图片或者视频支持gif动画", "辅图1支持图片或视频", "辅图2支持图片或视频",
    "辅图3支持图片或视频", "辅图4支持图片或视频"};
const char* const TEXT_PICK_TIPS[PRODUCT_SLOT_COUNT] = {
    "选择商品主图支持(png,jpg,bmp,gif）和视频（mp4,avi,mkv）文件",
    "选择商品辅图1号支持(png,jpg,bmp,gif）和视频（mp4,avi,mkv）文件",
    "选择商品辅图2号支持(png,jpg,bmp,gif）和视频（mp4,avi,mkv）文件",
    "选择商品辅图3号支持(png,jpg,bmp,gif）和视频（mp4,avi,mkv）文件",
    "选择商品辅图4号支持(png,jpg,bmp,gif）和视频（mp4,avi,mkv）文件"};
const char* const TEXT_CLEAR_TIPS[PRODUCT_SLOT_COUNT] = {"清除主图", "清除1号辅图", "清除2号辅图",
                                                         "清除3号辅图", "清除4号辅图"};
const char TEXT_BACKGROUND_TIP[] =
    "单击选图,底图预览，在控制台中可以随时更换,这里设置默认图,尽寸9:16,像素大于等于450*800";

// Rules handed to the base page: which list configuration it queries, the confirmation and failure
// texts for bulk actions, and the database calls behind them. setRowStates swaps its arguments
// into the order UpdateProductStates takes.
const CEditorPageRules PRODUCT_PAGE_RULES{
    .list = &CQueryListPanel::CONFIG_PRODUCTS,
    .listTag = 1,
    .deleteQuestion = "是否删除已勾选的商品数据?",
    .stateQuestionEnd = "已勾选商品吗?",
    .bulkFailureText = "对不起！修改商品失败!",
    .deleteRows = [](const CIntArray& ids) { return DeleteProducts(ids); },
    .setRowStates = [](const CIntArray& ids,
                       std::int32_t state) { return UpdateProductStates(state, ids); },
};

} // namespace

// m_previews gives each slot index its preview, so loops over slots reach the five named members;
// slot 0 is the main image.
CProductEditor::CProductEditor() : CEditorPage(PRODUCT_PAGE_RULES) {
    m_previews = {&m_mainPreview, &m_onePreview, &m_twoPreview, &m_threePreview, &m_fourPreview};

    Bind(EVT_CREATED, m_target, &CProductEditor::OnCreate);
    Bind(EVT_RESIZED, m_target, &CProductEditor::OnResize);

    m_nameCaption.SetText("名称:");
    m_backgroundCaption.SetText("背景图:");
    m_priceCaption.SetText("价格:");
    m_layoutCaption.SetText("版型:");
    m_scriptCaption.SetText("文案:");
    for (CLabel* caption : {&m_nameCaption, &m_backgroundCaption, &m_priceCaption, &m_layoutCaption,
                            &m_scriptCaption})
        caption->SetAlignment(CLabel::ALIGN_RIGHT);
    m_demoCaption.SetText("版型演示");
    m_demoCaption.SetAlignment(CLabel::ALIGN_CENTER);

    m_backgroundBox.SetBackgroundColor(COLOR_BACKGROUND_BOX);
    m_backgroundBox.SetBackgroundStretch(true);
    m_backgroundButton.SetText("选图");
    m_priceBox.SetInputMode(CEditBox::INPUT_NUMBER);
    m_layoutBox.SetEditable(false);
    m_scriptBox.SetMultiLine(true);
    for (int slot = 0; slot < PRODUCT_SLOT_COUNT; ++slot) {
        m_pickButtons[slot].SetText(TEXT_PICK_CAPTIONS[slot]);
        m_clearButtons[slot].SetText("清除");
    }
    m_saveButton.SetText("保存");
    m_cancelButton.SetText("取消编辑");

    // Bound with tag 0 until the window exists: the handlers ignore tags they do not know.
    BindControlEvents(false);
}

CProductEditor::~CProductEditor() {
    // An event raised while the members go away must reach no handler.
    m_target.Detach();
}

// Each handler returns without acting when its tag is 0: OnFieldEdited falls to its default case,
// ApplyLayout and OnBackgroundClicked require 1, and OnButtonClicked accepts only 21 to 33.
void CProductEditor::BindControlEvents(bool created) {
    const auto tag = [created](int real) { return created ? real : 0; };
    BindListPanel(created);
    m_nameBox.Bind(EVT_TEXT_CHANGED, m_target, &CProductEditor::OnFieldEdited, tag(TAG_NAME));
    m_priceBox.Bind(EVT_TEXT_CHANGED, m_target, &CProductEditor::OnFieldEdited, tag(TAG_PRICE));
    m_scriptBox.Bind(EVT_TEXT_CHANGED, m_target, &CProductEditor::OnFieldEdited, tag(TAG_SCRIPT));
    m_backgroundBox.Bind(EVT_LBUTTON_DBLCLK, m_target, &CProductEditor::OnBackgroundClicked,
                         tag(1));
    m_layoutBox.Bind(EVT_SELECTION_CHANGED, m_target, &CProductEditor::ApplyLayout, tag(1));
    for (int slot = 0; slot < PRODUCT_SLOT_COUNT; ++slot) {
        m_pickButtons[slot].Bind(EVT_CLICKED, m_target, &CProductEditor::OnButtonClicked,
                                 tag(TAG_PICK_FIRST + slot));
        m_clearButtons[slot].Bind(EVT_CLICKED, m_target, &CProductEditor::OnButtonClicked,
                                  tag(TAG_CLEAR_FIRST + slot));
    }
    m_saveButton.Bind(EVT_CLICKED, m_target, &CProductEditor::OnButtonClicked, tag(TAG_SAVE));
    m_cancelButton.Bind(EVT_CLICKED, m_target, &CProductEditor::OnButtonClicked, tag(TAG_CANCEL));
    m_backgroundButton.Bind(EVT_CLICKED, m_target, &CProductEditor::OnButtonClicked,
                            tag(TAG_BACKGROUND));
}

// Placement reads the positions of controls created earlier (GetRight, GetBottom and the
// neighbours passed to CreateControlBeside), so reordering these calls moves controls.
int CProductEditor::OnCreate(CObjectBase&, int) {
    const int cw = g_layoutCharWidth;
    const int lh = g_layoutLineHeight;

    // The list panel sizes its own width whenever it lays itself out; the page sets its height.
    CreateControlBeside(*this, m_listPanel, nullptr, nullptr, 0, 0, "", false);
    BindControlEvents(true);

    CreateControlBeside(*this, m_nameCaption, &m_listPanel, nullptr, 4 * cw, lh, "", true);
    CreateControlBeside(*this, m_nameBox, &m_nameCaption, nullptr, 10 * cw, lh,
                        "输入商品名称:", true);
    CreateControlBeside(*this, m_backgroundCaption, &m_nameBox, nullptr, 4 * cw, lh, "", true);
    // The background box is 45 by 80, the 9:16 ratio its tip asks for, at a fixed top of 10.
    CreateControlAt(*this, m_backgroundBox, GetRight(m_backgroundCaption) + LAYOUT_GAP_X, 10, 45,
                    80, TEXT_BACKGROUND_TIP, false);
    CreateControlBeside(*this, m_backgroundButton, &m_backgroundBox, nullptr, 3 * cw, lh,
                        TEXT_BACKGROUND_TIP, true);
    CreateControlBeside(*this, m_priceCaption, &m_backgroundButton, nullptr, 4 * cw, lh, "", true);
    CreateControlBeside(*this, m_priceBox, &m_priceCaption, nullptr, 3 * cw, lh,
                        "输入价格，此供参考不显示在直播间", true);
    CreateControlBeside(*this, m_scriptCaption, &m_priceBox, nullptr, 4 * cw, lh, "", true);

    CreateControlBeside(*this, m_layoutCaption, &m_listPanel, &m_backgroundBox, 4 * cw, lh, "",
                        true);
    CreateControlBeside(*this, m_layoutBox, &m_layoutCaption, &m_backgroundBox, 30 * cw, lh,
                        "系统提供8种商品图片或视频排列版型供选择", true);
    m_layoutBox.SetFont(GetDefaultFontTextOfSize("10"));

    // The demo starts as layout 0.
    const int originX = GetRight(m_listPanel) + LAYOUT_GAP_X;
    const int originY = GetBottom(m_layoutBox) + LAYOUT_GAP_Y;
    const auto boxes = GetProductDemoBoxes(0);
    for (int slot = 0; slot < PRODUCT_SLOT_COUNT; ++slot) {
        const CLayoutBox& box = (*boxes)[slot];
        CMediaPreview& preview = *m_previews[slot];
        CreateControlAt(*this, preview, originX + box.x, originY + box.y, box.width, box.height,
                        TEXT_PREVIEW_TIPS[slot], false);
        preview.SetBorder(true);
    }
    CreateControlBeside(*this, m_demoCaption, &m_onePreview, &m_twoPreview,
                        2 * m_twoPreview.GetWidth(), lh, "", true);

    // The first pick button is placed against the layout box and each later one against the pick
    // button before it; each clear button is placed against its own pick button with the same
    // upper neighbour.
    for (int slot = 0; slot < PRODUCT_SLOT_COUNT; ++slot) {
        const CWinControl* upper =
            slot == 0 ? static_cast<const CWinControl*>(&m_layoutBox) : &m_pickButtons[slot - 1];
        CreateControlBeside(*this, m_pickButtons[slot], &m_mainPreview, upper,
                            GetCaptionWidth(TEXT_PICK_CAPTIONS[slot]), lh, TEXT_PICK_TIPS[slot],
                            true);
        CreateControlBeside(*this, m_clearButtons[slot], &m_pickButtons[slot], upper, 3 * cw, lh,
                            TEXT_CLEAR_TIPS[slot], true);
    }

    // The script box starts at the price box's top and reaches down to the bottom of the first
    // extra preview; OnResize later sets its size from the page.
    CreateControlAt(*this, m_scriptBox, GetRight(m_scriptCaption) + LAYOUT_GAP_X,
                    m_priceBox.GetTop(), 40 * cw, GetBottom(m_onePreview) - m_priceBox.GetTop(),
                    "输入当前商品的直播文案", true);
    CreateControlBeside(*this, m_saveButton, &m_listPanel, &m_scriptBox, 6 * cw, lh, "保存当前编辑",
                        true);
    CreateControlBeside(*this, m_cancelButton, &m_saveButton, &m_scriptBox, 6 * cw, lh,
                        "取消当前编辑", true);

    FillLayoutNames();
    return 0;
}

// Returns until OnCreate has made the list panel, since the sizes below read the positions of
// created controls.
int CProductEditor::OnResize(CObjectBase&, int) {
    if (!m_listPanel.HasWindow())
        return 0;
    const int width = GetClientWidth();
    const int height = GetClientHeight();
    // Below its top gap, so that its bottom row stays on the page.
    m_listPanel.SetHeight(std::max(1, height - m_listPanel.GetTop()));

    // A page still being sized by its owner may be smaller than its controls. The script box
    // keeps room for a line of script where the page is narrower: the page then scrolls.
    m_scriptBox.SetSize(
        std::max(SCRIPT_BOX_MIN_CHARS * g_layoutCharWidth, width - m_scriptBox.GetLeft() - 5),
        std::max(1, height - 3 * m_saveButton.GetHeight() - m_scriptBox.GetTop()));

    const int listRight = GetRight(m_listPanel);
    // Half of spare goes before the save button to centre the pair. With the list's right edge at
    // 300, the script caption at 700, a 400 wide script box and two 120 wide buttons, spare is 700
    // - 300 + 400 - 15 - 240 = 545, so save goes to x 577 and cancel to 702.
    const int spare = m_scriptCaption.GetLeft() - listRight + m_scriptBox.GetWidth() - 15 -
                      m_saveButton.GetWidth() - m_cancelButton.GetWidth();
    // The script box ends three button heights above the page bottom, so a row one button height
    // below it leaves one button height of margin beneath.
    m_saveButton.SetPosition(listRight + 5 + spare / 2,
                             GetBottom(m_scriptBox) + m_saveButton.GetHeight());
    m_cancelButton.SetPosition(GetRight(m_saveButton) + 5, m_saveButton.GetTop());
    return 0;
}

// Items are added in order with their layout number as data, so an item's index equals its layout
// number; ApplyLayout relies on this when it reads the selected index.
void CProductEditor::FillLayoutNames() {
    m_layoutBox.Clear();
    for (int way = 0; way < PRODUCT_LAYOUT_COUNT; ++way)
        m_layoutBox.AddItem(GetProductLayoutName(way), way);
    m_layoutBox.Select(0);
}

// Acts only on tag 1, which the real binding and OpenRow pass; the record's layout changes before
// the demo so the two agree.
int CProductEditor::ApplyLayout(CObjectBase&, int tag) {
    if (tag != 1)
        return 0;
    m_product.way = m_layoutBox.GetSelectedIndex();
    ArrangeDemo(m_product.way);
    return 0;
}

// Moves the five previews to the demo boxes of the given layout from the same origin OnCreate
// used; a layout with no boxes leaves them where they are.
void CProductEditor::ArrangeDemo(int way) {
    const auto boxes = GetProductDemoBoxes(way);
    if (!boxes)
        return;
    const int originX = GetRight(m_listPanel) + LAYOUT_GAP_X;
    const int originY = GetBottom(m_layoutBox) + LAYOUT_GAP_Y;
    for (int slot = 0; slot < PRODUCT_SLOT_COUNT; ++slot) {
        const CLayoutBox& box = (*boxes)[slot];
        m_previews[slot]->Move(originX + box.x, originY + box.y, box.width, box.height);
    }
}

// Each change trims the box's whole text into the record, so the record follows the boxes on every
// keystroke; OpenRow and SaveProduct overwrite these trimmed values.
int CProductEditor::OnFieldEdited(CObjectBase&, int tag) {
    switch (tag) {
    case TAG_NAME:
        m_product.spname = TrimText(m_nameBox.GetText());
        break;
    case TAG_PRICE:
        m_product.price = TrimText(m_priceBox.GetText());
        break;
    case TAG_SCRIPT:
        m_product.spword = TrimText(m_scriptBox.GetText());
        break;
    default:
        break;
    }
    return 0;
}

int CProductEditor::OnBackgroundClicked(CObjectBase&, int tag) {
    if (tag == 1)
        PickBackground(m_backgroundBox);
    return 0;
}

// Accepts 21 to 33 and passes the tag minus 10, so the pick button of slot 2 (tag 23) arrives as
// action 13.
int CProductEditor::OnButtonClicked(CObjectBase&, int tag) {
    if (tag >= TAG_PICK_FIRST && tag <= TAG_BACKGROUND)
        OnButton(tag - TAG_ACTION_OFFSET);
    return 0;
}

void CProductEditor::OnButton(int action) {
    const int tag = action + TAG_ACTION_OFFSET;
    if (tag >= TAG_PICK_FIRST && tag < TAG_PICK_FIRST + PRODUCT_SLOT_COUNT) {
        const int slot = tag - TAG_PICK_FIRST;
        CMediaPreview& preview = *m_previews[slot];
        // A pick still being tried is dropped: the streamer is choosing again.
        m_videoPicks[slot].Cancel();
        const std::string path = PickMediaFile(preview);
        // An empty path means the dialog was cancelled; the preview keeps whatever it showed.
        if (path.empty())
            return;
        // Pictures are shown at once; only videos go through the playability check.
        if (!IsVideoFile(path)) {
            preview.ShowFile(path);
            return;
        }
        // A video that cannot play never becomes a slot that shows black on air.
        m_videoPicks[slot].CheckVideo(preview, path, [&preview, path] { preview.ShowFile(path); });
    } else if (tag >= TAG_CLEAR_FIRST && tag < TAG_CLEAR_FIRST + PRODUCT_SLOT_COUNT) {
        // Any pick still pending for the slot is cancelled before its preview is emptied.
        m_videoPicks[tag - TAG_CLEAR_FIRST].Cancel();
        m_previews[tag - TAG_CLEAR_FIRST]->Clear();
    } else if (tag == TAG_SAVE) {
        SaveProduct();
    } else if (tag == TAG_CANCEL) {
        ResetFields();
    } else if (tag == TAG_BACKGROUND) {
        PickBackground(m_backgroundButton);
    }
}

// Pictures and videos are offered together, the two filters joined by "|".
std::string CProductEditor::PickMediaFile(const CWinControl& owner) {
    CPickFileDialog dialog;
    return PickImageFile(dialog, owner, "",
                         std::string(FILTER_PICTURES) + "|" + std::string(FILTER_VIDEOS));
}

// A cancelled dialog or a path that no longer exists leaves both the record and the background box
// unchanged.
void CProductEditor::PickBackground(const CWinControl& owner) {
    CPickFileDialog dialog;
    const std::string path = PickImageFile(dialog, owner, "", FILTER_PICTURES);
    if (path.empty() || !FileExists(path))
        return;
    m_product.bgpimg = path;
    m_backgroundBox.SetBackgroundFile(path);
}

// Checks run in the order name, price, background, script; the first one missing stops the save
// with a tip or a status text. The image set is rebuilt from the previews' files before the script
// check, so it is in the record even when that check stops the save.
void CProductEditor::SaveProduct() {
    // A text held whole is written back as stored; what the streamer typed is trimmed.
    m_product.spname = m_nameField.GetTextToSave();
    m_product.price = m_priceField.GetTextToSave();
    m_product.spword = m_scriptField.GetTextToSave();
    if (IsBlankText(m_product.spname)) {
        m_nameBox.ShowBalloonTip("提示:", "请输入商品名称");
        m_nameBox.SetFocus();
        return;
    }
    if (IsBlankText(m_product.price)) {
        m_priceBox.ShowBalloonTip(
            "提示:", "请输入商品的价格，此价格仅供参考不展示在直播间，需要展示可在图片上展示");
        m_priceBox.SetFocus();
        return;
    }
    if (IsBlankText(m_product.bgpimg)) {
        RaiseStatusText("请提供背景图，双击背景图片框进行选择图片文件加载");
        return;
    }
    CProductSlotPaths paths;
    for (int slot = 0; slot < PRODUCT_SLOT_COUNT; ++slot)
        paths[slot] = m_previews[slot]->GetFile();
    const CJsonDocument imageSet = BuildProductImageSet(paths);
    m_product.SetImageSet({}, &imageSet);
    if (IsBlankText(m_product.spword)) {
        m_scriptBox.ShowBalloonTip("提示:", "请输入商品的直播方案");
        return;
    }

    // Every save stamps the current time and sets the state to 0, the state the products list
    // labels as playable, so editing a product also re-enables it.
    m_product.sptime = GetNowStamp();
    m_product.spstate = 0;
    std::string outcome;
    // _id 0 marks a new product, which is inserted; otherwise the stored row with that _id is
    // updated. Success resets the page, while failure keeps the typed fields for another try.
    if (m_product._id == 0) {
        if (m_product.Insert()) {
            ResetFields();
            outcome = "恭喜您！添加商品成功!";
            m_nameBox.SetFocus();
        } else {
            outcome = DescribeWriteFailure("对不起！添加商品失败!");
        }
    } else {
        if (m_product.Update()) {
            ResetFields();
            outcome = "恭喜您！修改商品成功!";
            m_nameBox.SetFocus();
        } else {
            outcome = DescribeWriteFailure("对不起！修改商品失败!");
        }
    }
    // The list is queried first: its count text would otherwise replace the outcome in the
    // status bar at once, and a failed save would go unnoticed.
    RefreshList();
    RaiseStatusText(outcome);
}

// Clears the record including its image set, the three stored fields, the background, the previews
// and the pending video picks, then shows layout 0.
void CProductEditor::ResetFields() {
    m_product.spname.clear();
    m_product.bgpimg.clear();
    m_product.price.clear();
    m_product.spword.clear();
    m_product._id = 0;
    m_product.way = 0;
    m_product.sptime = 0;
    m_product.spstate = 0;
    const CJsonDocument emptySet;
    m_product.SetImageSet({}, &emptySet);

    m_nameField.Clear();
    m_priceField.Clear();
    m_scriptField.Clear();
    m_product.spname.clear();
    m_product.price.clear();
    m_product.spword.clear();
    m_backgroundBox.ClearBackground();
    for (CMediaPreview* preview : m_previews)
        preview->Clear();
    for (CPlayablePick& pick : m_videoPicks)
        pick.Cancel();
    m_layoutBox.Select(0);
    ArrangeDemo(0);
}

// Loads row id into m_product and fills the page from it; a row that fails to load leaves the page
// as it was.
void CProductEditor::OpenRow(std::int32_t id) {
    if (!LoadOpenedRecord(m_product, id))
        return;
    // Filling the boxes writes their trimmed texts back into the record: keep the stored ones.
    const std::string name = m_product.spname;
    const std::string price = m_product.price;
    const std::string script = m_product.spword;
    m_nameField.Show(name);
    m_backgroundBox.SetBackgroundFile(m_product.bgpimg);
    m_priceField.Show(price);
    m_product.spname = name;
    m_product.price = price;
    m_layoutBox.Select(m_product.way);
    // Tag 1 makes ApplyLayout act, setting way from the selection just made and arranging the
    // demo.
    ApplyLayout(m_layoutBox, 1);
    const CProductSlotPaths paths = ReadProductImageSet(m_product.GetImageSet());
    for (int slot = 0; slot < PRODUCT_SLOT_COUNT; ++slot)
        m_previews[slot]->ShowFile(paths[slot]);
    m_scriptField.Show(script);
    m_product.spword = script;
    // When ReportCutTexts returns false, the status text asks for the product, by its stored name,
    // to be edited again.
    if (!ReportCutTexts({&m_nameField, &m_priceField, &m_scriptField}))
        RaiseStatusText("需要对“" + name + "”商品进行重新编辑");
}

// Any bulk delete, whichever ids it removed, turns the edited product into a new one, so the next
// save inserts rather than updating a row that may be gone.
void CProductEditor::ForgetDeletedRows(const CIntArray&) {
    m_product._id = 0;
}
