/*
 * Runs the nine-grid lottery panel and its strip of prize thumbnails. FillRoundCombo lists a day's
 * rounds and keeps their _ids in m_roundIds. Picking a round loads it into m_round and shows its
 * name and pictures. The buttons raise the mount, draw and clear events that the live controller
 * handles. The buttons follow the order pick, mount, draw, then next or clear, and each panel
 * change to them bumps m_buttonGeneration, so a draw that returns late leaves the later state
 * alone. Child events are bound with tag 0 when the panel is built and with their real tags once
 * the window exists.
 */
#include "panels/nine_grid_panel.h"

#include "displays/live_room_stage.h"
#include "panels/combo_rows.h"
#include "platform/controls/common_dialogs.h"
#include "platform/core/clock.h"
#include "platform/drawing/resources.h"
#include "util/date_stamps.h"
#include "util/font_text.h"
#include "util/json_document.h"
#include "util/text_helpers.h"
#include "widgets/auto_layout.h"

#include <algorithm>
#include <initializer_list>

namespace {

// The round list's first item; its item data and its id are both 0.
constexpr const char* TEXT_ROUND_PROMPT = "指定预设局";
// It is followed by the number of missing items and "个", so a round of six items asks for 2 more.
constexpr const char* TEXT_TOO_FEW_ITEMS = "最低需要八个物料信息,还需要:";

} // namespace

// --- Prize strip -------------------------------------------------------------------------------

CNineGridPrizeStrip::CNineGridPrizeStrip() : m_target(this) {
    // The caption texts are kept here because the labels only exist after OnCreate, which sets
    // them.
    for (int i = 0; i < CELL_COUNT; ++i)
        m_captionTexts[static_cast<std::size_t>(i)] = std::to_string(i + 1) + "号";
    for (CPanel& cell : m_cells) {
        cell.SetBackgroundColor(COLOR_CELL);
        cell.SetBackgroundStretch(true);
    }
    for (CLabel& caption : m_captions)
        caption.SetAlignment(CLabel::ALIGN_CENTER);
    // The cells and captions are created only once the strip's own window exists.
    Bind(EVT_CREATED, m_target, &CNineGridPrizeStrip::OnCreate);
}

CNineGridPrizeStrip::~CNineGridPrizeStrip() {
    m_target.Detach();
}

// Cell i sits at x = 70·i and is 65 wide, so neighbours are 5 apart; its caption lies below it at
// y 65 and is 20 high. The last cell spans 560..625 and the captions end at 85, which are
// WIDTH_STRIP and HEIGHT_STRIP.
int CNineGridPrizeStrip::OnCreate(CObjectBase&, int) {
    const std::string fontText = GetDefaultFontText();
    for (int i = 0; i < CELL_COUNT; ++i) {
        const auto index = static_cast<std::size_t>(i);
        m_cells[index].Create(*this, STEP_CELL * i, 0, SIZE_CELL, SIZE_CELL);
        CLabel& caption = m_captions[index];
        caption.SetFont(fontText);
        caption.Create(*this, STEP_CELL * i, SIZE_CELL, SIZE_CELL, HEIGHT_CAPTION);
        caption.SetText(m_captionTexts[index]);
    }
    SetSize(WIDTH_STRIP, HEIGHT_STRIP);
    return 0;
}

void CNineGridPrizeStrip::Clear() {
    for (CPanel& cell : m_cells)
        cell.ClearBackground();
}

void CNineGridPrizeStrip::ShowItems(const CTextArray& items) {
    // An empty list changes no cell, so the strip keeps what it showed.
    if (items.empty())
        return;
    // Items past the ninth are ignored.
    const std::size_t count = std::min<std::size_t>(items.size(), CELL_COUNT);
    for (std::size_t i = 0; i < count; ++i) {
        CJsonDocument item;
        // An item that is not JSON leaves its cell as it was.
        if (!item.Parse(items[i]))
            continue;
        // A missing or undecodable file leaves the cell without a picture.
        m_cells[i].SetBackgroundFile(item.GetText("img"));
    }
    // With eight items, cells 0..7 get pictures and cell 8 gets the filler.
    for (std::size_t i = count; i < m_cells.size(); ++i)
        m_cells[i].SetBackgroundResource(RESOURCE_NINE_GRID_FILLER);
}

// --- Round list --------------------------------------------------------------------------------

CSqlFailure FillRoundCombo(double date, CComboBox& combo, std::vector<std::int32_t>* roundIds) {
    // The statement covers the whole day of date, from its start stamp to its end stamp.
    CSqlStatement statement = SelectRoundIndexesOfDay(GetDayStartStamp(date), GetDayEndStamp(date));
    // ids runs parallel to the combo items; its first 0 belongs to the prompt item.
    std::vector<std::int32_t> ids(1, 0);
    const CSqlFailure failure =
        FillComboRows(combo, {TEXT_ROUND_PROMPT, 0}, statement, [&ids](const CSqlStatement& row) {
            // Column 0 is the round number, which is shown and stored as item data; column 1 is
            // the round's _id. Rounds 3 and 5 with _ids 41 and 57 give the items prompt, "第3局" and
            // "第5局" with data 0, 3 and 5, and ids {0, 41, 57}.
            const std::int32_t number = row.ColumnInt(0);
            ids.push_back(row.ColumnInt(1));
            return CComboRow{"第" + std::to_string(number) + "局", number};
        });
    // roundIds changes only after a successful read, so it never receives the ids of a half-filled
    // list.
    if (failure == CSqlFailure::NONE && roundIds)
        *roundIds = std::move(ids);
    return failure;
}

// --- Panel -------------------------------------------------------------------------------------

CNineGridPanel::CNineGridPanel() : m_target(this) {
    m_nameCaption.SetText("名称:");
    m_nameCaption.SetAlignment(CLabel::ALIGN_RIGHT);
    m_nameBox.SetDisabled(true);
    m_mountButton.SetText("挂载开局");
    m_drawButton.SetText("开");
    m_nextButton.SetText("下一局");
    m_clearButton.SetText("清除");
    // This matches the draw-mode combo, whose first item is the random draw.
    m_round.drawMode = DRAW_MODE_RANDOM;

    Bind(EVT_CREATED, m_target, &CNineGridPanel::OnCreate);
    // With tag 0 every handler ignores the event: ReloadRounds wants TAG_DATE, and OnComboChanged
    // and OnButton act only on tags 1 to 4. So child events before creation do nothing, and
    // OnCreate binds again with the real tags.
    BindChildEvents(0, 0, 0, 0);
}

CNineGridPanel::~CNineGridPanel() {
    m_target.Detach();
}

void CNineGridPanel::BindChildEvents(int firstTag, int secondTag, int thirdTag, int fourthTag) {
    // The cast picks the handler overload of ReloadRounds. Both the date picker and a double click
    // on the refresh picture reload the round list, which is why TAG_DATE and TAG_REFRESH are both
    // 1.
    m_datePicker.Bind(
        EVT_DATE_CHANGED, m_target,
        static_cast<int (CNineGridPanel::*)(CObjectBase&, int)>(&CNineGridPanel::ReloadRounds),
        firstTag);
    m_refreshPicture.Bind(
        EVT_LBUTTON_DBLCLK, m_target,
        static_cast<int (CNineGridPanel::*)(CObjectBase&, int)>(&CNineGridPanel::ReloadRounds),
        firstTag);
    // The two combos share one handler and are told apart by tag: 1 for rounds and 2 for draw
    // mode.
    m_roundCombo.Bind(EVT_SELECTION_CHANGED, m_target, &CNineGridPanel::OnComboChanged, firstTag);
    m_drawModeCombo.Bind(EVT_SELECTION_CHANGED, m_target, &CNineGridPanel::OnComboChanged,
                         secondTag);
    // Tags 1 to 4, as OnCreate passes them, are TAG_MOUNT, TAG_DRAW, TAG_NEXT and TAG_CLEAR.
    m_mountButton.Bind(EVT_CLICKED, m_target, &CNineGridPanel::OnButton, firstTag);
    m_drawButton.Bind(EVT_CLICKED, m_target, &CNineGridPanel::OnButton, secondTag);
    m_nextButton.Bind(EVT_CLICKED, m_target, &CNineGridPanel::OnButton, thirdTag);
    m_clearButton.Bind(EVT_CLICKED, m_target, &CNineGridPanel::OnButton, fourthTag);
}

int CNineGridPanel::OnCreate(CObjectBase&, int) {
    // Decoded with the window, not when the owner is built (possibly before the application).
    m_refreshPicture.SetBackgroundResource(RESOURCE_REFRESH);
    m_refreshPicture.SetBackgroundStretch(true);
    const int cw = g_layoutCharWidth;
    const int lh = g_layoutLineHeight;

    // The day starts as today, so the first list shows today's rounds.
    m_datePicker.SetValue(DateTimeToOleDate(GetCurrentDateTime()));
    // The first row holds the date, round list, refresh picture, name caption and name box, each
    // placed beside the one before.
    CreateControlBeside(*this, m_datePicker, nullptr, nullptr, 9 * cw, lh, "", true);
    CreateControlBeside(*this, m_roundCombo, &m_datePicker, nullptr, 7 * cw, lh,
                        "当前局数,界定多样玩法的", true);
    CreateControlBeside(*this, m_refreshPicture, &m_roundCombo, nullptr, lh, lh, "双击刷新当前数据",
                        false);
    CreateControlBeside(*this, m_nameCaption, &m_refreshPicture, nullptr, 0, lh, "", true);
    CreateControlBeside(*this, m_nameBox, &m_nameCaption, nullptr, 30 * cw, lh, "", true);
    // The prize strip goes under the date picker, and the draw-mode combo with the four buttons
    // goes under the strip.
    CreateControlBeside(*this, m_prizeStrip, nullptr, &m_datePicker,
                        CNineGridPrizeStrip::WIDTH_STRIP, CNineGridPrizeStrip::HEIGHT_STRIP, "",
                        false);
    CreateControlBeside(*this, m_drawModeCombo, nullptr, &m_prizeStrip, 6 * cw, lh,
                        "指定当前局开几号", true);
    CreateControlBeside(*this, m_mountButton, &m_drawModeCombo, &m_prizeStrip, 0, lh,
                        "立即挂载直播间进行开局", true);
    CreateControlBeside(*this, m_drawButton, &m_mountButton, &m_prizeStrip, 0, lh,
                        "立即进行当局开奖", true);
    CreateControlBeside(*this, m_nextButton, &m_drawButton, &m_prizeStrip, 0, lh, "进入下一局",
                        true);
    CreateControlBeside(*this, m_clearButton, &m_nextButton, &m_prizeStrip, 0, lh, "清除当前展示",
                        true);
    BindChildEvents(1, 2, 3, 4);

    // The panel ends one gap past the name box on the right and one gap below the button row.
    SetSize(m_nameBox.GetLeft() + m_nameBox.GetWidth() + LAYOUT_GAP_X,
            m_nextButton.GetTop() + m_nextButton.GetHeight() + LAYOUT_GAP_Y);

    // The round list is read only after every control exists; FillDrawModeCombo then resets the
    // draw mode to random.
    ReloadRounds();
    FillDrawModeCombo();
    return 0;
}

int CNineGridPanel::ReloadRounds(CObjectBase&, int tag) {
    // Tag 0, from the constructor's bindings, does nothing.
    if (tag == TAG_DATE)
        ReloadRounds();
    return 0;
}

bool CNineGridPanel::ReloadRounds() {
    // m_roundIds is handed in, and FillRoundCombo replaces it only when the read succeeds.
    if (const CSqlFailure failure =
            FillRoundCombo(m_datePicker.GetValue(), m_roundCombo, &m_roundIds);
        failure != CSqlFailure::NONE) {
        // The rounds listed, the one chosen and its buttons stay as they were.
        const bool listed = m_roundCombo.GetCount() > 0;
        ReportRefusedRead(*this, m_roundCombo, 0, failure);
        if (listed)
            return false;
        // With nothing listed there is nothing to keep, so the ids fall back to the prompt's
        // single 0 and the reset below runs as after a good read, returning true.
        m_roundIds.assign(1, 0);
    }
    // A draw still running sees this change and leaves the buttons as they are reset here.
    ++m_buttonGeneration;
    // The prompt is chosen, and mount, next, clear and draw stay off until a round is picked and
    // mounted; m_round itself is kept.
    m_roundCombo.Select(0);
    for (CPushButton* button : {&m_mountButton, &m_nextButton, &m_clearButton})
        button->SetDisabled(true);
    EnableDrawButton(false);
    return true;
}

void CNineGridPanel::EnableDrawButton(bool enabled) {
    // DrawRound restores the draw button from this value when a later action has changed the
    // buttons.
    m_drawAllowed = enabled;
    m_drawButton.SetEnabled(enabled);
}

bool CNineGridPanel::LoadRound(int item) {
    // Item 0 is the prompt and has no round; an item beyond m_roundIds is refused too.
    if (item <= 0 || item >= static_cast<int>(m_roundIds.size()))
        return false;
    // Loaded into a fresh record: a row without a document must not keep the previous round's
    // name and prizes under the new round's id.
    CNineGridRoundRecord loaded;
    // The record is found by the day, the round number held as item data and the _id read with the
    // list.
    if (!loaded.LoadByDayAndIndex(m_datePicker.GetValue(), m_roundCombo.GetItemData(item),
                                  m_roundIds[static_cast<std::size_t>(item)]))
        return false;
    // The record carries the panel's current draw mode, not a stored one.
    loaded.drawMode = m_drawMode;
    // m_round changes only on success; on failure the caller decides, usually with ForgetRound.
    m_round = loaded;

    m_nameBox.SetText(CutTextForBox(m_round.GetName()));
    const CJsonDocument document = m_round.GetDocument();
    // A round without a document or without "imgs" still counts as loaded; only its name is shown.
    if (document.IsEmpty() || !document.HasKey("imgs"))
        return true;
    m_prizeStrip.ShowItems(document.GetArrayTexts("imgs"));
    return true;
}

void CNineGridPanel::ForgetRound() {
    // The draw mode picked in the combo survives, so it applies to the next round loaded.
    m_round = CNineGridRoundRecord();
    m_round.drawMode = m_drawMode;
    m_nameBox.SetText("");
    m_prizeStrip.Clear();
}

void CNineGridPanel::FillDrawModeCombo() {
    m_drawModeCombo.Clear();
    // Item 0 has data -1 (DRAW_MODE_RANDOM), and items 1..9 carry cell indices 0..8, so picking
    // "指定3号" gives draw mode 2.
    m_drawModeCombo.AddItem("真随机开", DRAW_MODE_RANDOM);
    for (int cell = 0; cell < CNineGridPrizeStrip::CELL_COUNT; ++cell)
        m_drawModeCombo.AddItem("指定" + std::to_string(cell + 1) + "号", cell);
    m_drawModeCombo.Select(0);
    // The combo shows "真随机开" again, so the draw must be random again too.
    m_drawMode = DRAW_MODE_RANDOM;
    m_round.drawMode = m_drawMode;
}

int CNineGridPanel::OnComboChanged(CObjectBase&, int tag) {
    if (tag == TAG_ROUND_COMBO) {
        OnRoundSelected();
    } else if (tag == TAG_DRAW_MODE_COMBO) {
        // With nothing selected (index -1) the mode stays as it was.
        const int index = m_drawModeCombo.GetSelectedIndex();
        if (index >= 0) {
            m_drawMode = m_drawModeCombo.GetItemData(index);
            // The mode is copied into m_round too, so the mounted round uses it.
            m_round.drawMode = m_drawMode;
        }
    }
    return 0;
}

void CNineGridPanel::OnRoundSelected() {
    // The counter is bumped first, so a running draw leaves the buttons as this pick sets them.
    ++m_buttonGeneration;
    const int index = m_roundCombo.GetSelectedIndex();
    // For the prompt or no selection, the strip and name are cleared and mount, next and draw are
    // turned off.
    if (index <= 0) {
        m_prizeStrip.Clear();
        m_nameBox.SetText("");
        m_nextButton.SetDisabled(true);
        EnableDrawButton(false);
        m_mountButton.SetDisabled(true);
        return;
    }
    const int count = m_roundCombo.GetCount();
    const bool loaded = LoadRound(index);
    // A round that could not be loaded is forgotten, and mount stays off for it.
    if (!loaded)
        ForgetRound();
    m_mountButton.SetEnabled(loaded);
    // Next is off on the last round, or when the day has a single round (count 2 is the prompt
    // plus one round). With the prompt plus three rounds (count 4), item 3 disables it.
    m_nextButton.SetDisabled(index == count - 1 || count <= 2);
    // Draw opens only after mounting.
    EnableDrawButton(false);
}

int CNineGridPanel::OnButton(CObjectBase&, int tag) {
    switch (tag) {
    case TAG_MOUNT:
        MountRound();
        break;
    case TAG_DRAW:
        DrawRound();
        break;
    case TAG_NEXT:
        StepToNextRound();
        break;
    case TAG_CLEAR:
        ClearRound();
        break;
    default:
        break;
    }
    return 0;
}

void CNineGridPanel::MountRound() {
    // Nothing loaded (the round listed was gone): nothing to put on air.
    if (m_round._id <= 0)
        return;
    // The grid needs MIN_ROUND_ITEMS items; with six the message asks for 2 more.
    const int itemCount = static_cast<int>(m_round.itemTexts.size());
    if (itemCount < MIN_ROUND_ITEMS) {
        // The live room would show no grid, and a draw over nothing would look like a win.
        ShowMessageBox(this,
                       TEXT_TOO_FEW_ITEMS + std::to_string(MIN_ROUND_ITEMS - itemCount) + "个",
                       "信息:", MB_OK);
        return;
    }
    // The counter is bumped before raising, so a draw still unwinding does not overwrite the state
    // set below.
    ++m_buttonGeneration;
    // The room's content is cleared before the mount event, so the grid replaces whatever was on
    // air.
    if (CLiveRoomStage* room = m_room)
        room->ClearSprites(CLEAR_SCOPE_CONTENT);
    // The handler receives a copy of the texts rather than m_round's own vector.
    const CTextArray items = m_round.itemTexts;
    // juindex is sent as the round number.
    Raise(EVT_NINEGRID_MOUNT, m_round.GetName(), m_round.juindex, items);
    m_mountButton.SetDisabled(true);
    EnableDrawButton(true);
    m_clearButton.SetEnabled(true);
    // Next needs another round to go to and a real round chosen.
    m_nextButton.SetEnabled(m_roundCombo.GetCount() > 2 && m_roundCombo.GetSelectedIndex() != 0);
}

void CNineGridPanel::DrawRound() {
    // This is the generation after this draw's own bump; any later bump before Raise returns means
    // another action changed the buttons.
    const std::uint64_t generation = ++m_buttonGeneration;
    // The draw button itself is handed to the handler, which may change its state during the draw.
    Raise(EVT_NINEGRID_DRAW, m_round._id, m_drawButton, m_drawMode);
    // The draw pumps messages; when the streamer mounted, cleared or stepped meanwhile, the
    // buttons keep the state of that later action, though the draw enabled its button at the end.
    if (generation != m_buttonGeneration) {
        m_drawButton.SetEnabled(m_drawAllowed);
        return;
    }
    // One draw per mount: draw goes off and next opens. This holds even for a day of one round,
    // where stepping wraps back to that same round.
    EnableDrawButton(false);
    m_nextButton.SetEnabled(true);
}

void CNineGridPanel::StepToNextRound() {
    const int count = m_roundCombo.GetCount();
    // The next item is taken from the selection before the list is read again, and past the last
    // item it wraps to 1; for example, count 4 with item 3 selected gives 1.
    int next = m_roundCombo.GetSelectedIndex() + 1;
    if (next == count)
        next = 1;
    // When only the prompt is listed there is nothing to step to.
    if (count <= 1)
        return;
    // A refused read keeps the panel as it is.
    if (!ReloadRounds())
        return;
    // ReloadRounds selected the prompt and disabled the buttons; the old round's name and pictures
    // go as well.
    m_nameBox.SetText("");
    m_prizeStrip.Clear();
    // The list read again may be shorter than before: past its end it starts again at its
    // first round.
    const int reloadedCount = m_roundCombo.GetCount();
    // If the day now has no rounds, the prompt stays selected.
    if (reloadedCount <= 1)
        return;
    if (next >= reloadedCount)
        next = 1;
    m_roundCombo.Select(next);
    // Only mount opens here; draw waits for the round to be mounted.
    if (LoadRound(next))
        m_mountButton.SetEnabled(true);
    else
        ForgetRound();
}

void CNineGridPanel::ClearRound() {
    ++m_buttonGeneration;
    // The clear event takes the grid off air. Mount opens again so the same round can be put back,
    // while draw and next wait for that.
    Raise(EVT_NINEGRID_CLEAR);
    m_mountButton.SetEnabled(true);
    EnableDrawButton(false);
    m_nextButton.SetDisabled(true);
}
