/*
 * Runs the nine-grid round page. A round has a date, a number proposed from the highest number
 * already stored for that day, a name, notes and a list of prizes, each with a name, a picture and
 * a value. Prizes are edited in the group below the round fields: LoadPrize copies a list row into
 * the prize fields and m_prize, and AddPrize puts them back as a new or edited row. The buttons'
 * enabled states follow the row count and the selection. SaveRound reads every row into a JSON
 * document on m_round and inserts or updates it, and ResetRound then clears the record, the fields
 * and the rows and refreshes the list. Every handler is bound with tag 0 until the window exists
 * and ignores that tag.
 */
#include "manager/round_editor.h"

#include "data/live_database.h"
#include "data/round_document.h"
#include "platform/controls/common_dialogs.h"
#include "platform/system/files.h"
#include "util/date_stamps.h"
#include "util/font_text.h"
#include "util/text_helpers.h"
#include "util/utf16.h"
#include "widgets/auto_layout.h"
#include "widgets/file_choosers.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

namespace {

// TAG_LIST is the tag the rules give the list panel. TAG_CONTROL is the only tag the date and
// item-list handlers act on, so bindings made with 0 before OnCreate do nothing.
constexpr int TAG_LIST = 100;
constexpr int TAG_CONTROL = 1;

// Column indexes of m_itemList, in the order the constructor adds the columns.
constexpr int COLUMN_NUMBER = 0;
constexpr int COLUMN_NAME = 1;
constexpr int COLUMN_PICTURE = 2;
constexpr int COLUMN_VALUE = 3;
// The widths of the other three columns plus a margin, left over for the picture column.
constexpr int LAYOUT_OTHER_COLUMNS = 370;
// SaveRound refuses fewer rows than this. For example, 5 rows ask for 8 - 5 = 3 more.
constexpr int LIMIT_MIN_PRIZES = 8;

const char TEXT_PRIZE_GROUP[] =
    "九宫格物料数据：(少于9个,就以系统自带的谢谢参与图片凑，正好9个空奖自行设定，一般8个加一个"
    "系统自配的谢谢参与，大于9个取前9个)双击表项可进行修改";

// The number at the start of a text as the value box means it: optional sign, digits with one
// decimal point and an exponent; 0 when the text does not start with a number. The decimal
// point is "." whatever the locale.
double ReadLeadingDouble(const std::string& text) {
    std::size_t start = 0;
    while (start < text.size() && (text[start] == ' ' || text[start] == '\t'))
        ++start;
    bool negative = false;
    // The sign is taken here and applied at the end, so from_chars only ever sees digits or a
    // point. A second sign, as in "--3", fails the digit test below and gives 0.
    if (start < text.size() && (text[start] == '+' || text[start] == '-')) {
        negative = text[start] == '-';
        ++start;
    }
    // Example: "  -3.5kg" skips two blanks, takes the minus, parses 3.5 and stops at 'k', giving
    // -3.5. "abc" gives 0 here. "." passes this test, but from_chars rejects it, so it also gives
    // 0.
    if (start >= text.size() ||
        !(std::isdigit(static_cast<unsigned char>(text[start])) || text[start] == '.'))
        return 0;
    double value = 0;
    const auto [end, error] = std::from_chars(text.data() + start, text.data() + text.size(), value,
                                              std::chars_format::general);
    // A number too large or too small for a double is not treated as a failure here; any other
    // error gives 0.
    if (error != std::errc() && error != std::errc::result_out_of_range)
        return 0;
    (void)end;
    return negative ? -value : value;
}

// A day stamp yyyymmddHHMMSS as an OLE date; NaN when it is no valid date.
double StampToOleDate(std::int64_t stamp) {
    // Each two-digit field is cut out by dividing by a power of 100 and taking the remainder; the
    // year is whatever lies above the lowest ten digits.
    CLocalDateTime dateTime;
    dateTime.second = static_cast<int>(stamp % 100);
    dateTime.minute = static_cast<int>(stamp / 100 % 100);
    dateTime.hour = static_cast<int>(stamp / 10000 % 100);
    dateTime.day = static_cast<int>(stamp / 1000000 % 100);
    dateTime.month = static_cast<int>(stamp / 100000000 % 100);
    dateTime.year = static_cast<int>(stamp / 10000000000);
    // Only the month and day ranges are checked. A stamp of 0, as ClearRecord leaves juday, gives
    // month 0 and so NaN, and OpenRow then leaves the date picker as it is.
    if (dateTime.month < 1 || dateTime.month > 12 || dateTime.day < 1 || dateTime.day > 31)
        return std::nan("");
    return DateTimeToOleDate(dateTime);
}

// The round page changes a state without asking.
const CEditorPageRules ROUND_PAGE_RULES{
    .list = &CQueryListPanel::CONFIG_ROUNDS,
    .listTag = TAG_LIST,
    .deleteQuestion = "是否删除已勾选的游戏局数据?",
    .bulkFailureText = "对不起！修改游戏局失败！",
    .openFailureText = "获取数据失败",
    .deleteRows = [](const CIntArray& ids) { return DeleteRounds(ids); },
    .setRowStates = [](const CIntArray& ids,
                       std::int32_t state) { return UpdateRoundStates(ids, state); },
};

} // namespace

void CNineGridPrizeItem::Reset() {
    rowIndex = -1;
    name.clear();
    imagePath.clear();
    value = 0;
}

bool CNineGridPrizeItem::operator==(const CNineGridPrizeItem& other) const {
    return rowIndex == other.rowIndex && name == other.name && imagePath == other.imagePath &&
           std::fabs(value - other.value) <= 0.000001;
}

// Only texts, columns and bindings are set here. The windows are created in OnCreate.
CNineGridRoundEditor::CNineGridRoundEditor() : CEditorPage(ROUND_PAGE_RULES) {
    Bind(EVT_CREATED, m_target, &CNineGridRoundEditor::OnCreate);
    Bind(EVT_RESIZED, m_target, &CNineGridRoundEditor::OnResize);

    m_dateCaption.SetText("日期：");
    m_roundNumberCaption.SetText("局数：");
    m_roundNameCaption.SetText("局名称：");
    m_itemNameCaption.SetText("名称：");
    m_pictureCaption.SetText("图片：");
    m_valueCaption.SetText("价值：");
    m_notesCaption.SetText("说明：");
    for (CLabel* caption :
         {&m_dateCaption, &m_roundNumberCaption, &m_roundNameCaption, &m_itemNameCaption,
          &m_pictureCaption, &m_valueCaption, &m_notesCaption}) {
        caption->SetAlignment(CLabel::ALIGN_RIGHT);
        caption->SetSingleLine(true);
    }
    // The number box is read-only and starts at "1"; ShowProposedRoundNumber replaces it once the
    // window exists.
    m_roundNumberBox.SetReadOnly(true);
    m_roundNumberBox.SetText("1");
    // The number, name and value columns take 50 + 200 + 100 = 350 pixels. LayOutBesideList gives
    // the picture column the list width minus LAYOUT_OTHER_COLUMNS.
    m_itemList.AddColumn("序号", 50, CListView::ALIGN_LEFT);
    m_itemList.AddColumn("名称", 200, CListView::ALIGN_CENTER);
    m_itemList.AddColumn("图片", 500, CListView::ALIGN_CENTER);
    m_itemList.AddColumn("价值", 100, CListView::ALIGN_CENTER);
    m_deleteButton.SetText("删除");
    m_editButton.SetText("修改");
    m_clearAllButton.SetText("清空");
    m_pickPictureButton.SetText("选择图片");
    m_valueBox.SetInputMode(CEditBox::INPUT_NUMBER);
    m_addButton.SetText("添加");
    m_prizeCancelButton.SetText("取消编辑");
    m_notesBox.SetMultiLine(true);
    m_saveButton.SetText("保存");
    m_roundCancelButton.SetText("取消编辑");

    // Bound with tag 0 until the window exists: the handlers ignore tags they do not know.
    BindControlEvents(false);
}

CNineGridRoundEditor::~CNineGridRoundEditor() {
    // An event raised while the members go away must reach no handler.
    m_target.Detach();
}

void CNineGridRoundEditor::BindControlEvents(bool created) {
    // Before creation every binding gets tag 0. OnButton's default case and the TAG_CONTROL checks
    // then ignore it.
    const auto tag = [created](int real) { return created ? real : 0; };
    BindListPanel(created);
    m_datePicker.Bind(EVT_DATE_CHANGED, m_target, &CNineGridRoundEditor::OnDateChanged,
                      tag(TAG_CONTROL));
    m_itemList.Bind(EVT_ITEM_SELECTED, m_target, &CNineGridRoundEditor::UpdateItemButtons,
                    tag(TAG_CONTROL));
    m_itemList.Bind(EVT_LBUTTON_DBLCLK, m_target, &CNineGridRoundEditor::OnItemDoubleClick,
                    tag(TAG_CONTROL));
    // Each button is paired with the tag OnButton switches on.
    const std::pair<CPushButton*, int> buttons[] = {
        {&m_deleteButton, TAG_PRIZE_DELETE},
        {&m_editButton, TAG_PRIZE_EDIT},
        {&m_clearAllButton, TAG_PRIZE_CLEAR_ALL},
        {&m_pickPictureButton, TAG_PICK_PICTURE},
        {&m_addButton, TAG_PRIZE_ADD},
        {&m_prizeCancelButton, TAG_PRIZE_CANCEL},
        {&m_saveButton, TAG_SAVE},
        {&m_roundCancelButton, TAG_ROUND_CANCEL},
    };
    for (const auto& [button, buttonTag] : buttons)
        button->Bind(EVT_CLICKED, m_target, &CNineGridRoundEditor::OnButton, tag(buttonTag));
}

int CNineGridRoundEditor::OnCreate(CObjectBase&, int) {
    const std::string font = GetDefaultFontText();

    // The list panel is created before the right side, and its group caption is replaced with the
    // shorter "数据查询:".
    m_listPanel.Create(*this, 0, 0, 1, 1);
    m_listPanel.GetGroupBox().SetText("数据查询:");

    struct CChild {
        CWinControl* control;
        CWinControl* parent;
        const char* toolTip;
    };
    // Controls are created in array order. m_prizeGroup comes before every control that names it
    // as parent, so the parent window exists when each child is created.
    const CChild children[] = {
        {&m_datePicker, this, ""},
        {&m_dateCaption, this, ""},
        {&m_roundNumberCaption, this, ""},
        {&m_roundNumberBox, this, "无需输入系统自动根据日期递增局数号"},
        {&m_roundNameCaption, this, ""},
        {&m_roundNameBox, this, "给当前局取个名字"},
        {&m_prizeCaption, this, ""},
        {&m_prizeGroup, this, ""},
        {&m_itemList, &m_prizeGroup, ""},
        {&m_deleteButton, &m_prizeGroup, ""},
        {&m_editButton, &m_prizeGroup, ""},
        {&m_clearAllButton, &m_prizeGroup, ""},
        {&m_itemNameCaption, &m_prizeGroup, ""},
        {&m_itemNameBox, &m_prizeGroup, "给当前物料取个名称"},
        {&m_pictureCaption, &m_prizeGroup, ""},
        {&m_picturePreview, &m_prizeGroup, ""},
        {&m_pickPictureButton, &m_prizeGroup,
         "支持图片文件(png,jpg,bmp,gif）尺寸建议大于或等于390*390像素,正方形最佳"},
        {&m_valueCaption, &m_prizeGroup, ""},
        {&m_valueBox, &m_prizeGroup, "可输入整数或者小数文本"},
        {&m_addButton, &m_prizeGroup, ""},
        {&m_prizeCancelButton, &m_prizeGroup, ""},
        {&m_notesCaption, this, ""},
        {&m_notesBox, this, "请输入本局的详细说明和运营细节"},
        {&m_saveButton, this, ""},
        {&m_roundCancelButton, this, ""},
    };
    for (const CChild& child : children) {
        child.control->SetFont(font);
        child.control->Create(*child.parent, 0, 0, 1, 1);
        child.control->SetToolTip(child.toolTip);
    }
    // The real tags are bound only after every child has a window.
    BindControlEvents(true);

    InitAutoLayout(20);
    // Proposes a number for the picker's current day. The item buttons then start from an empty
    // list, so delete and clear are off.
    ShowProposedRoundNumber();
    UpdateItemButtonsByRows();
    return 0;
}

std::int32_t CNineGridRoundEditor::ProposeRoundNumber() const {
    const double day = m_datePicker.GetValue();
    // live.db may hold any number: the proposal stays a round number, counted from 1, that fits
    // its 32 bits (the highest one is proposed again; round numbers need not be unique).
    const std::int32_t highest =
        std::clamp(SelectMaxRoundIndex(GetDayStartStamp(day), GetDayEndStamp(day)), 0,
                   std::numeric_limits<std::int32_t>::max() - 1);
    return highest + 1;
}

void CNineGridRoundEditor::ShowProposedRoundNumber() {
    const std::int32_t number = ProposeRoundNumber();
    // A lookup the database refused knows no highest number: proposing 1 would repeat a round
    // of the day. The box keeps what it shows, and the status bar says why.
    if (const std::string refusal = DescribeRefusedRead(g_liveDatabase.GetLastFailure());
        !refusal.empty()) {
        RaiseStatusText(refusal);
        return;
    }
    // The number is shown only when the lookup was not refused.
    m_roundNumberBox.SetText(std::to_string(number));
}

int CNineGridRoundEditor::OnDateChanged(CObjectBase&, int tag) {
    if (tag == TAG_CONTROL)
        ShowProposedRoundNumber();
    return 0;
}

int CNineGridRoundEditor::UpdateItemButtons(CObjectBase&, int tag) {
    if (tag == TAG_CONTROL)
        RefreshItemButtons();
    return 0;
}

// Delete needs rows and a selected row, edit needs only a selection, and clear needs rows.
void CNineGridRoundEditor::RefreshItemButtons() {
    const bool hasRows = m_itemList.GetRowCount() > 0;
    const bool selected = m_itemList.GetSelectedRow() >= 0;
    m_deleteButton.SetEnabled(hasRows && selected);
    m_editButton.SetEnabled(selected);
    m_clearAllButton.SetEnabled(hasRows);
}

// Unlike RefreshItemButtons, this enables delete whenever the list has rows, selected or not.
void CNineGridRoundEditor::UpdateItemButtonsByRows() {
    const bool hasRows = m_itemList.GetRowCount() > 0;
    m_deleteButton.SetEnabled(hasRows);
    m_editButton.SetEnabled(m_itemList.GetSelectedRow() >= 0);
    m_clearAllButton.SetEnabled(hasRows);
}

int CNineGridRoundEditor::OnItemDoubleClick(CObjectBase&, int tag) {
    if (tag == TAG_CONTROL)
        LoadPrize(m_itemList.GetSelectedRow());
    return 0;
}

int CNineGridRoundEditor::OnButton(CObjectBase&, int tag) {
    switch (tag) {
    case TAG_PRIZE_DELETE:
        DeletePrize();
        break;
    case TAG_PRIZE_EDIT:
        // Edit does nothing without a selected row. After loading, the buttons follow the
        // selection again.
        if (m_itemList.GetSelectedRow() >= 0) {
            LoadPrize(m_itemList.GetSelectedRow());
            RefreshItemButtons();
        }
        break;
    case TAG_PRIZE_CLEAR_ALL:
        ClearPrizes();
        break;
    case TAG_PICK_PICTURE:
        PickPicture();
        break;
    case TAG_PRIZE_ADD:
        AddPrize();
        break;
    case TAG_PRIZE_CANCEL:
        CancelPrize();
        break;
    case TAG_SAVE:
        SaveRound();
        break;
    case TAG_ROUND_CANCEL:
        // The whole round is cleared only after the streamer agrees.
        if (AskYesNo(this, "是否取消当前的编辑?"))
            ResetRound();
        break;
    default:
        break;
    }
    return 0;
}

void CNineGridRoundEditor::PickPicture() {
    CPickFileDialog dialog;
    const std::string path = PickImageFile(dialog, m_pickPictureButton, "", FILTER_ALL_PICTURES);
    if (path.empty())
        return;
    CheckPickedPictureShown(m_pickPictureButton, path);
    // The picked path becomes the prize's picture and is shown in the preview.
    m_prize.imagePath = path;
    m_picturePreview.ShowFile(path);
}

void CNineGridRoundEditor::AddPrize() {
    // A text held whole goes into the prize as stored; what the streamer typed is trimmed.
    const std::string name = m_itemNameField.GetTextToSave();
    if (IsBlankText(name)) {
        m_itemNameBox.ShowBalloonTip("提示:", "请输入物料名称!");
        m_itemNameBox.SetFocus();
        return;
    }
    m_prize.name = name;
    if (m_prize.imagePath.empty() || !FileExists(m_prize.imagePath)) {
        RaiseStatusText("请选择物料图片文件，图片像素要求390*390以上正方形为佳");
        return;
    }
    const std::string value =
        m_valueField.IsHeld() ? m_valueField.GetTextToSave() : m_valueBox.GetText();
    if (value.empty()) {
        m_valueBox.ShowBalloonTip("提示:", "请输入物料价值!");
        m_valueBox.SetFocus();
        return;
    }
    // The value is parsed and formatted again, so the column holds FormatPriceValue's form of the
    // number. For example, "12abc" is read as 12.
    m_prize.value = ReadLeadingDouble(value);
    const std::string valueText = FormatPriceValue(m_prize.value);

    // The row index is -1 after Reset, or the row LoadPrize opened; PutEditedRow gets it with the
    // three column texts.
    PutEditedRow(m_itemList, m_prize.rowIndex,
                 {{COLUMN_NAME, m_prize.name},
                  {COLUMN_PICTURE, m_prize.imagePath},
                  {COLUMN_VALUE, valueText}});

    // The fields and m_prize are emptied, so the next add starts a new prize.
    m_itemNameField.Clear();
    m_valueField.Clear();
    m_picturePreview.Clear();
    m_prize.Reset();
    RefreshItemButtons();
    UpdateItemButtonsByRows();
}

void CNineGridRoundEditor::LoadPrize(int row) {
    // The row is kept in m_prize so that AddPrize hands it to PutEditedRow.
    m_prize.rowIndex = row;
    m_itemNameField.Show(m_itemList.GetItemText(row, COLUMN_NAME));
    m_prize.imagePath = m_itemList.GetItemText(row, COLUMN_PICTURE);
    m_picturePreview.ShowFile(m_prize.imagePath);
    m_valueField.Show(m_itemList.GetItemText(row, COLUMN_VALUE));
    // The result is not used here: a cut text is only reported.
    ReportCutTexts({&m_itemNameField, &m_valueField});
}

void CNineGridRoundEditor::DeletePrize() {
    const int row = m_itemList.GetSelectedRow();
    if (row < 0)
        return;
    // Anything but a "yes" answer keeps the row.
    if (MessageBox("是否删除选中的图片吗?", "删除提示:", MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    DeleteNumberedRow(m_itemList, row, m_prize.rowIndex);
    RefreshItemButtons();
}

void CNineGridRoundEditor::ClearPrizes() {
    if (!AskYesNo(this, "是否清空已添加的游戏物料信息"))
        return;
    m_itemList.DeleteAllRows();
    // No row is left for an opened prize to go back into.
    m_prize.rowIndex = -1;
    RefreshItemButtons();
}

void CNineGridRoundEditor::CancelPrize() {
    m_itemNameField.Clear();
    m_valueField.Clear();
    m_picturePreview.Clear();
    m_prize.Reset();
}

void CNineGridRoundEditor::SaveRound() {
    m_round.juday = GetDateTimeStamp(m_datePicker.GetValue());
    // strtol reads the number box; a text that does not start with a number gives 0.
    m_round.juindex =
        static_cast<std::int32_t>(std::strtol(m_roundNumberBox.GetText().c_str(), nullptr, 10));
    // A text held whole is written back as stored; what the streamer typed is trimmed.
    const std::string name = m_roundNameField.GetTextToSave();
    if (IsBlankText(name)) {
        m_roundNameBox.ShowBalloonTip("提示:", "请输入当前局的名称");
        m_roundNameBox.SetFocus();
        return;
    }
    m_round.juname = name;
    m_round.notes = m_notesField.GetTextToSave();
    // The empty list and a short list are refused with separate balloon texts, both on the prize
    // name box.
    const int count = m_itemList.GetRowCount();
    if (count == 0) {
        m_itemNameBox.ShowBalloonTip("提示:", "请加入本局的物料信息!");
        m_itemNameBox.SetFocus();
        return;
    }
    if (count < LIMIT_MIN_PRIZES) {
        m_itemNameBox.ShowBalloonTip("提示:", "最低需要八个物料信息,还需要:" +
                                                  std::to_string(LIMIT_MIN_PRIZES - count) + "个");
        m_itemNameBox.SetFocus();
        return;
    }
    std::vector<CRoundItem> items;
    // Rows are read top to bottom; each value text goes through ReadPriceInt, not
    // ReadLeadingDouble.
    for (int row = 0; row < count; ++row)
        items.push_back({m_itemList.GetItemText(row, COLUMN_NAME),
                         m_itemList.GetItemText(row, COLUMN_PICTURE),
                         ReadPriceInt(m_itemList.GetItemText(row, COLUMN_VALUE))});
    const CJsonDocument document =
        BuildRoundDocument(m_round.juday, m_round.juindex, m_round.juname, m_round.notes, items);
    // The round's date, number, name, notes and items all reach the record through this document.
    m_round.ApplyDocument(&document, {});

    // _id 0 marks a round not yet stored, as ClearRecord leaves it.
    if (m_round._id == 0) {
        if (m_round.Insert()) {
            // ResetRound refreshes the list before the success text is raised, so the list query's
            // count text does not replace it.
            ResetRound();
            RaiseStatusText("恭喜您！添加游戏局成功！");
        } else {
            // On failure the page keeps everything for another try.
            RaiseStatusText(DescribeWriteFailure("对不起！添加游戏局失败!"));
        }
    } else {
        if (m_round.Update()) {
            ResetRound();
            RaiseStatusText("恭喜您！修改游戏局成功！");
        } else {
            RaiseStatusText(DescribeWriteFailure("对不起！修改游戏局失败！"));
        }
    }
    // Runs after success and failure alike, so the buttons match the rows left on the page.
    UpdateItemButtonsByRows();
}

void CNineGridRoundEditor::ClearRecord() {
    // Zeroing _id makes the next save an insert, not an update.
    m_round.juname.clear();
    m_round.notes.clear();
    m_round.juindex = 0;
    m_round._id = 0;
    m_round.juday = 0;
    m_round.jujson = CJsonDocument();
    m_round.itemTexts.clear();
}

void CNineGridRoundEditor::ResetRound() {
    ClearRecord();
    // The proposal is made for the day the picker still shows, since the picker is not reset.
    ShowProposedRoundNumber();
    m_itemNameField.Clear();
    m_roundNameField.Clear();
    m_valueField.Clear();
    m_notesField.Clear();
    m_itemList.DeleteAllRows();
    m_picturePreview.Clear();
    m_prize.Reset();
    RefreshItemButtons();
    RefreshList();
}

void CNineGridRoundEditor::LayOutBesideList(int left, int, int width, int) {
    // The sizes come from the shared layout globals. r is the left edge of the right side: the
    // list's right edge plus the top margin.
    const int cw = g_layoutCharWidth;
    const int lh = g_layoutLineHeight;
    const int gx = g_layoutGapX;
    const int gy = g_layoutGapY;
    const int t = g_layoutTop;
    const int r = left + width + t;
    const int px = left;

    m_dateCaption.Move(r, gy, GetCaptionWidth(m_dateCaption), lh);
    m_datePicker.Move(r + GetCaptionWidth(m_dateCaption) + px, gy, 20 * cw, lh);
    m_roundNumberCaption.Move(r, lh + 2 * gy, GetCaptionWidth(m_roundNumberCaption), lh);
    m_roundNumberBox.Move(r + GetCaptionWidth(m_roundNumberCaption) + px,
                          m_roundNumberCaption.GetTop(), 5 * cw, lh);
    m_roundNameCaption.Move(r, 2 * lh + 3 * gy, GetCaptionWidth(m_roundNameCaption), lh);
    m_roundNameBox.Move(r + GetCaptionWidth(m_roundNameCaption) + px, m_roundNameCaption.GetTop(),
                        30 * cw, lh);
    // Widths are kept at least 1 so a very narrow page never hands a control a negative size.
    const int groupWidth = std::max(1, GetClientWidth() - r - 3 * t);
    PlaceGroupCaption(m_prizeCaption, TEXT_PRIZE_GROUP, r, 3 * lh + 4 * gy, groupWidth);
    m_prizeGroup.Move(r, GetBottom(m_prizeCaption), groupWidth, 12 * lh);
    m_notesCaption.Move(r, GetBottom(m_prizeGroup) + gy, GetCaptionWidth(m_notesCaption), lh);
    m_notesBox.Move(GetRight(m_notesCaption) + 2 * gx, m_notesCaption.GetTop(),
                    std::max(1, m_prizeGroup.GetWidth() - 2 * gx - m_notesCaption.GetWidth()),
                    4 * lh);
    // The two 9-character buttons, 18 characters together, are centred under the notes row.
    m_saveButton.Move(r + (m_notesBox.GetWidth() + m_notesCaption.GetWidth() - 18 * cw) / 2,
                      GetBottom(m_notesBox) + gy, 9 * cw, lh);
    m_roundCancelButton.Move(GetRight(m_saveButton) + 2 * gx, m_saveButton.GetTop(), 9 * cw, lh);

    // The delete caption's width is used for all three list buttons, so they line up in one
    // column.
    const int b = GetCaptionWidth(m_deleteButton);
    m_itemList.Move(2 * gx, t, std::max(1, m_prizeGroup.GetWidth() - 6 * gx - b), 8 * lh);
    m_deleteButton.Move(GetRight(m_itemList) + 2 * gx, m_itemList.GetTop() + gy, b, lh);
    m_editButton.Move(m_deleteButton.GetLeft(), GetBottom(m_deleteButton) + 2 * gy, b, lh);
    m_clearAllButton.Move(m_editButton.GetLeft(), GetBottom(m_editButton) + 2 * gy, b, lh);
    const int y = GetBottom(m_itemList) + 2 * gy;
    m_itemNameCaption.Move(2 * gx, y, GetCaptionWidth(m_itemNameCaption), lh);
    m_itemNameBox.Move(m_itemNameCaption.GetWidth() + 4 * gx, y, 16 * cw, lh);
    m_pictureCaption.Move(GetRight(m_itemNameBox) + 2 * gx, y, GetCaptionWidth(m_pictureCaption),
                          lh);
    // Centred on its row where the row stands far enough below the list; never over the list.
    m_picturePreview.Move(GetRight(m_pictureCaption) + 2 * gx,
                          std::max(y - lh, GetBottom(m_itemList) + gx), 5 * lh, 3 * lh);
    m_pickPictureButton.Move(GetRight(m_picturePreview) + 2 * gx, y,
                             GetCaptionWidth(m_pickPictureButton), lh);
    // The prize row needs some 1480 pixels of page in one line; on a narrower page its second
    // half (value, 添加, 取消编辑) goes on a line of its own below the picture, and the group
    // grows to hold it, so that every control stays inside the group.
    const int valueWidth = GetCaptionWidth(m_valueCaption) + 2 * gx + 6 * cw + 2 * gx +
                           GetCaptionWidth(m_addButton) + 2 * gx +
                           GetCaptionWidth(m_prizeCancelButton);
    // Example: a group 1400 wide whose pick button ends at 1100 fits the value row only if
    // valueWidth is at most 1400 - 1100 - 4 * gx.
    const bool oneLine =
        GetRight(m_pickPictureButton) + 2 * gx + valueWidth + 2 * gx <= m_prizeGroup.GetWidth();
    const int valueLeft =
        oneLine ? GetRight(m_pickPictureButton) + 2 * gx : m_itemNameCaption.GetLeft();
    const int valueTop = oneLine ? y : GetBottom(m_picturePreview) + gy;
    m_valueCaption.Move(valueLeft, valueTop, GetCaptionWidth(m_valueCaption), lh);
    m_valueBox.Move(GetRight(m_valueCaption) + 2 * gx, valueTop, 6 * cw, lh);
    m_addButton.Move(GetRight(m_valueBox) + 2 * gx, valueTop, GetCaptionWidth(m_addButton), lh);
    m_prizeCancelButton.Move(GetRight(m_addButton) + 2 * gx, valueTop,
                             GetCaptionWidth(m_prizeCancelButton), lh);
    // The group only grows: 12 * lh stays its height unless the prize rows reach further down, and
    // then the notes row and the save buttons move down with it.
    const int groupBottom =
        oneLine ? GetBottom(m_picturePreview) + gy : GetBottom(m_prizeCancelButton) + 2 * gy;
    if (groupBottom > 12 * lh) {
        m_prizeGroup.SetHeight(groupBottom);
        m_notesCaption.SetPosition(r, GetBottom(m_prizeGroup) + gy);
        m_notesBox.SetPosition(m_notesBox.GetLeft(), m_notesCaption.GetTop());
        m_saveButton.SetPosition(m_saveButton.GetLeft(), GetBottom(m_notesBox) + gy);
        m_roundCancelButton.SetPosition(m_roundCancelButton.GetLeft(), m_saveButton.GetTop());
    }
    // A list 900 wide gives the picture column 900 - 370 = 530.
    m_itemList.SetColumnWidth(COLUMN_PICTURE, m_itemList.GetWidth() - LAYOUT_OTHER_COLUMNS);
}

int CNineGridRoundEditor::OnResize(CObjectBase&, int) {
    // Before OnCreate none of the children has a window.
    if (!m_listPanel.HasWindow())
        return 0;
    const int lh = g_layoutLineHeight;
    const int clientHeight = GetClientHeight();
    // The panel lays itself out and reports its rectangle, which places the right side.
    m_listPanel.Move(0, 0, m_listPanel.GetWidth(), clientHeight);
    // The notes box stretches to the client height less three lines, and the save buttons follow
    // its bottom.
    m_notesBox.SetHeight(std::max(1, clientHeight - 3 * lh - m_notesBox.GetTop()));
    m_saveButton.SetPosition(m_saveButton.GetLeft(), GetBottom(m_notesBox) + lh);
    m_roundCancelButton.SetPosition(m_roundCancelButton.GetLeft(), m_saveButton.GetTop());
    LayOutAgainBesideList();
    return 0;
}

void CNineGridRoundEditor::OpenRow(std::int32_t id) {
    if (!LoadOpenedRecord(m_round, id))
        return;
    // A stamp that is no valid date leaves the picker on its current day.
    const double day = StampToOleDate(m_round.juday);
    if (!std::isnan(day))
        m_datePicker.SetValue(day);
    m_roundNumberBox.SetText(std::to_string(m_round.juindex));
    m_roundNameField.Show(m_round.juname);
    m_notesField.Show(m_round.notes);
    m_itemList.DeleteAllRows();
    for (const std::string& itemText : m_round.itemTexts) {
        // The row count before the append numbers each row from 1. A row that could not be
        // appended is skipped, and the next number is taken from the new count.
        const int count = m_itemList.GetRowCount();
        const int row = m_itemList.AppendRow();
        if (row < 0)
            continue;
        m_itemList.SetItemText(row, COLUMN_NUMBER, std::to_string(count + 1));
        // An item text that cannot be read leaves only its number in the row.
        if (const auto item = ReadRoundItem(itemText)) {
            m_itemList.SetItemText(row, COLUMN_NAME, item->name);
            m_itemList.SetItemText(row, COLUMN_PICTURE, item->img);
            m_itemList.SetItemText(row, COLUMN_VALUE, item->price);
        }
    }
    // A prize being edited belonged to the round shown before.
    m_prize.rowIndex = -1;
    // Asks the streamer to edit the round again when ReportCutTexts returns false for the name and
    // notes.
    if (!ReportCutTexts({&m_roundNameField, &m_notesField}))
        RaiseStatusText("需要对“" + m_round.juname + "”的局进行重新编辑");
}

void CNineGridRoundEditor::ForgetDeletedRows(const CIntArray&) {
    // The record is cleared whichever ids were deleted, so the next save inserts a new round.
    ClearRecord();
}
