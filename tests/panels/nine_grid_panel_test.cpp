/*
 * Tests for the nine-grid round panel, driven through its controls much as a streamer would use
 * them. Rounds are stored in the live_ju table for a picked day. The panel lists them in a round
 * combo, shows a picked round's name and prizes, and raises mount, draw and clear events that the
 * fixture records in m_events. The probes reach the panel's private controls, and ButtonStates
 * condenses the four action buttons into a string of "1" and "0" so each step's expected state can
 * be written inline. Several tests edit the table behind the panel's back to check that it reads
 * the stored rows again rather than trusting its list.
 */
#include "nine_grid_panel_fixture.h"

#include "platform/controls/common_dialogs.h"
#include "platform/controls/date_picker.h"
#include "platform/testing/platform_test.h"
#include "support/nine_grid_panel_probe.h"
#include "support/nine_grid_prize_strip_probe.h"
#include "util/text_helpers.h"

namespace {

// One scripted user action for the button-state table: which control to touch, an argument for
// select (combo index) or date (day of the month), and the four-character button state expected
// afterwards.
struct CStep {
    std::string action; // select, mount, draw, next, clear, refresh, date
    int arg;
    std::string buttons; // 挂载开局, 开, 下一局, 清除 enabled
};

} // namespace

// Rounds are added out of order, with one disabled and three placed on and just past the day's
// edges, so the expected list shows at once the sorting by number, the justate filter and the day
// bounds.
TEST_F(CNineGridPanelTest, ListsOnlyTheEnabledRoundsOfThePickedDay) {
    AddRound(3);
    AddRound(1);
    AddRound(2);
    AddRound(4);
    // justate=1 marks round 4 as disabled, so it is missing from the list below while rounds 3 and
    // 5 stay.
    RunSql("UPDATE live_ju SET justate=1 WHERE juindex=4;");
    // Stamps are in yyyymmddhhmmss form, so DAY * 1000000 is 00:00:00 of the picked day and adding
    // 235959 gives 23:59:59.
    AddRound(5, 9, DAY * 1000000);          // first second of the day
    AddRound(6, 9, DAY * 1000000 + 235959); // last second of the day
    AddRound(7, 9, (DAY + 1) * 1000000);    // the next day
    CreatePanel();

    CComboBox& combo = CNineGridPanelProbe(*m_panel).GetRoundCombo();
    EXPECT_EQ(ComboTexts(combo), (std::vector<std::string>{"指定预设局", "第1局", "第2局", "第3局",
                                                           "第5局", "第6局"}));
    // Item data carries the round number, and 0 belongs to the placeholder entry, which stays
    // selected, so every button starts disabled.
    EXPECT_EQ(ComboData(combo), (std::vector<int>{0, 1, 2, 3, 5, 6}));
    EXPECT_EQ(combo.GetSelectedIndex(), 0);
    EXPECT_EQ(ButtonStates(), "0000");

    // A separate combo filled for the next day proves FillRoundCombo selects by the given date:
    // only round 7, stored on DAY + 1, is listed there.
    CComboBox other;
    ASSERT_TRUE(other.Create(m_host, 0, 0, 100, 20));
    FillRoundCombo(ptest::MakeOleDate(2026, 12, 10, 8), other);
    EXPECT_EQ(ComboTexts(other), (std::vector<std::string>{"指定预设局", "第7局"}));
}

// The random mode has item data -1 and each fixed mode has the cell index, so the entry for cell N
// carries N - 1. A new panel starts at index 0, which is random.
TEST_F(CNineGridPanelTest, OffersRandomAndEachCellAsDrawModes) {
    CreatePanel();
    CComboBox& modes = CNineGridPanelProbe(*m_panel).GetDrawModeCombo();
    EXPECT_EQ(ComboTexts(modes),
              (std::vector<std::string>{"真随机开", "指定1号", "指定2号", "指定3号", "指定4号",
                                        "指定5号", "指定6号", "指定7号", "指定8号", "指定9号"}));
    EXPECT_EQ(ComboData(modes), (std::vector<int>{-1, 0, 1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(modes.GetSelectedIndex(), 0);
    EXPECT_EQ(m_panel->GetDrawMode(), -1);
}

TEST_F(CNineGridPanelTest, ButtonsFollowTheStreamersSteps) {
    struct CCase {
        int rounds;
        std::vector<CStep> steps;
    };
    // The case with no rounds checks that next and refresh cannot enable anything. The three-round
    // case walks through mount, draw, reselect, clear, refresh and a date change. The one-round
    // case shows that next is off while only a single round is listed.
    const std::vector<CCase> cases = {
        {0, {{"next", 0, "0000"}, {"refresh", 0, "0000"}}},
        {3,
         {{"select", 1, "1010"},
          {"mount", 0, "0111"},
          {"draw", 0, "0011"},
          {"select", 3, "1001"},
          {"mount", 0, "0111"},
          {"select", 0, "0001"},
          {"clear", 0, "1001"},
          {"mount", 0, "0101"},
          {"refresh", 0, "0000"},
          {"select", 2, "1010"},
          {"date", 10, "0000"}}},
        {1,
         {{"select", 1, "1000"},
          {"mount", 0, "0101"},
          {"draw", 0, "0011"},
          {"next", 0, "1000"},
          {"mount", 0, "0101"}}},
    };
    for (const CCase& c : cases) {
        // TearDown then SetUp gives each case a fresh database and room, so rounds and button
        // states left by an earlier case cannot leak into the next one.
        TearDown();
        SetUp();
        for (int n = 1; n <= c.rounds; ++n)
            AddRound(n);
        CreatePanel();
        ASSERT_EQ(ButtonStates(), "0000");
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const CStep& step = c.steps[i];
            if (step.action == "select")
                ptest::UserSelect(CNineGridPanelProbe(*m_panel).GetRoundCombo(), step.arg);
            else if (step.action == "mount")
                ptest::UserClick(CNineGridPanelProbe(*m_panel).GetMountButton());
            else if (step.action == "draw")
                ptest::UserClick(CNineGridPanelProbe(*m_panel).GetDrawButton());
            else if (step.action == "next")
                ptest::UserClick(CNineGridPanelProbe(*m_panel).GetNextButton());
            else if (step.action == "clear")
                ptest::UserClick(CNineGridPanelProbe(*m_panel).GetClearButton());
            else if (step.action == "refresh")
                ptest::UserDoubleClick(CNineGridPanelProbe(*m_panel).GetRefreshPicture());
            else if (step.action == "date")
                ptest::UserSetDate(CNineGridPanelProbe(*m_panel).GetDatePicker(), 2026, 12,
                                   step.arg);
            // The failure message names the round count, the step index and the action, because
            // otherwise a failed entry in the table could not be told apart from the others.
            EXPECT_EQ(ButtonStates(), step.buttons)
                << c.rounds << " rounds, step " << i << " " << step.action << " " << step.arg;
        }
    }
}

// A stored round name of one endless word is shown up to the box's bound, cut between characters.
TEST_F(CNineGridPanelTest, LongRoundNameIsCutBetweenCharacters) {
    // The stamp is 12:00:00 of the fixture's DAY, so the round is listed for the panel's default
    // date.
    const std::int64_t stamp = DAY * 1000000 + 120000;
    // The name fills the box bound less one unit and then puts a multi-byte emoji across the
    // bound. The expected text ends just before the emoji, which shows the cut drops it whole
    // instead of splitting its bytes.
    const std::string kept(LIMIT_BOX_LINE_UNITS - 1, 'n');
    const std::string name = kept + "😀" + std::string(20000, 'n');
    ASSERT_TRUE(InsertRound(stamp, 1, name, RoundDocument(stamp, 1, name, 9, m_picture)));
    CreatePanel();
    ptest::UserSelect(CNineGridPanelProbe(*m_panel).GetRoundCombo(), 1);
    EXPECT_EQ(CNineGridPanelProbe(*m_panel).GetNameBox().GetText(), kept);
}

TEST_F(CNineGridPanelTest, MountClearsTheRoomContentAndRaisesTheRound) {
    AddRound(1);
    AddRound(2, 10);
    CreatePanel();
    // Three sprites on very different layers stand for room content. Only "big" is expected to
    // survive the mount.
    AddSprite("big", 100);
    AddSprite("edu_cec", 500000);
    AddSprite("nice_4", 200000);

    ptest::UserSelect(CNineGridPanelProbe(*m_panel).GetRoundCombo(), 2);
    // Picking the round already loads its name into the name box before anything is mounted.
    EXPECT_EQ(CNineGridPanelProbe(*m_panel).GetNameBox().GetText(), "局2");
    ptest::UserClick(CNineGridPanelProbe(*m_panel).GetMountButton());

    ASSERT_EQ(m_events.size(), 1u);
    const CNineGridPanelEvent& mount = m_events[0];
    EXPECT_EQ(mount.kind, "mount");
    EXPECT_EQ(mount.name, "局2");
    EXPECT_EQ(mount.number, 2);
    // The mount event carries the same item texts the panel loaded for the round, here all ten.
    EXPECT_EQ(mount.items, CNineGridPanelProbe(*m_panel).GetRound().itemTexts);
    EXPECT_EQ(mount.items.size(), 10u);
    // m_namesAtMount holds the sprite names captured when the mount event arrived, so the removal
    // of the other content has already happened by the time the controller is told.
    EXPECT_EQ(m_namesAtMount, (std::vector<std::string>{"big"}));

    // Clearing takes away only the grid, which the controller does; the panel leaves the room.
    AddSprite("edu_cec", 500000);
    // Clear is given a fresh content sprite to prove the panel itself removes nothing from the
    // room on clear; it only raises the event.
    ptest::UserClick(CNineGridPanelProbe(*m_panel).GetClearButton());
    ASSERT_EQ(m_events.size(), 2u);
    EXPECT_EQ(m_events[1].kind, "clear");
    EXPECT_EQ(SpriteNames(), (std::vector<std::string>{"big", "edu_cec"}));
}

TEST_F(CNineGridPanelTest, DrawCarriesTheRoundTheButtonAndTheChosenCell) {
    AddRound(1);
    CreatePanel();
    ptest::UserSelect(CNineGridPanelProbe(*m_panel).GetRoundCombo(), 1);
    // The stored row id is kept so the draw event can be checked against the exact round and not
    // only its number.
    const int id = CNineGridPanelProbe(*m_panel).GetRound()._id;
    ASSERT_GT(id, 0);

    ptest::UserClick(CNineGridPanelProbe(*m_panel).GetMountButton());
    ptest::UserClick(CNineGridPanelProbe(*m_panel).GetDrawButton());
    ptest::UserSelect(CNineGridPanelProbe(*m_panel).GetDrawModeCombo(), 3); // 指定3号
    ptest::UserClick(CNineGridPanelProbe(*m_panel).GetClearButton());
    ptest::UserClick(CNineGridPanelProbe(*m_panel).GetMountButton());
    ptest::UserClick(CNineGridPanelProbe(*m_panel).GetDrawButton());

    // The recorded events run mount, draw, clear, mount, draw, so indexes 1 and 4 are the two
    // draws.
    ASSERT_EQ(CountEvents("draw"), 2);
    EXPECT_EQ(m_events[1].id, id);
    EXPECT_TRUE(m_events[1].sameButton);
    // The first draw used the default random mode, -1. The second ran after picking combo entry 3,
    // which carries cell index 2.
    EXPECT_EQ(m_events[1].mode, -1);
    EXPECT_EQ(m_events[4].mode, 2);
}

TEST_F(CNineGridPanelTest, ReopenedPanelDrawsAtRandomAsItsComboShows) {
    AddRound(1);
    CreatePanel();
    // Combo entry 5 carries cell index 4, as GetDrawMode confirms.
    ptest::UserSelect(CNineGridPanelProbe(*m_panel).GetDrawModeCombo(), 5); // 指定5号
    ASSERT_EQ(m_panel->GetDrawMode(), 4);

    // The panel object survives Destroy and CreatePanel reuses it, so this shows a reopened window
    // resets the mode combo and the mode it reports together rather than keeping the old cell.
    m_panel->Destroy();
    CreatePanel();
    EXPECT_EQ(CNineGridPanelProbe(*m_panel).GetDrawModeCombo().GetSelectedIndex(), 0);
    ptest::UserSelect(CNineGridPanelProbe(*m_panel).GetRoundCombo(), 1);
    ptest::UserClick(CNineGridPanelProbe(*m_panel).GetMountButton());
    ptest::UserClick(CNineGridPanelProbe(*m_panel).GetDrawButton());
    ASSERT_EQ(CountEvents("draw"), 1);
    EXPECT_EQ(m_events.back().mode, -1);
    // One binding per event, however often the window was made.
    EXPECT_EQ(CountEvents("mount"), 1);
}

// The strip always has nine cells: shorter lists are padded with fillers and longer ones are cut
// off, so 8 and 12 items both show nine pictures.
TEST_F(CNineGridPanelTest, StripShowsPrizesAndFillsMissingOnes) {
    CreatePanel();
    // A path under the test root that is never written, used for a prize whose picture file does
    // not exist.
    const std::string missing = (m_root / "gone.png").string();
    struct CCase {
        std::vector<std::string> items;
        std::string shown;
    };
    const std::vector<CCase> cases = {
        {std::vector<std::string>(8, ItemText(1, m_picture)), "111111111"},
        {std::vector<std::string>(12, ItemText(1, m_picture)), "111111111"},
        {{ItemText(1, m_picture), ItemText(2, missing)}, "101111111"},
        {{}, "101111111"}, // nothing given: the strip keeps what it showed
    };
    CNineGridPrizeStrip& strip = CNineGridPanelProbe(*m_panel).GetPrizeStrip();
    for (const CCase& c : cases) {
        // Cases run in order against the same strip, so the empty case is checked against what the
        // case before it left.
        strip.ShowItems(c.items);
        EXPECT_EQ(StripPictures(), c.shown) << c.items.size() << " items";
    }
    // An item that does not parse keeps that cell's picture.
    strip.ShowItems({"{broken", ItemText(2, missing)});
    EXPECT_EQ(StripPictures(), "101111111");
    // Clear empties every cell, unlike an empty item list, which changes nothing.
    strip.Clear();
    EXPECT_EQ(StripPictures(), "000000000");

    for (int i = 0; i < CNineGridPrizeStrip::CELL_COUNT; ++i) {
        EXPECT_EQ(CNineGridPrizeStripProbe(strip).GetCaption(i).GetText(),
                  std::to_string(i + 1) + "号");
        // Cells sit 70 pixels apart from 0, so the ninth starts at 560, and the strip width of 625
        // leaves it 65 pixels.
        EXPECT_EQ(CNineGridPrizeStripProbe(strip).GetCell(i).GetLeft(), 70 * i);
        EXPECT_EQ(CNineGridPrizeStripProbe(strip).GetCaption(i).GetTop(), 65);
    }
    EXPECT_EQ(strip.GetWidth(), 625);
    EXPECT_EQ(strip.GetHeight(), 85);
}

TEST_F(CNineGridPanelTest, PanelLaysItselfOutInLayoutUnits) {
    CreatePanel();
    // Widths are checked in multiples of the layout character width and line height that
    // InitAutoLayout set, so they hold for any font size.
    const int cw = g_layoutCharWidth;
    const int lh = g_layoutLineHeight;
    ASSERT_GT(cw, 0);
    CNineGridPanel& p = *m_panel;
    EXPECT_EQ(CNineGridPanelProbe(p).GetDatePicker().GetLeft(), 5);
    EXPECT_EQ(CNineGridPanelProbe(p).GetDatePicker().GetTop(), 10);
    EXPECT_EQ(CNineGridPanelProbe(p).GetDatePicker().GetWidth(), 9 * cw);
    EXPECT_EQ(CNineGridPanelProbe(p).GetNameCaption().GetWidth(), 4 * cw);
    EXPECT_EQ(CNineGridPanelProbe(p).GetNameBox().GetWidth(), 30 * cw);
    EXPECT_EQ(CNineGridPanelProbe(p).GetPrizeStrip().GetLeft(), 5);
    // The strip sits one line height below the first row, with a 10-pixel gap above and below that
    // row.
    EXPECT_EQ(CNineGridPanelProbe(p).GetPrizeStrip().GetTop(), 10 + lh + 10);
    EXPECT_EQ(CNineGridPanelProbe(p).GetDrawModeCombo().GetTop(),
              CNineGridPanelProbe(p).GetPrizeStrip().GetTop() + 85 + 10);
    EXPECT_EQ(CNineGridPanelProbe(p).GetMountButton().GetWidth(), 5 * cw);
    EXPECT_EQ(CNineGridPanelProbe(p).GetDrawButton().GetWidth(), 2 * cw);
    EXPECT_EQ(CNineGridPanelProbe(p).GetRoundCombo().GetToolTip(), "当前局数,界定多样玩法的");
    EXPECT_TRUE(CNineGridPanelProbe(p).GetNameBox().IsDisabled());
    // The panel sizes itself to its content: the name box's right edge plus a 5-pixel margin, and
    // the next button's bottom plus 10.
    EXPECT_EQ(p.GetWidth(), CNineGridPanelProbe(p).GetNameBox().GetLeft() + 30 * cw + 5);
    EXPECT_EQ(p.GetHeight(), CNineGridPanelProbe(p).GetNextButton().GetTop() +
                                 CNineGridPanelProbe(p).GetNextButton().GetHeight() + 10);
}

TEST_F(CNineGridPanelTest, ReloadKeepsTheShownRoundUntilAnotherIsPicked) {
    AddRound(1);
    CreatePanel();
    ptest::UserSelect(CNineGridPanelProbe(*m_panel).GetRoundCombo(), 1);
    ASSERT_EQ(StripPictures(), "111111111");
    // Changing the date to a day without rounds empties the list to its placeholder, yet the round
    // already shown keeps its name and strip.
    ptest::UserSetDate(CNineGridPanelProbe(*m_panel).GetDatePicker(), 2026, 12, 10);
    EXPECT_EQ(ComboTexts(CNineGridPanelProbe(*m_panel).GetRoundCombo()),
              (std::vector<std::string>{"指定预设局"}));
    EXPECT_EQ(CNineGridPanelProbe(*m_panel).GetNameBox().GetText(), "局1");
    EXPECT_EQ(StripPictures(), "111111111");

    // A document without prizes updates the name and leaves the strip alone.
    ASSERT_TRUE(InsertRound(20261210120000, 1, "空", "{\"name\":\"空\",\"index\":1}"));
    // The refresh picture reloads the list, so the newly inserted round becomes entry 1.
    ptest::UserDoubleClick(CNineGridPanelProbe(*m_panel).GetRefreshPicture());
    ptest::UserSelect(CNineGridPanelProbe(*m_panel).GetRoundCombo(), 1);
    EXPECT_EQ(CNineGridPanelProbe(*m_panel).GetNameBox().GetText(), "空");
    EXPECT_EQ(StripPictures(), "111111111");

    // Only picking the placeholder clears the shown name and strip.
    ptest::UserSelect(CNineGridPanelProbe(*m_panel).GetRoundCombo(), 0);
    EXPECT_EQ(CNineGridPanelProbe(*m_panel).GetNameBox().GetText(), "");
    EXPECT_EQ(StripPictures(), "000000000");
}

TEST_F(CNineGridPanelTest, NextRoundRereadsTheListAndStartsAgainPastItsEnd) {
    for (int n = 1; n <= 3; ++n)
        AddRound(n);
    CreatePanel();
    ptest::UserSelect(CNineGridPanelProbe(*m_panel).GetRoundCombo(), 3);
    ptest::UserClick(CNineGridPanelProbe(*m_panel).GetMountButton());
    // A round added after listing must turn up once next rereads the table.
    AddRound(4);
    ptest::UserClick(CNineGridPanelProbe(*m_panel).GetNextButton());
    CComboBox& combo = CNineGridPanelProbe(*m_panel).GetRoundCombo();
    // The reread list holds the placeholder and four rounds, and the step from round 3 lands on
    // entry 1, round 1, with only mount enabled.
    EXPECT_EQ(combo.GetCount(), 5);
    EXPECT_EQ(combo.GetSelectedIndex(), 1);
    EXPECT_EQ(CNineGridPanelProbe(*m_panel).GetNameBox().GetText(), "局1");
    EXPECT_EQ(ButtonStates(), "1000");

    ptest::UserClick(CNineGridPanelProbe(*m_panel).GetMountButton());
    ptest::UserClick(CNineGridPanelProbe(*m_panel).GetNextButton());
    // From entry 1 the next step moves to entry 2, and the loaded round's juindex confirms the
    // panel loaded round 2 as well.
    EXPECT_EQ(combo.GetSelectedIndex(), 2);
    EXPECT_EQ(CNineGridPanelProbe(*m_panel).GetRound().juindex, 2);

    // A list that became shorter meanwhile: the step lands on its first round.
    ptest::UserClick(CNineGridPanelProbe(*m_panel).GetMountButton());
    // Disabling rounds 2 and up while round 2 is mounted makes the reread list shorter than the
    // current position.
    RunSql("UPDATE live_ju SET justate=1 WHERE juindex>=2;");
    ptest::UserClick(CNineGridPanelProbe(*m_panel).GetNextButton());
    EXPECT_EQ(ComboTexts(combo), (std::vector<std::string>{"指定预设局", "第1局"}));
    EXPECT_EQ(combo.GetSelectedIndex(), 1);
    EXPECT_EQ(CNineGridPanelProbe(*m_panel).GetNameBox().GetText(), "局1");
    EXPECT_EQ(ButtonStates(), "1000");
}

TEST_F(CNineGridPanelTest, RoundWithTooFewPrizesIsNotMounted) {
    AddRound(1, 7);
    CreatePanel();
    AddSprite("edu_cec", 500000);
    ptest::UserSelect(CNineGridPanelProbe(*m_panel).GetRoundCombo(), 1);
    // Seven stored prizes still fill all nine cells, because the strip pads with fillers.
    EXPECT_EQ(StripPictures(), "111111111"); // seven prizes and two fillers

    // The canned answer is set before the click, since the mount shows a modal box that otherwise
    // would block the test.
    ptest::AnswerMessageBox(IDOK);
    ptest::UserClick(CNineGridPanelProbe(*m_panel).GetMountButton());
    ASSERT_EQ(ptest::GetModalCalls().size(), 1u);
    EXPECT_EQ(ptest::GetModalCalls()[0].caption, "信息:");
    // The message reports how many items are still needed, here 8 - 7 = 1.
    EXPECT_EQ(ptest::GetModalCalls()[0].text, "最低需要八个物料信息,还需要:1个");
    EXPECT_EQ(CountEvents("mount"), 0);
    // A refused mount leaves the room content in place and raises no event, and only mount stays
    // enabled.
    EXPECT_EQ(SpriteNames(), (std::vector<std::string>{"edu_cec"}));
    EXPECT_EQ(ButtonStates(), "1000");
}

TEST_F(CNineGridPanelTest, RoundGoneSinceListingIsNeitherShownNorMounted) {
    AddRound(1);
    AddRound(2);
    CreatePanel();
    ptest::UserSelect(CNineGridPanelProbe(*m_panel).GetRoundCombo(), 1);
    // The row is deleted after the list was filled, so entry 2 still shows in the combo but no
    // longer exists in the table.
    RunSql("DELETE FROM live_ju WHERE juindex=2;");
    ptest::UserSelect(CNineGridPanelProbe(*m_panel).GetRoundCombo(), 2);

    EXPECT_EQ(CNineGridPanelProbe(*m_panel).GetNameBox().GetText(), "");
    EXPECT_EQ(StripPictures(), "000000000");
    // A stale entry loads nothing: the round id stays 0 and every button is off, so it cannot be
    // mounted.
    EXPECT_EQ(CNineGridPanelProbe(*m_panel).GetRound()._id, 0);
    EXPECT_EQ(ButtonStates(), "0000");
    // 清除 then 挂载开局 has no round left to mount.
    ptest::UserSelect(CNineGridPanelProbe(*m_panel).GetRoundCombo(), 1);
    ptest::UserClick(CNineGridPanelProbe(*m_panel).GetMountButton());
    ptest::UserClick(CNineGridPanelProbe(*m_panel).GetClearButton());
    // With the table emptied after a mount and clear, a second mount of a listed entry must not
    // raise another event.
    RunSql("DELETE FROM live_ju;");
    ptest::UserSelect(CNineGridPanelProbe(*m_panel).GetRoundCombo(), 2);
    ptest::UserClick(CNineGridPanelProbe(*m_panel).GetMountButton());
    EXPECT_EQ(CountEvents("mount"), 1);
}

TEST_F(CNineGridPanelTest, ActionsDuringTheDrawKeepTheirButtonStates) {
    AddRound(1);
    AddRound(2);
    CreatePanel();
    ptest::UserSelect(CNineGridPanelProbe(*m_panel).GetRoundCombo(), 1);
    ptest::UserClick(CNineGridPanelProbe(*m_panel).GetMountButton());

    // The draw pumps messages: the streamer picks and mounts another round meanwhile, whose
    // draw must stay possible once the first draw returns.
    m_duringDraw = [this] {
        m_duringDraw = nullptr;
        ptest::UserSelect(CNineGridPanelProbe(*m_panel).GetRoundCombo(), 2);
        ptest::UserClick(CNineGridPanelProbe(*m_panel).GetMountButton());
    };
    ptest::UserClick(CNineGridPanelProbe(*m_panel).GetDrawButton());
    EXPECT_EQ(CountEvents("mount"), 2);
    EXPECT_EQ(m_events.back().name, "局2");
    // The state set by the nested mount (draw, next and clear on) survives the outer draw's
    // return, which would otherwise overwrite it.
    EXPECT_EQ(ButtonStates(), "0111");

    // 清除 during a draw: the grid is gone, so no draw and no next round until a mount.
    m_duringDraw = [this] {
        m_duringDraw = nullptr;
        ptest::UserClick(CNineGridPanelProbe(*m_panel).GetClearButton());
    };
    ptest::UserClick(CNineGridPanelProbe(*m_panel).GetDrawButton());
    // After a clear inside a draw only mount and clear remain on, so neither draw nor next can act
    // on a grid that is gone.
    EXPECT_EQ(ButtonStates(), "1001");
}

// One day may hold a round number twice. The list shows each enabled round once, and picking
// an item mounts that very round: never a disabled one, never the first of two instead of the
// second.
TEST_F(CNineGridPanelTest, EachListedRoundMountsItselfWhenNumbersRepeat) {
    // One stored row: the name written into its document, how many prizes it has, and whether
    // justate marks it enabled.
    struct CStored {
        const char* name;
        int itemCount;
        bool enabled;
    };
    const struct {
        const char* title;
        std::vector<CStored> stored; // all with number 1, in the order they were saved
        std::vector<std::string> listed;
        std::vector<std::pair<std::string, std::size_t>> mounted; // per listed item
    } cases[] = {
        {"a disabled round saved first",
         {{"停用局", 10, false}, {"启用局", 9, true}},
         {"指定预设局", "第1局"},
         {{"启用局", 9}}},
        {"a disabled round saved last",
         {{"启用局", 9, true}, {"停用局", 10, false}},
         {"指定预设局", "第1局"},
         {{"启用局", 9}}},
        {"two enabled rounds",
         {{"早场", 9, true}, {"晚场", 10, true}},
         {"指定预设局", "第1局", "第1局"},
         {{"早场", 9}, {"晚场", 10}}},
    };
    CreatePanel();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        // Each case starts from an empty table on the same panel, so the list is built only from
        // that case's rows.
        RunSql("DELETE FROM live_ju;");
        for (const CStored& stored : c.stored) {
            AddRound(1, stored.itemCount);
            // AddRound stores the name "局1" for round 1; this renames the newest row's document
            // and sets justate to 0 for enabled or 1 for disabled, so rows with the same number
            // can be told apart by name and prize count.
            RunSql(std::string("UPDATE live_ju SET jujson=replace(jujson,'\"局1\"','\"") +
                   stored.name + "\"'), justate=" + (stored.enabled ? "0" : "1") +
                   " WHERE _id=(SELECT max(_id) FROM live_ju);");
        }
        // Reloading on the existing panel picks up the table rewritten behind its back.
        m_panel->ReloadRounds();
        ASSERT_EQ(ComboTexts(CNineGridPanelProbe(*m_panel).GetRoundCombo()), c.listed);
        // Entry 0 is the placeholder, so listed entry item pairs with mounted[item - 1].
        for (std::size_t item = 1; item < c.listed.size(); ++item) {
            m_events.clear();
            ptest::UserSelect(CNineGridPanelProbe(*m_panel).GetRoundCombo(),
                              static_cast<int>(item));
            EXPECT_EQ(CNineGridPanelProbe(*m_panel).GetNameBox().GetText(),
                      c.mounted[item - 1].first);
            ptest::UserClick(CNineGridPanelProbe(*m_panel).GetMountButton());
            ASSERT_EQ(m_events.size(), 1u);
            EXPECT_EQ(m_events[0].name, c.mounted[item - 1].first);
            // The prize count checks that the mount event carries the picked row's own items and
            // not those of another row with the same number.
            EXPECT_EQ(m_events[0].items.size(), c.mounted[item - 1].second);
        }
    }
}

// "下一局" from the first of two rounds with one number goes on to the second.
TEST_F(CNineGridPanelTest, NextRoundStepsToTheSecondRoundOfARepeatedNumber) {
    AddRound(1, 9);
    AddRound(1, 10);
    // Only the second row, _id 2, is renamed, so the two rounds that share number 1 have different
    // names.
    RunSql("UPDATE live_ju SET jujson=replace(jujson,'\"局1\"','\"晚场\"') WHERE _id=2;");
    CreatePanel();
    ptest::UserSelect(CNineGridPanelProbe(*m_panel).GetRoundCombo(), 1);
    EXPECT_EQ(CNineGridPanelProbe(*m_panel).GetNameBox().GetText(), "局1");
    ptest::UserClick(CNineGridPanelProbe(*m_panel).GetMountButton());
    ptest::UserClick(CNineGridPanelProbe(*m_panel).GetNextButton());
    // Stepping goes by list position, to entry 2 and row 2, rather than looking the round up again
    // by its repeated number.
    EXPECT_EQ(CNineGridPanelProbe(*m_panel).GetRoundCombo().GetSelectedIndex(), 2);
    EXPECT_EQ(CNineGridPanelProbe(*m_panel).GetNameBox().GetText(), "晚场");
    EXPECT_EQ(CNineGridPanelProbe(*m_panel).GetRound()._id, 2);
}
