#pragma once

#include "data/nine_grid_round_record.h"
#include "platform/controls/button_base.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/date_picker.h"
#include "platform/controls/edit_box.h"
#include "platform/controls/label.h"
#include "platform/controls/panel_base.h"
#include "platform/core/event_target.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CLiveRoomStage;

// The prize texts of a round: each a JSON object with the picture path under "img".
using CTextArray = std::vector<std::string>;

// Raised by the nine-grid panel; the live controller turns them into changes of the live room.
// Mount: round name, round number, the round's item texts.
inline constexpr CEventKey<const std::string&, int, const CTextArray&> EVT_NINEGRID_MOUNT{
    EVT_PROGRAM_BASE + 420};
// Draw: the round's _id, the panel's draw button, the draw mode (-1 random, 0..8 the winning
// cell). The handler returns only when the draw animation is over.
inline constexpr CEventKey<int, CPushButton&, int> EVT_NINEGRID_DRAW{EVT_PROGRAM_BASE + 421};
// Clear: the grid and its fireworks leave the live room.
inline constexpr CEventKey<> EVT_NINEGRID_CLEAR{EVT_PROGRAM_BASE + 422};

// Nine thumbnails of a round's prizes with their numbers "1号" .. "9号" underneath.
class CNineGridPrizeStrip : public CPanelBase {
public:
    static constexpr int CELL_COUNT = 9;
    static constexpr int SIZE_CELL = 65;
    static constexpr int STEP_CELL = 70;
    static constexpr int HEIGHT_CAPTION = 20;
    static constexpr int WIDTH_STRIP = 625;
    static constexpr int HEIGHT_STRIP = 85;
    static constexpr std::uint32_t COLOR_CELL = 0x808080;

    CNineGridPrizeStrip();
    ~CNineGridPrizeStrip() override;
    CNineGridPrizeStrip(const CNineGridPrizeStrip&) = delete;
    CNineGridPrizeStrip& operator=(const CNineGridPrizeStrip&) = delete;

    int OnCreate(CObjectBase& sender, int tag);
    // Every cell back to its grey background.
    void Clear();
    // Shows the pictures of the first nine items; cells without an item get the no-prize filler.
    void ShowItems(const CTextArray& items);

    int GetDesignWidth() const override { return WIDTH_STRIP; }
    int GetDesignHeight() const override { return HEIGHT_STRIP; }

private:
    std::array<CPanel, CELL_COUNT> m_cells;
    std::array<CLabel, CELL_COUNT> m_captions;
    std::array<std::string, CELL_COUNT> m_captionTexts;
    CEventTarget m_target;

    friend class CNineGridPrizeStripProbe;
};

// Fills the combo with the enabled rounds of the day of an OLE date: "指定预设局" (data 0), then
// "第n局" with data n in ascending order. Selects nothing. When roundIds is given it receives
// the _id of each item's round (0 for the first item), so that a pick loads that very round. A
// read the database refused leaves both as they were and gives why.
CSqlFailure FillRoundCombo(double date, CComboBox& combo,
                           std::vector<std::int32_t>* roundIds = nullptr);

// The panel of the nine-grid lottery game: picks a day and one of its preset rounds, shows the
// round's prizes, mounts the round into the live room, draws a winner and steps to the next
// round. The live controller binds its three events and does the drawing in the room.
class CNineGridPanel : public CPanelBase {
public:
    // The live room the panel draws in and clears; set by the form that hosts it.
    void SetLiveRoom(CLiveRoomStage* room) { m_room = room; }

    static constexpr int TAG_DATE = 1;
    static constexpr int TAG_REFRESH = 1;
    static constexpr int TAG_ROUND_COMBO = 1;
    static constexpr int TAG_DRAW_MODE_COMBO = 2;
    static constexpr int TAG_MOUNT = 1;
    static constexpr int TAG_DRAW = 2;
    static constexpr int TAG_NEXT = 3;
    static constexpr int TAG_CLEAR = 4;
    static constexpr int DRAW_MODE_RANDOM = -1;
    // The live room shows a grid only for a round with at least this many prizes.
    static constexpr int MIN_ROUND_ITEMS = 8;

    CNineGridPanel();
    ~CNineGridPanel() override;
    CNineGridPanel(const CNineGridPanel&) = delete;
    CNineGridPanel& operator=(const CNineGridPanel&) = delete;

    int OnCreate(CObjectBase& sender, int tag);
    int ReloadRounds(CObjectBase& sender, int tag);
    // Lists the rounds of the picked day again; false when the database refused the read and the
    // list stayed as it was.
    bool ReloadRounds();
    // Loads the round with that number of the picked day; false when the day has no such round.
    // Loads the round of that item of the round list.
    bool LoadRound(int item);
    void FillDrawModeCombo();
    int OnComboChanged(CObjectBase& sender, int tag);
    int OnButton(CObjectBase& sender, int tag);

    int GetDrawMode() const { return m_drawMode; }

    // Tests reach the controls through their own probe; the program lays them out itself.
    friend class CNineGridPanelProbe;

private:
    void BindChildEvents(int firstTag, int secondTag, int thirdTag, int fourthTag);
    void OnRoundSelected();
    void MountRound();
    void DrawRound();
    void StepToNextRound();
    void ClearRound();
    // Forgets a round that could not be loaded, so that it is neither shown nor mounted.
    void ForgetRound();
    // Every change of the draw button's state made by the panel goes through here.
    void EnableDrawButton(bool enabled);

    CLiveRoomStage* m_room = nullptr;
    CDatePicker m_datePicker;
    CComboBox m_roundCombo;
    CPanel m_refreshPicture;
    CLabel m_nameCaption;
    CEditBox m_nameBox;
    CNineGridPrizeStrip m_prizeStrip;
    CComboBox m_drawModeCombo;
    CPushButton m_mountButton;
    CPushButton m_drawButton;
    CPushButton m_nextButton;
    CPushButton m_clearButton;
    CNineGridRoundRecord m_round;
    // The _id of each round list item's round, as the list was read.
    std::vector<std::int32_t> m_roundIds;
    std::int32_t m_drawMode = DRAW_MODE_RANDOM;
    // Counts the panel's own changes of its buttons, so a draw that returns after the streamer
    // mounted, cleared or stepped meanwhile leaves the buttons as that later action set them.
    std::uint64_t m_buttonGeneration = 0;
    // The draw button's state as the panel last set it.
    bool m_drawAllowed = false;
    CEventTarget m_target;
};
