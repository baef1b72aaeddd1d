/*
 * The emoticon editor dialog lays its controls out inside a frame, keeps the name to Han
 * characters, picks a GIF and a sound that is checked before it is kept, and on "加入" turns the
 * controls into the shared current emoticon, builds its JSON document and inserts or updates a
 * table row. The editor holds its own paths and row (m_gifPath, m_audioPath, m_editedId,
 * m_tileIndex) and writes them into the shared state on save, on each accepted pick, on reset and
 * on load. An edited id below 1 makes the next save an insert. Reset returns controls and shared
 * state to a fresh emoticon, and LoadForEdit fills them from a stored document.
 */
#include "controller/emoticon_editor.h"

#include "controller/emoticon_document.h"
#include "data/emoticon_table.h"
#include "platform/drawing/resources.h"
#include "util/folders.h"
#include "util/font_text.h"
#include "util/shared_regex.h"
#include "util/text_helpers.h"
#include "util/utf16.h"
#include "widgets/auto_layout.h"
#include "widgets/file_choosers.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace {

// Each button's click binding carries one of these tags for OnButton to switch on; the name edit's
// tag is only compared in OnFieldEdited, so sharing the value 1 with the GIF button does no harm.
constexpr int TAG_GIF_BUTTON = 1;
constexpr int TAG_SOUND_BUTTON = 2;
constexpr int TAG_ADD_BUTTON = 3;
constexpr int TAG_CANCEL_BUTTON = 4;
constexpr int TAG_NAME_EDIT = 1;

// Applied to the name edit as its maximum length in UTF-16 units; a trimmed name of exactly this
// many units raises the "only 8 Han characters" tip.
constexpr int LIMIT_NAME_UNITS = 8;
constexpr std::uint32_t COLOR_GIF_VIEW_BACKGROUND = 0x808080;

constexpr char TEXT_INFO_TITLE[] = "信息:";
constexpr char TEXT_ASK_NAME[] = "请给您的表情命个名吧?";
constexpr char TEXT_ASK_GIF[] = "请提供GIF动画文件作为表情的图片";
constexpr char TEXT_ADD_OK[] = "添加表情成功!";
constexpr char TEXT_ADD_FAILED[] = "添加表情失败！";
constexpr char TEXT_CHANGE_OK[] = "修改表情成功!";
constexpr char TEXT_CHANGE_FAILED[] = "修改表情失败!";
constexpr char TEXT_NAME_FULL_TITLE[] = "提示";
constexpr char TEXT_NAME_FULL[] = "只支持8个汉字";
// Every character outside the range 一 to 龥 matches, and OnFieldEdited deletes every match, so only
// characters in that range survive in the name.
constexpr char PATTERN_NOT_HANZI[] = "[^一-龥]";

// The number at the start of the text as a decimal integer (0 for none), held within the int
// range so that typed digits never overflow.
int ReadLeadingInt(const std::string& text) {
    // Leading spaces and tabs are skipped, then one sign. For example "  -0042x" reads 42, marked
    // negative, giving -42; empty text or "abc" gives 0.
    std::size_t pos = 0;
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t'))
        ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) {
        negative = text[pos] == '-';
        ++pos;
    }
    std::int64_t value = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        // The running value is capped at INT32_MAX on every digit, so it is never more than
        // INT32_MAX before the next multiplication by ten and the 64-bit product cannot overflow:
        // "99999999999" gives 2147483647.
        value = std::min<std::int64_t>(value * 10 + (text[pos] - '0'), INT32_MAX);
        ++pos;
    }
    // A value of at most INT32_MAX, negated or not, still fits an int.
    return static_cast<int>(negative ? -value : value);
}

int ReadEditNumber(const CEditBox& edit) {
    return ReadLeadingInt(edit.GetText());
}

} // namespace

// Only captions and starting texts are set here; the controls themselves are created in OnCreate,
// which the created event runs through m_target.
CEmoticonEditor::CEmoticonEditor() : m_target(this) {
    Bind(EVT_CREATED, m_target, &CEmoticonEditor::OnCreate);
    m_frame.SetText("自制动画表情模块");
    m_nameLabel.SetText("名称:");
    m_gifLabel.SetText("表情动画:");
    m_gifButton.SetText("…");
    m_soundLabel.SetText("表情音效:");
    m_soundButton.SetText("…");
    m_scaleLabel.SetText("缩放比例:");
    m_scaleEdit.SetText("100");
    m_colorLabel.SetText("变成颜色:");
    m_degreeLabel.SetText("变色程度:");
    m_degreeEdit.SetText("0");
    m_lifeLabel.SetText("生命时长:");
    m_onceRadio.SetText("一次");
    m_countRadio.SetText("次数");
    m_countEdit.SetText("1");
    m_timeRadio.SetText("时长:");
    m_secondsEdit.SetText("3");
    m_addButton.SetText("加入");
    m_cancelButton.SetText("取消");
}

CEmoticonEditor::~CEmoticonEditor() {
    m_target.Detach();
}

int CEmoticonEditor::OnCreate(CObjectBase&, int) {
    SetFont(GetDefaultFontText());
    InitAutoLayout(15);
    const int cw = g_layoutCharWidth;
    const int lh = g_layoutLineHeight;
    const int gap = g_layoutGapX;
    const auto right = [](const CWinControl& control) {
        return control.GetLeft() + control.GetWidth();
    };
    const auto bottom = [](const CWinControl& control) {
        return control.GetTop() + control.GetHeight();
    };
    const auto captionWidth = [cw](const CWinControl& control) {
        // One character width per UTF-16 unit plus one spare: "名称:" is 3 units, so its label is 4
        // * cw wide.
        return (static_cast<int>(CountUtf16Units(control.GetText())) + 1) * cw;
    };
    const auto make = [this](CWinControl& control, int x, int y, int width, int height) {
        control.Create(m_frame, x, y, width, height);
        control.SetFont(g_layoutFontText);
    };

    // The frame starts at 1 x 1 and is moved to its real size only once the rows below are known;
    // every other control is created inside it by make.
    m_frame.Create(*this, 0, 0, 1, 1);
    m_frame.SetFont(g_layoutFontText);

    m_nameEdit.SetMaxLength(LIMIT_NAME_UNITS);
    m_scaleEdit.SetReadOnly(true);
    m_scaleEdit.SetSpinRange(1, 100);
    m_degreeEdit.SetReadOnly(true);
    m_degreeEdit.SetSpinRange(0, 100);
    m_countEdit.SetReadOnly(true);
    m_countEdit.SetSpinRange(1, 100);
    m_secondsEdit.SetSpinRange(0, LIMIT_EMOTICON_SECONDS);
    // The one spin edit that takes typing: what it shows is what "加入" stores.
    m_secondsEdit.SetInputMode(CEditBox::INPUT_DIGITS);

    const int row1 = g_layoutTop + g_layoutGapY;
    make(m_nameLabel, gap, row1, captionWidth(m_nameLabel), lh);
    make(m_nameEdit, right(m_nameLabel) + gap, row1, 6 * cw, lh);
    // Beside the name edit like every other neighbour: started inside it, the label covered the
    // end of the name.
    make(m_gifLabel, right(m_nameEdit) + gap, row1, captionWidth(m_gifLabel), lh);
    // The GIF view is a square of 1.25 line heights, e.g. 25 pixels at lh 20, and row 2 starts
    // below it rather than below the shorter labels.
    const int gifSide = lh + lh / 4;
    make(m_gifView, right(m_gifLabel) + gap, row1, gifSide, gifSide);
    make(m_gifButton, right(m_gifView) + gap, row1, captionWidth(m_gifButton), lh);
    make(m_soundLabel, right(m_gifButton) + gap, row1, captionWidth(m_soundLabel), lh);
    make(m_soundPicture, right(m_soundLabel) + gap, row1, lh, lh);
    make(m_soundButton, right(m_soundPicture) + gap, row1, captionWidth(m_soundButton), lh);

    // Two characters leave no room beside the spin arrows: a spin edit is as wide as its
    // largest value needs.
    const auto makeSpin = [&make, cw, lh](CEditBox& edit, int x, int y) {
        make(edit, x, y, 2 * cw, lh);
        // The width fits the spin maximum written out: "3600" for the seconds edit, "100" for
        // scale and count, never less than two characters.
        edit.SetWidth(
            std::max(2 * cw, edit.GetTextFitWidth(std::to_string(edit.GetSpinMaximum()), lh)));
    };

    const int row2 = bottom(m_gifView) + g_layoutGapY;
    make(m_scaleLabel, gap, row2, captionWidth(m_scaleLabel), lh);
    makeSpin(m_scaleEdit, right(m_scaleLabel) + gap, row2);

    const int row3 = bottom(m_scaleLabel) + g_layoutGapY;
    make(m_colorLabel, gap, row3, captionWidth(m_colorLabel), lh);
    make(m_colorButton, right(m_colorLabel) + gap, row3, 2 * lh, lh);
    make(m_degreeLabel, right(m_colorButton) + gap, row3, captionWidth(m_degreeLabel), lh);
    makeSpin(m_degreeEdit, right(m_degreeLabel) + gap, row3);

    const int row4 = bottom(m_colorLabel) + g_layoutGapY;
    make(m_lifeLabel, gap, row4, captionWidth(m_lifeLabel), lh);
    // Nor do two-character captions leave room for a radio button's mark.
    const auto makeRadio = [&make, &captionWidth, lh](CRadioButton& radio, int x, int y) {
        make(radio, x, y, captionWidth(radio), lh);
        radio.SetWidth(std::max(captionWidth(radio), radio.GetCaptionFitWidth()));
    };
    makeRadio(m_onceRadio, right(m_lifeLabel) + gap, row4);
    makeRadio(m_countRadio, right(m_onceRadio) + gap, row4);
    makeSpin(m_countEdit, right(m_countRadio) + gap, row4);
    // The timed-life radio sits a fixed 20 pixels after the count edit rather than one layout gap.
    makeRadio(m_timeRadio, right(m_countEdit) + 20, row4);
    makeSpin(m_secondsEdit, right(m_timeRadio) + gap, row4);

    // The first row (up to the sound's "…") is the wider one at any real font: the frame holds
    // whichever row is wider, so that every control inside it can be reached.
    const int frameWidth = std::max(right(m_secondsEdit) + 45, right(m_soundButton) + 3 * gap);
    // The extra line height and 25 pixels below the last row leave room for the button row placed
    // at buttonTop.
    const int frameHeight = bottom(m_secondsEdit) + lh + 25;
    m_frame.Move(5, 10, frameWidth, frameHeight);

    const int buttonTop = bottom(m_secondsEdit) + g_layoutGapY;
    // The two buttons, 3 * cw each with 15 pixels between, start near the centre: at frameWidth
    // 500 and cw 10 "加入" starts at (500 - 25 - 60) / 2 = 207 and "取消" at 207 + 30 + 15 = 252.
    make(m_addButton, (frameWidth - 25 - 6 * cw) / 2, buttonTop, 3 * cw, lh);
    make(m_cancelButton, right(m_addButton) + 15, buttonTop, 3 * cw, lh);

    // The dialog adds the frame's offset of 5 and 10 to the frame's size.
    SetSize(frameWidth + 5, frameHeight + 10);

    m_gifView.SetBackgroundColor(COLOR_GIF_VIEW_BACKGROUND);
    m_gifView.SetDrawMode(CGifView::DRAW_MODE_STRETCH);
    m_soundPicture.SetBackgroundStretch(true);
    m_soundPicture.SetBackgroundResource(RESOURCE_SOUND_PICTURE);
    m_colorButton.SetColor(0);
    m_onceRadio.SetChecked(true);

    m_nameEdit.SetToolTip("仅支持8个汉字");
    m_gifView.SetToolTip("表情动图");
    m_gifButton.SetToolTip("选择表情动画图片文件(Gif)");
    m_soundPicture.SetToolTip("点击可预览表情声音");
    m_soundButton.SetToolTip(
        "选择表情声音文件,文件可自行根据需要在网络上下载或采用系统录音机录制（wav文件)");
    m_scaleEdit.SetToolTip("缩放百分比，100不缩放");
    m_colorButton.SetToolTip("选择颜色");
    m_onceRadio.SetToolTip("动画播放完毕即消失");
    m_countRadio.SetToolTip("动画播放多少次后消失");
    m_timeRadio.SetToolTip("根据用户指定时间消失");
    m_secondsEdit.SetToolTip("单位秒,0为无限播放");

    // The name edit's binding goes through BindNameEdit so that it can be made again after each
    // text change done with the handler unbound.
    BindNameEdit();
    m_gifButton.Bind(EVT_CLICKED, m_target, &CEmoticonEditor::OnButton, TAG_GIF_BUTTON);
    m_soundButton.Bind(EVT_CLICKED, m_target, &CEmoticonEditor::OnButton, TAG_SOUND_BUTTON);
    m_addButton.Bind(EVT_CLICKED, m_target, &CEmoticonEditor::OnButton, TAG_ADD_BUTTON);
    m_cancelButton.Bind(EVT_CLICKED, m_target, &CEmoticonEditor::OnButton, TAG_CANCEL_BUTTON);
    m_soundPicture.Bind(EVT_LBUTTON_DBLCLK, m_target, &CEmoticonEditor::OnSoundPictureDoubleClick);
    return 0;
}

void CEmoticonEditor::BindNameEdit() {
    m_nameEdit.Bind(EVT_TEXT_CHANGED, m_target, &CEmoticonEditor::OnFieldEdited, TAG_NAME_EDIT);
}

int CEmoticonEditor::OnSoundPictureDoubleClick(CObjectBase&, int) {
    return 0;
}

// Filters, writes back, stores the trimmed name, restores caret and focus, then rebinds. Typing
// "ab表情1" leaves "表情" in the edit and in the shared name.
int CEmoticonEditor::OnFieldEdited(CObjectBase&, int tag) {
    if (tag != TAG_NAME_EDIT)
        return 0;
    // Writing the filtered text back would re-enter this handler.
    m_nameEdit.Unbind(EVT_TEXT_CHANGED);
    const std::string filtered = g_sharedRegex.Replace(m_nameEdit.GetText(), PATTERN_NOT_HANZI, "");
    m_nameEdit.SetText(filtered);
    GetCurrentEmoticon().name = TrimText(m_nameEdit.GetText());
    m_nameEdit.MoveCaretToEnd();
    // Only a trimmed name of exactly eight units raises the tip.
    if (CountUtf16Units(GetCurrentEmoticon().name) == LIMIT_NAME_UNITS)
        m_nameEdit.ShowBalloonTip(TEXT_NAME_FULL_TITLE, TEXT_NAME_FULL);
    m_nameEdit.SetFocus();
    BindNameEdit();
    return 0;
}

int CEmoticonEditor::OnButton(CObjectBase&, int tag) {
    switch (tag) {
    case TAG_GIF_BUTTON:
        PickGif();
        break;
    case TAG_SOUND_BUTTON:
        PickSound();
        break;
    case TAG_ADD_BUTTON:
        Save();
        break;
    case TAG_CANCEL_BUTTON:
        Reset();
        break;
    default:
        break;
    }
    return 0;
}

// A cancelled dialog gives an empty path and keeps the GIF chosen before; a chosen one goes to the
// editor, the shared state and the preview. The dialog opens in the img folder under the program's
// src folder.
void CEmoticonEditor::PickGif() {
    CPickFileDialog dialog;
    const std::string path =
        PickImageFile(dialog, m_gifButton, GetProgramSrcFolder() + "img/", FILTER_GIF);
    if (path.empty())
        return;
    m_gifPath = path;
    GetCurrentEmoticon().gifPath = path;
    m_gifView.LoadFile(path);
}

void CEmoticonEditor::PickSound() {
    CPickFileDialog dialog;
    const std::string path = PickImageFile(dialog, m_soundButton, "", FILTER_WAV);
    // A cancelled dialog keeps the sound chosen before, and lets a pick still being tried finish.
    if (path.empty())
        return;
    // A pick still being tried is dropped: the streamer has chosen again.
    m_soundPick.Cancel();
    // A sound that cannot play (an MP3 under a WAV name) is refused here rather than stored as an
    // emoticon that is silent on air.
    m_soundPick.CheckSound(m_soundButton, path, [this, path] {
        m_audioPath = path;
        GetCurrentEmoticon().audioPath = path;
    });
}

void CEmoticonEditor::Save() {
    // The name is checked first and gets the focus back; then the GIF. A sound is optional.
    if (IsBlankText(m_nameEdit.GetText())) {
        MessageBox(TEXT_ASK_NAME, TEXT_INFO_TITLE, MB_OK);
        m_nameEdit.SetFocus();
        return;
    }
    if (m_gifPath.empty()) {
        MessageBox(TEXT_ASK_GIF, TEXT_INFO_TITLE, MB_OK);
        return;
    }

    // The editor's own paths and row go in, not whatever a play has left in the shared state.
    CCurrentEmoticon& current = GetCurrentEmoticon();
    current.name = TrimText(m_nameEdit.GetText());
    current.gifPath = m_gifPath;
    current.audioPath = m_audioPath;
    current.editedId = m_editedId;
    current.tileIndex = m_tileIndex;
    // The scale edit shows percent (1 to 100) and the document holds per mille: 75 is stored as
    // 750, within LIMIT_EMOTICON_SCALE.
    current.sfbl = ReadEditNumber(m_scaleEdit) * 10;
    const std::uint32_t color = m_colorButton.GetColor();
    // No colour is stored as -1, the lowest tint LoadCurrentEmoticonFields lets through when the
    // document is played or edited again.
    current.ys = color == CColorButton::COLOR_NONE ? -1 : static_cast<std::int32_t>(color);
    current.bscd = ReadEditNumber(m_degreeEdit);
    if (m_onceRadio.IsChecked()) {
        current.type = EMOTICON_LIFE_ONCE;
        current.value = 1;
    } else if (m_countRadio.IsChecked()) {
        current.type = EMOTICON_LIFE_PASSES;
        current.value = ReadEditNumber(m_countEdit);
    } else {
        current.type = EMOTICON_LIFE_SECONDS;
        // The box keeps itself in range as the user types, but an emptied box is mended only
        // when the focus leaves it: it shows what is stored either way.
        current.value = std::clamp(ReadEditNumber(m_secondsEdit), 0, LIMIT_EMOTICON_SECONDS);
        m_secondsEdit.SetText(std::to_string(current.value));
    }
    // Every field must be set before this call, which writes the eight keys into the shared
    // document; any other key that document held stays in the text.
    const std::string documentText = BuildCurrentEmoticonDocument().ToText();

    // After an insert the new row's id is read back and raised with the event; Reset runs only
    // afterwards, because RaiseSaved reads m_editedId, m_tileIndex, the name and the GIF path that
    // Reset clears.
    if (m_editedId < 1) {
        if (!InsertEmoticon(current.name, documentText)) {
            MessageBox(TEXT_ADD_FAILED, TEXT_INFO_TITLE, MB_OK);
            return;
        }
        MessageBox(TEXT_ADD_OK, TEXT_INFO_TITLE, MB_OK);
        m_editedId = SelectLastEmoticonId();
        current.editedId = m_editedId;
        RaiseSaved(EMOTICON_SAVED_ADDED);
        Reset();
        return;
    }

    // An update of a row deleted meanwhile changes nothing and must not be reported as done.
    CSqlStatement row = SelectEmoticons(m_editedId);
    // The row is looked up and its statement finalized before the update runs; no row found fails
    // the save like a failed update.
    const bool rowExists = row.Step() == SQL_STEP_ROW;
    row.Finalize();
    if (!rowExists || !UpdateEmoticon(current.name, documentText, m_editedId)) {
        MessageBox(TEXT_CHANGE_FAILED, TEXT_INFO_TITLE, MB_OK);
        return;
    }
    MessageBox(TEXT_CHANGE_OK, TEXT_INFO_TITLE, MB_OK);
    RaiseSaved(EMOTICON_SAVED_CHANGED);
    Reset();
}

void CEmoticonEditor::RaiseSaved(int kind) {
    // The name and path come from the editor, not the shared state, which the name handler and
    // picks also write.
    const std::string name = TrimText(m_nameEdit.GetText());
    const std::string gifPath = m_gifPath;
    Raise(EVT_EMOTICON_SAVED, kind, m_editedId, m_tileIndex, name, gifPath);
}

// Id 0 and tile -1 mark a new emoticon, so the next save inserts. The name is cleared with its
// handler unbound, and a sound pick still being tried is dropped so that it cannot set a path
// after the reset.
void CEmoticonEditor::Reset() {
    CCurrentEmoticon& current = GetCurrentEmoticon();
    m_editedId = 0;
    m_tileIndex = -1;
    current.editedId = 0;
    current.tileIndex = -1;

    m_nameEdit.Unbind(EVT_TEXT_CHANGED);
    m_nameEdit.SetText("");
    BindNameEdit();
    m_gifView.LoadData({});
    m_gifPath.clear();
    m_soundPick.Cancel();
    m_audioPath.clear();
    current.gifPath.clear();
    current.audioPath.clear();

    m_scaleEdit.SetText("100");
    m_colorButton.SetColor(0);
    m_degreeEdit.SetText("0");

    m_onceRadio.SetChecked(true);
    m_countRadio.SetChecked(false);
    m_timeRadio.SetChecked(false);
    current.type = EMOTICON_LIFE_ONCE;
    current.value = 1;

    // The count edit is set to 2 here, while the constructor starts it at 1.
    m_countEdit.SetText("2");
    m_secondsEdit.SetText("3");
}

// The stored document goes through the shared loader, which holds its numbers in range and reads
// the GIF's bytes; the editor then mirrors the paths and fills its controls. The name is set with
// its handler unbound, so it is shown as stored.
void CEmoticonEditor::LoadForEdit(std::int32_t id, const std::string& documentText,
                                  std::int32_t tileIndex) {
    CJsonDocument document;
    document.Parse(documentText);
    m_editedId = id;
    m_tileIndex = tileIndex;
    CCurrentEmoticon& current = GetCurrentEmoticon();
    current.editedId = id;
    current.tileIndex = tileIndex;
    SetCurrentEmoticonDocument(document);
    LoadCurrentEmoticonFields();
    m_gifPath = current.gifPath;
    m_soundPick.Cancel();
    m_audioPath = current.audioPath;

    m_nameEdit.Unbind(EVT_TEXT_CHANGED);
    m_nameEdit.SetText(current.name);
    BindNameEdit();
    m_gifView.LoadData(current.gifBytes);
    // Per mille back to percent: 750 shows as 75.
    m_scaleEdit.SetText(std::to_string(current.sfbl / 10));
    m_colorButton.SetColor(static_cast<std::uint32_t>(current.ys));
    m_degreeEdit.SetText(std::to_string(current.bscd));

    m_onceRadio.SetChecked(current.type == EMOTICON_LIFE_ONCE);
    m_countRadio.SetChecked(current.type == EMOTICON_LIFE_PASSES);
    m_timeRadio.SetChecked(current.type == EMOTICON_LIFE_SECONDS);
    // Only the edit of the stored life mode is filled; the other keeps the text it had.
    if (current.type == EMOTICON_LIFE_PASSES)
        m_countEdit.SetText(std::to_string(current.value));
    else if (current.type == EMOTICON_LIFE_SECONDS)
        m_secondsEdit.SetText(std::to_string(current.value));
}
