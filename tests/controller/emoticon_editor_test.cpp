/*
 * Drives the emoticon editor panel through simulated user input and checks its layout, its name
 * filtering, the order of its checks, the JSON documents it writes to the live_tx table and the
 * saved event it raises. SetUp builds on the fixture's fresh database and host window: it writes
 * two GIFs and a WAV, records every EMOTICON_SAVED event into m_saved, creates the editor and
 * resets it. The helpers queue the answer for the next open-file dialog or message box before the
 * click that opens it, so the dialog finds its answer waiting. Add then reads back the single
 * message box the press produced, and that is how each test learns whether an insert or update
 * went through.
 */
#include "emoticon_fixture.h"

#include "controller/emoticon_editor.h"
#include "support/emoticon_editor_probe.h"
#include "support/media_files.h"
#include "util/folders.h"
#include "widgets/auto_layout.h"
#include "widgets/file_choosers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using emotest::SolidGif;
using emotest::ToneWav;

// One captured EMOTICON_SAVED event; modalsBefore is how many modal calls had been made when the
// handler ran, so a test can tell whether the result box was shown before the event.
struct CSaved {
    int kind = 0;
    std::int32_t id = 0;
    std::int32_t tile = 0;
    std::string name;
    std::string gif;
    std::size_t modalsBefore = 0;
};

class EmoticonEditorTest : public emotest::CEmoticonTest {
protected:
    void SetUp() override {
        CEmoticonTest::SetUp();
        m_gifA = WriteFile("a.gif", SolidGif(20, 10));
        m_gifB = WriteFile("b.gif", SolidGif(30, 30));
        m_wavB = WriteFile("b.wav", ToneWav(0x70));
        // The handler copies every event argument into m_saved, together with the current
        // modal-call count, and returns 0.
        m_editor.Bind(EVT_EMOTICON_SAVED, [this](CObjectBase&, int, int kind, std::int32_t id,
                                                 std::int32_t tile, const std::string& name,
                                                 const std::string& gif) {
            m_saved.push_back({kind, id, tile, name, gif, ptest::GetModalCalls().size()});
            return 0;
        });
        // Created at 1x1 inside the host; the editor then takes its own size from its layout,
        // which LaysOutItsRowsInsideTheFrame checks against the frame.
        ASSERT_TRUE(m_editor.Create(m_host, 0, 0, 1, 1));
        // Puts every entry into its starting state before each test body runs.
        m_editor.Reset();
    }

    void PickGif(const std::string& path) {
        ptest::AnswerOpenFile(path);
        ptest::UserClick(CEmoticonEditorProbe(m_editor).GetGifButton());
    }

    // Unlike PickGif, this waits for the pending playable checks on the chosen sound; a false
    // result is reported but the test goes on.
    void PickSound(const std::string& path) {
        ptest::AnswerOpenFile(path);
        ptest::UserClick(CEmoticonEditorProbe(m_editor).GetSoundButton());
        EXPECT_TRUE(ptest::WaitForPlayableChecks());
    }

    // Presses "加入" and answers its one message box; returns that message.
    std::string Add() {
        // Modal calls are counted before the click so that exactly one new box can be required;
        // any other count returns an empty string, which no test expects, so the caller's
        // comparison fails as well.
        const std::size_t before = ptest::GetModalCalls().size();
        ptest::AnswerMessageBox(IDOK);
        ptest::UserClick(CEmoticonEditorProbe(m_editor).GetAddButton());
        const auto& calls = ptest::GetModalCalls();
        EXPECT_EQ(calls.size(), before + 1);
        if (calls.size() != before + 1)
            return {};
        EXPECT_EQ(calls.back().caption, "信息:");
        return calls.back().text;
    }

    // A parse failure is reported, but the document is still returned; a missing row gives empty
    // text from ReadDocumentText.
    CJsonDocument StoredDocument(std::int32_t id) {
        CJsonDocument document;
        EXPECT_TRUE(document.Parse(ReadDocumentText(id)));
        return document;
    }

    CEmoticonEditor m_editor;
    std::vector<CSaved> m_saved;
    std::string m_gifA;
    std::string m_gifB;
    std::string m_wavB;
};

// Expected values are written in terms of the layout's character width and line height, so they
// hold for whichever font the layout measured.
TEST_F(EmoticonEditorTest, LaysOutItsRowsInsideTheFrame) {
    const int cw = g_layoutCharWidth;
    const int lh = g_layoutLineHeight;
    CGroupBox& frame = CEmoticonEditorProbe(m_editor).GetFrame();
    CEditBox& seconds = CEmoticonEditorProbe(m_editor).GetSecondsEdit();
    const int secondsRight = seconds.GetLeft() + seconds.GetWidth();
    const int secondsBottom = seconds.GetTop() + seconds.GetHeight();
    EXPECT_EQ(frame.GetLeft(), 5);
    EXPECT_EQ(frame.GetTop(), 10);
    // The frame holds its wider row: the first one, up to the sound's "…", at this font.
    const CPushButton& sound = CEmoticonEditorProbe(m_editor).GetSoundButton();
    // Frame width is the larger of two right edges plus padding: the seconds edit's edge plus 45,
    // or the sound button's edge plus 15.
    EXPECT_EQ(frame.GetWidth(),
              std::max(secondsRight + 45, sound.GetLeft() + sound.GetWidth() + 15));
    EXPECT_EQ(ptest::FindControlsOutsideParents(m_editor), std::vector<std::string>());
    EXPECT_EQ(ptest::FindClippedCaptions(m_editor), std::vector<std::string>());
    EXPECT_TRUE(ptest::IsReachable(sound));
    // Each spin edit shows its largest value whole.
    for (CEditBox* spin : {&CEmoticonEditorProbe(m_editor).GetScaleEdit(),
                           &CEmoticonEditorProbe(m_editor).GetDegreeEdit(),
                           &CEmoticonEditorProbe(m_editor).GetCountEdit(),
                           &CEmoticonEditorProbe(m_editor).GetSecondsEdit()}) {
        // Each spin edit is set to its own maximum, 3600 for the seconds edit, and after each one
        // no caption may be clipped.
        spin->SetText(std::to_string(spin->GetSpinMaximum()));
        EXPECT_EQ(ptest::FindClippedCaptions(m_editor), std::vector<std::string>())
            << spin->GetText();
    }
    // The frame ends one line height plus 25 below the seconds edit, which leaves room for the
    // button row that starts 10 below it.
    EXPECT_EQ(frame.GetHeight(), secondsBottom + lh + 25);
    // The editor is the frame plus the frame's own 5 and 10 offsets, so the frame sits flush with
    // the editor's right and bottom edges.
    EXPECT_EQ(m_editor.GetWidth(), frame.GetWidth() + 5);
    EXPECT_EQ(m_editor.GetHeight(), frame.GetHeight() + 10);
    EXPECT_EQ(CEmoticonEditorProbe(m_editor).GetNameEdit().GetTop(), 25);
    // The label after the name edit leaves the end of the name in view.
    EXPECT_GE(CEmoticonEditorProbe(m_editor).GetGifLabel().GetLeft(),
              CEmoticonEditorProbe(m_editor).GetNameEdit().GetLeft() +
                  CEmoticonEditorProbe(m_editor).GetNameEdit().GetWidth());
    // The GIF view is a line and a quarter wide: with a 16-pixel line that is 16 + 4 = 20.
    EXPECT_EQ(CEmoticonEditorProbe(m_editor).GetGifView().GetWidth(), lh + lh / 4);
    EXPECT_EQ(CEmoticonEditorProbe(m_editor).GetScaleEdit().GetTop(),
              CEmoticonEditorProbe(m_editor).GetGifView().GetTop() +
                  CEmoticonEditorProbe(m_editor).GetGifView().GetHeight() + 10);
    CPushButton& add = CEmoticonEditorProbe(m_editor).GetAddButton();
    // Left edge is (frame width - 25 - 6 character widths) / 2; with a frame of 300 and a
    // character width of 8 that gives (300 - 25 - 48) / 2 = 113.
    EXPECT_EQ(add.GetLeft(), (frame.GetWidth() - 25 - 6 * cw) / 2);
    EXPECT_EQ(add.GetTop(), secondsBottom + 10);
    EXPECT_EQ(add.GetWidth(), 3 * cw);
    EXPECT_EQ(CEmoticonEditorProbe(m_editor).GetCancelButton().GetLeft(),
              add.GetLeft() + add.GetWidth() + 15);
    // The limit of 8 matches the 8 named in the balloon text checked in the next test.
    EXPECT_EQ(CEmoticonEditorProbe(m_editor).GetNameEdit().GetMaxLength(), 8);
    EXPECT_EQ(CEmoticonEditorProbe(m_editor).GetSecondsEdit().GetSpinMaximum(), 3600);
}

// Each case replaces the whole name text: non-Chinese characters are dropped, and so is '〇'.
// Reaching 8 characters raises one balloon on the name edit, even when nothing had to be cut.
TEST_F(EmoticonEditorTest, NameKeepsOnlyChineseCharacters) {
    struct Case {
        std::string typed;
        std::string kept;
        bool balloon;
    };
    const Case cases[] = {
        {"ab表情", "表情", false},
        {"a1b2", "", false},
        {"〇表", "表", false},
        {"一二三四五六七八", "一二三四五六七八", true},
        {"一二三四五六七八九", "一二三四五六七八", true},
    };
    for (const Case& c : cases) {
        // The count is taken per case so that each case checks only the balloon it raised itself.
        const std::size_t balloons = ptest::GetBalloons().size();
        ptest::UserType(CEmoticonEditorProbe(m_editor).GetNameEdit(), c.typed);
        EXPECT_EQ(CEmoticonEditorProbe(m_editor).GetNameEdit().GetText(), c.kept) << c.typed;
        // ASSERT rather than EXPECT, so that a missing balloon stops the test before back() reads
        // it.
        ASSERT_EQ(ptest::GetBalloons().size(), balloons + (c.balloon ? 1 : 0)) << c.typed;
        if (c.balloon) {
            EXPECT_EQ(ptest::GetBalloons().back().title, "提示");
            EXPECT_EQ(ptest::GetBalloons().back().text, "只支持8个汉字");
            EXPECT_EQ(ptest::GetBalloons().back().control,
                      CEmoticonEditorProbe(m_editor).GetNameEdit().GetHandle());
        }
    }
}

// An empty name is reported even when a GIF is picked; the missing GIF is reported only once a
// name is present, and no failed attempt writes a row or raises the event.
TEST_F(EmoticonEditorTest, AddChecksTheNameFirstThenTheGif) {
    struct Case {
        std::string name;
        bool gif;
        std::string message;
    };
    const Case cases[] = {
        {"", false, "请给您的表情命个名吧?"},
        {"", true, "请给您的表情命个名吧?"},
        {"笑脸", false, "请提供GIF动画文件作为表情的图片"},
    };
    for (const Case& c : cases) {
        // Clears the name and GIF left by the previous case.
        m_editor.Reset();
        ptest::UserType(CEmoticonEditorProbe(m_editor).GetNameEdit(), c.name);
        if (c.gif)
            PickGif(m_gifA);
        EXPECT_EQ(Add(), c.message) << c.name << c.gif;
    }
    EXPECT_TRUE(ReadRows().empty());
    EXPECT_TRUE(m_saved.empty());
}

// A sound of another format under a WAV name would be a silent emoticon on air: it is refused
// where it is picked, in a box that names what it really is, and the sound picked before stays.
TEST_F(EmoticonEditorTest, ASoundThatCannotPlayIsRefusedAndTheOneBeforeIsStored) {
    // A valid name, GIF and WAV come first, so that the stored audio path shows which sound
    // survived the refusals.
    ptest::UserType(CEmoticonEditorProbe(m_editor).GetNameEdit(), "笑脸");
    PickGif(m_gifA);
    PickSound(m_wavB);
    const std::size_t modalsBefore = ptest::GetModalCalls().size();
    struct CCase {
        testenv::CMediaFile kind;
        const char* name;
        const char* why;
    };
    const CCase cases[] = {
        {testenv::CMediaFile::MP3_AS_WAV, "song.wav", "这是一个MP3声音文件，只是扩展名为.wav"},
        {testenv::CMediaFile::AAC_AS_WAV, "voice.wav", "这是一个AAC声音文件，只是扩展名为.wav"},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each file is written under the test root with a .wav name while holding another format.
        const std::string path = (m_root / c.name).string();
        ASSERT_TRUE(testenv::MakeMediaFile(c.kind, path));
        ptest::AnswerOpenFile(path);
        // Two answers are queued: one for the open dialog and one for the refusal box that follows
        // it.
        ptest::AnswerMessageBox(IDOK);
        ptest::UserClick(CEmoticonEditorProbe(m_editor).GetSoundButton());
        ASSERT_TRUE(ptest::WaitForPlayableChecks());
        const ptest::CModalCall& box = ptest::GetLastModalCall();
        EXPECT_EQ(box.caption, "信息:");
        // The box gives the path on a line of its own, and after it the reason naming the file's
        // real format.
        EXPECT_NE(box.text.find("无法播放所选的声音文件:\n" + path + "\n"), std::string::npos)
            << box.text;
        EXPECT_NE(box.text.find(c.why), std::string::npos) << box.text;
    }
    // Two cases, each making one dialog and one box, account for 4 new modal calls.
    EXPECT_EQ(ptest::GetModalCalls().size(), modalsBefore + 4) << "a dialog and a box each";
    EXPECT_EQ(Add(), "添加表情成功!");
    const auto rows = ReadRows();
    ASSERT_EQ(rows.size(), 1U);
    EXPECT_EQ(StoredDocument(rows[0].first).GetText("audio"), m_wavB);
}

TEST_F(EmoticonEditorTest, AddStoresEveryEntryAndStartsAfresh) {
    ptest::UserType(CEmoticonEditorProbe(m_editor).GetNameEdit(), "笑脸");
    PickGif(m_gifA);
    // The GIF dialog opens in the program's img folder with the GIF filter; the sound dialog uses
    // the WAV filter.
    EXPECT_EQ(ptest::GetLastModalCall().initialFolder, GetProgramSrcFolder() + "img/");
    EXPECT_EQ(ptest::GetLastModalCall().filter, FILTER_GIF);
    PickSound(m_wavB);
    EXPECT_EQ(ptest::GetLastModalCall().filter, FILTER_WAV);
    // Scale goes from the default 100 down by 45 to 55, and is stored below as sfbl 550, ten times
    // the number shown.
    ptest::UserSpin(CEmoticonEditorProbe(m_editor).GetScaleEdit(), -45);
    // Answering the colour dialog with no colour stores ys as -1.
    ptest::AnswerNoColor();
    ptest::UserClick(CEmoticonEditorProbe(m_editor).GetColorButton());
    ptest::UserSpin(CEmoticonEditorProbe(m_editor).GetDegreeEdit(), 30);
    // The count radio makes type 2, and spinning the count from 2 by 5 stores value 7.
    ptest::UserClick(CEmoticonEditorProbe(m_editor).GetCountRadio());
    ptest::UserSpin(CEmoticonEditorProbe(m_editor).GetCountEdit(), 5); // from "2"

    EXPECT_EQ(Add(), "添加表情成功!");
    const auto rows = ReadRows();
    ASSERT_EQ(rows.size(), 1U);
    EXPECT_EQ(rows[0].second, "笑脸");
    CJsonDocument stored = StoredDocument(rows[0].first);
    EXPECT_EQ(stored.GetText("name"), "笑脸");
    EXPECT_EQ(stored.GetText("gif"), m_gifA);
    EXPECT_EQ(stored.GetText("audio"), m_wavB);
    EXPECT_EQ(stored.GetInt("sfbl"), 550);
    EXPECT_EQ(stored.GetInt("ys"), -1);
    EXPECT_EQ(stored.GetInt("bscd"), 30);
    EXPECT_EQ(stored.GetInt("type"), 2);
    EXPECT_EQ(stored.GetInt("value"), 7);

    // The success message comes before the event.
    ASSERT_EQ(m_saved.size(), 1U);
    EXPECT_EQ(m_saved[0].kind, EMOTICON_SAVED_ADDED);
    EXPECT_EQ(m_saved[0].id, rows[0].first);
    // An added emoticon has no tile yet, so the event carries tile -1.
    EXPECT_EQ(m_saved[0].tile, -1);
    EXPECT_EQ(m_saved[0].name, "笑脸");
    EXPECT_EQ(m_saved[0].gif, m_gifA);
    EXPECT_EQ(m_saved[0].modalsBefore, ptest::GetModalCalls().size());

    // After a successful add every entry is back at Reset's defaults: scale 100, degree 0, count
    // 2, seconds 3, once checked, no picture and edited id 0.
    EXPECT_EQ(CEmoticonEditorProbe(m_editor).GetNameEdit().GetText(), "");
    EXPECT_EQ(CEmoticonEditorProbe(m_editor).GetScaleEdit().GetText(), "100");
    EXPECT_EQ(CEmoticonEditorProbe(m_editor).GetDegreeEdit().GetText(), "0");
    EXPECT_EQ(CEmoticonEditorProbe(m_editor).GetColorButton().GetColor(), 0U);
    EXPECT_TRUE(CEmoticonEditorProbe(m_editor).GetOnceRadio().IsChecked());
    EXPECT_FALSE(CEmoticonEditorProbe(m_editor).GetCountRadio().IsChecked());
    EXPECT_EQ(CEmoticonEditorProbe(m_editor).GetCountEdit().GetText(), "2");
    EXPECT_EQ(CEmoticonEditorProbe(m_editor).GetSecondsEdit().GetText(), "3");
    EXPECT_EQ(m_editor.GetEditedId(), 0);
    EXPECT_FALSE(CEmoticonEditorProbe(m_editor).GetGifView().HasPicture());
}

// Each case shows how a stored document maps back onto the entries: sfbl is divided by ten, types
// 1, 2 and 3 check the once, count and time radios, value goes into the count or seconds edit for
// its type while the other edit keeps its default of 2 or 3, and ys -1 becomes COLOR_NONE.
TEST_F(EmoticonEditorTest, LoadForEditFillsTheEntries) {
    struct Case {
        std::string text;
        std::string name, scale, degree;
        bool once, count, time;
        std::string countText, secondsText;
        std::uint32_t color;
    };
    const Case cases[] = {
        {Document("七次", m_gifA, "", 550, 0x0000FF, 20, 2, 7), "七次", "55", "20", false, true,
         false, "7", "3", 0x0000FF},
        {Document("常驻", m_gifA, "", 1000, -1, 0, 3, 0), "常驻", "100", "0", false, false, true,
         "2", "0", CColorButton::COLOR_NONE},
        {Document("一次", m_gifA, "", 100, 0, 0, 1, 1), "一次", "10", "0", true, false, false, "2",
         "3", 0U},
        {"", "", "0", "0", false, false, false, "2", "3", 0U},
    };
    for (const Case& c : cases) {
        m_editor.Reset();
        // The id and tile index are kept whatever the text holds, as the checks below require for
        // every case.
        m_editor.LoadForEdit(42, c.text, 5);
        EXPECT_EQ(m_editor.GetEditedId(), 42);
        EXPECT_EQ(m_editor.GetTileIndex(), 5);
        EXPECT_EQ(CEmoticonEditorProbe(m_editor).GetNameEdit().GetText(), c.name) << c.text;
        EXPECT_EQ(CEmoticonEditorProbe(m_editor).GetScaleEdit().GetText(), c.scale) << c.text;
        EXPECT_EQ(CEmoticonEditorProbe(m_editor).GetDegreeEdit().GetText(), c.degree) << c.text;
        EXPECT_EQ(CEmoticonEditorProbe(m_editor).GetColorButton().GetColor(), c.color) << c.text;
        EXPECT_EQ(CEmoticonEditorProbe(m_editor).GetOnceRadio().IsChecked(), c.once) << c.text;
        EXPECT_EQ(CEmoticonEditorProbe(m_editor).GetCountRadio().IsChecked(), c.count) << c.text;
        EXPECT_EQ(CEmoticonEditorProbe(m_editor).GetTimeRadio().IsChecked(), c.time) << c.text;
        EXPECT_EQ(CEmoticonEditorProbe(m_editor).GetCountEdit().GetText(), c.countText) << c.text;
        EXPECT_EQ(CEmoticonEditorProbe(m_editor).GetSecondsEdit().GetText(), c.secondsText)
            << c.text;
        EXPECT_EQ(CEmoticonEditorProbe(m_editor).GetGifView().HasPicture(), !c.text.empty())
            << c.text;
    }
}

TEST_F(EmoticonEditorTest, SavingAnEditedRowUnchangedKeepsItsDocument) {
    const std::string text = Document("七次", m_gifA, m_wavB, 550, -1, 20, 2, 7);
    const std::int32_t id = AddRow("七次", text);
    m_editor.LoadForEdit(id, ReadDocumentText(id), 3);
    // With a row loaded, the press updates that row instead of inserting one, and reports the
    // change message.
    EXPECT_EQ(Add(), "修改表情成功!");
    CJsonDocument before;
    ASSERT_TRUE(before.Parse(text));
    // Both sides go through CJsonDocument::ToText, so the comparison is between documents and not
    // between two ways of formatting the same text.
    EXPECT_EQ(StoredDocument(id).ToText(), before.ToText());
    ASSERT_EQ(m_saved.size(), 1U);
    EXPECT_EQ(m_saved[0].kind, EMOTICON_SAVED_CHANGED);
    EXPECT_EQ(m_saved[0].id, id);
    EXPECT_EQ(m_saved[0].tile, 3);
    // A successful update drops the edited id back to 0, and the table still holds its single row.
    EXPECT_EQ(m_editor.GetEditedId(), 0);
    EXPECT_EQ(ReadRows().size(), 1U);
}

TEST_F(EmoticonEditorTest, PlayingAnotherEmoticonDoesNotChangeWhatIsSaved) {
    const std::int32_t other = AddRow("别的", Document("别的", m_gifB, m_wavB, 1000, 0, 0, 1, 1));
    const std::int32_t edited = AddRow("自己", Document("自己", m_gifA, "", 1000, 0, 0, 1, 1));
    // Makes the other row the current emoticon, as a play from the gallery would, through the
    // process-wide current-emoticon state.
    const auto playOther = [&] {
        CJsonDocument document;
        ASSERT_TRUE(document.Parse(ReadDocumentText(other)));
        SetCurrentEmoticonDocument(document);
        LoadCurrentEmoticonFields();
    };

    // A new emoticon: GIF chosen, no sound, then a play from the gallery.
    ptest::UserType(CEmoticonEditorProbe(m_editor).GetNameEdit(), "新的");
    PickGif(m_gifA);
    playOther();
    EXPECT_EQ(Add(), "添加表情成功!");
    // SelectLastEmoticonId gives the row just inserted by the add.
    CJsonDocument added = StoredDocument(SelectLastEmoticonId());
    EXPECT_EQ(added.GetText("gif"), m_gifA);
    EXPECT_EQ(added.GetText("audio"), "");

    // An edited one keeps its own paths too.
    m_editor.LoadForEdit(edited, ReadDocumentText(edited), 1);
    playOther();
    EXPECT_EQ(Add(), "修改表情成功!");
    CJsonDocument changed = StoredDocument(edited);
    EXPECT_EQ(changed.GetText("gif"), m_gifA);
    EXPECT_EQ(changed.GetText("audio"), "");
    EXPECT_EQ(m_saved.back().gif, m_gifA);
}

TEST_F(EmoticonEditorTest, SavingARowDeletedMeanwhileFails) {
    const std::int32_t id = AddRow("自己", Document("自己", m_gifA, "", 1000, 0, 0, 1, 1));
    AddRow("别的", Document("别的", m_gifB, "", 1000, 0, 0, 1, 1));
    // The row is deleted after loading, so the editor still holds its id when the update runs.
    m_editor.LoadForEdit(id, ReadDocumentText(id), 0);
    ASSERT_TRUE(DeleteEmoticon(id));
    EXPECT_EQ(Add(), "修改表情失败!");
    EXPECT_TRUE(m_saved.empty());
    // On failure the event is not raised and the edited id and entries stay, so pressing again
    // retries the same update.
    EXPECT_EQ(m_editor.GetEditedId(), id);
    EXPECT_EQ(CEmoticonEditorProbe(m_editor).GetNameEdit().GetText(), "自己");
    EXPECT_EQ(ReadRows().size(), 1U);
}

// The seconds box shows what "加入" stores: a number outside 0..3600 never stays on screen, and
// a sign or letters never turn into 0, which would keep the emoticon on the room for good.
TEST_F(EmoticonEditorTest, TypedSecondsShowWhatIsStored) {
    struct Case {
        const char* typed;
        bool keyByKey; // into the emptied box, else pasted over the "3" it starts with
        const char* shown;
        int stored;
    };
    // Values over range clamp to 3600, a minus sign is dropped, letters are dropped while their
    // digits are kept, and pasted text with no digit leaves the "3" that was already there.
    const Case cases[] = {
        {"99999", true, "3600", 3600}, {"99999999", false, "3600", 3600}, {"-5", true, "5", 5},
        {"-5", false, "5", 5},         {"a1b2", true, "12", 12},          {"abc", false, "3", 3},
        {"3600", false, "3600", 3600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Entered again on each pass, because every successful add empties the entries.
        ptest::UserType(CEmoticonEditorProbe(m_editor).GetNameEdit(), "时长");
        PickGif(m_gifA);
        ptest::UserClick(CEmoticonEditorProbe(m_editor).GetTimeRadio());
        CEditBox& seconds = CEmoticonEditorProbe(m_editor).GetSecondsEdit();
        if (c.keyByKey) {
            ptest::UserType(seconds, ""); // emptied first, as a user types a new number
            ptest::UserKeys(seconds, c.typed);
        } else {
            ptest::UserType(seconds, c.typed);
        }
        EXPECT_EQ(seconds.GetText(), c.shown);
        EXPECT_EQ(Add(), "添加表情成功!");
        CJsonDocument stored = StoredDocument(SelectLastEmoticonId());
        // The time radio makes type 3, so value holds the seconds.
        EXPECT_EQ(stored.GetInt("type"), 3);
        EXPECT_EQ(stored.GetInt("value"), c.stored);
    }
}

// A box emptied and left for "加入" stores 0 (no limit) and says so.
TEST_F(EmoticonEditorTest, EmptiedSecondsShowTheZeroStored) {
    ptest::UserType(CEmoticonEditorProbe(m_editor).GetNameEdit(), "无限");
    PickGif(m_gifA);
    ptest::UserClick(CEmoticonEditorProbe(m_editor).GetTimeRadio());
    ptest::UserType(CEmoticonEditorProbe(m_editor).GetSecondsEdit(), "");
    // Renaming the table makes the first press fail, so the seconds box can be read after a press
    // that kept the entries.
    ASSERT_TRUE(RunSql("ALTER TABLE live_tx RENAME TO live_tx_away"));
    EXPECT_EQ(Add(), "添加表情失败！");
    // The emptied box now shows the 0 that the press would have stored.
    EXPECT_EQ(CEmoticonEditorProbe(m_editor).GetSecondsEdit().GetText(), "0");
    ASSERT_TRUE(RunSql("ALTER TABLE live_tx_away RENAME TO live_tx"));
    EXPECT_EQ(Add(), "添加表情成功!");
    // The value of 0 is stored once the table is back.
    EXPECT_EQ(StoredDocument(SelectLastEmoticonId()).GetInt("value"), 0);
}

TEST_F(EmoticonEditorTest, FailedInsertKeepsTheEntries) {
    ptest::UserType(CEmoticonEditorProbe(m_editor).GetNameEdit(), "笑脸");
    PickGif(m_gifA);
    // With live_tx renamed, the insert fails; the failure text ends in a full-width exclamation
    // mark, unlike the success texts.
    ASSERT_TRUE(RunSql("ALTER TABLE live_tx RENAME TO live_tx_away"));
    EXPECT_EQ(Add(), "添加表情失败！");
    EXPECT_TRUE(m_saved.empty());
    EXPECT_EQ(CEmoticonEditorProbe(m_editor).GetNameEdit().GetText(), "笑脸");
    // The name and GIF path both survive the failed insert, so the user only needs to press again.
    EXPECT_EQ(m_editor.GetGifPath(), m_gifA);

    // Pressing again once the table is back works.
    ASSERT_TRUE(RunSql("ALTER TABLE live_tx_away RENAME TO live_tx"));
    EXPECT_EQ(Add(), "添加表情成功!");
    EXPECT_EQ(m_saved.size(), 1U);
}

TEST_F(EmoticonEditorTest, CancelEmptiesTheEntries) {
    const std::int32_t id = AddRow("七次", Document("七次", m_gifA, m_wavB, 550, -1, 20, 2, 7));
    m_editor.LoadForEdit(id, ReadDocumentText(id), 2);
    // Cancel clears the tile index to -1 and the edited id to 0, and empties the paths and
    // entries, much as a fresh Reset does.
    ptest::UserClick(CEmoticonEditorProbe(m_editor).GetCancelButton());
    EXPECT_EQ(m_editor.GetEditedId(), 0);
    EXPECT_EQ(m_editor.GetTileIndex(), -1);
    EXPECT_EQ(CEmoticonEditorProbe(m_editor).GetNameEdit().GetText(), "");
    EXPECT_EQ(m_editor.GetGifPath(), "");
    EXPECT_EQ(m_editor.GetAudioPath(), "");
    EXPECT_EQ(CEmoticonEditorProbe(m_editor).GetScaleEdit().GetText(), "100");
    EXPECT_TRUE(CEmoticonEditorProbe(m_editor).GetOnceRadio().IsChecked());
    EXPECT_EQ(CEmoticonEditorProbe(m_editor).GetCountEdit().GetText(), "2");
    // After a cancel the next "加入" inserts.
    ptest::UserType(CEmoticonEditorProbe(m_editor).GetNameEdit(), "新的");
    PickGif(m_gifA);
    EXPECT_EQ(Add(), "添加表情成功!");
    // Two rows: the loaded one, left untouched, and the new insert.
    EXPECT_EQ(ReadRows().size(), 2U);
}

} // namespace
