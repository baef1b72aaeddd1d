/*
 * Builds and runs the magic-sensing game's controls. The constructor sets captions and binds every
 * control with tag 0; OnCreate lays the controls out, shows the stored settings and only then
 * binds the real tags, so filling the controls writes nothing back. Edits, colour buttons and the
 * font and picture choosers store each change in the settings at once, and the game's buttons
 * raise the panel's events with values read back from those settings. Start, ShowResult and the
 * clear button move m_answers.running between 0 and 1, and UpdateButtons derives the enabled state
 * of 开始, 显示结果 and 清除 from it and from the rule kind.
 */
#include "panels/magic_sensing_panel.h"

#include "config/settings.h"
#include "displays/live_room_stage.h"
#include "platform/drawing/resources.h"
#include "platform/system/files.h"
#include "util/font_text.h"
#include "util/text_helpers.h"
#include "widgets/auto_layout.h"
#include "widgets/file_choosers.h"

#include "config/constants.h"

#include <cstdlib>

namespace {

// Holds the preview's picture path; the picture chooser writes it next to the rule image, and
// OnCreate shows it in the preview first.
constexpr const char* KEY_RULE_PICTURE = "rul_img";
// Same key the settings file reads as the rule type; SetRuleType writes it here directly.
constexpr const char* KEY_RULE_TYPE = "sq_type";
constexpr std::uint32_t COLOR_PREVIEW = 0xC0C0C0;
constexpr int SPIN_BRIGHTNESS_MIN = MAGIC_BRIGHTNESS_MIN;
constexpr int SPIN_BRIGHTNESS_MAX = MAGIC_BRIGHTNESS_MAX;
constexpr int SPIN_SECONDS_MIN = MAGIC_CLEAR_SECONDS_MIN;
constexpr int SPIN_SECONDS_MAX = MAGIC_CLEAR_SECONDS_MAX;
// Used by ShowResult when both the stored clear time and the edit read 0.
constexpr int SECONDS_FALLBACK = 5;

// A spin edit's number: leading decimal digits after an optional sign, 0 when there are none.
int ReadEditNumber(const CEditBox& edit) {
    const std::string text = edit.GetText();
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    // Accumulation stops at 2147483648 so long digit runs cannot overflow, which still lets a
    // negative result reach INT_MIN. Examples: "  -12px" gives -12; "99999999999" caps at
    // 2147483648 and is then clamped to 2147483647; "-99999999999" ends at -2147483648.
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > 2147483648LL)
            value = 2147483648LL;
    }
    if (negative)
        value = -value;
    if (value > 2147483647LL)
        value = 2147483647LL;
    return static_cast<int>(value);
}

// The colour button's "no colour" travels as -1.
int ToStoredColor(const CColorButton& button) {
    const std::uint32_t color = button.GetColor();
    return color == CColorButton::COLOR_NONE ? -1 : static_cast<int>(color);
}

// The stored -1 reaches the button as its unsigned bit pattern, 0xFFFFFFFF.
void ShowStoredColor(CColorButton& button, int stored) {
    button.SetColor(static_cast<std::uint32_t>(stored));
}

} // namespace

// m_target is built with this panel so the bound member handlers run on it; the destructor
// detaches it.
CMagicSensingPanel::CMagicSensingPanel() : m_target(this) {
    m_textRadio.SetText("文字");
    m_pictureRadio.SetText("图片");
    m_ruleLabel.SetText("规则:");
    m_ruleLabel.SetAlignment(CLabel::ALIGN_RIGHT);
    m_ruleEdit.SetMultiLine(true);
    m_ruleFontButton.SetText("字体");
    m_pictureButton.SetText("选图");
    m_preview.SetBackgroundColor(COLOR_PREVIEW);
    m_preview.SetBackgroundStretch(true);
    m_brightnessLabel.SetText("加亮:");
    m_brightnessLabel.SetAlignment(CLabel::ALIGN_LEFT);
    m_brightnessEdit.SetText("0");
    m_brightnessEdit.SetReadOnly(true);
    m_brightnessEdit.SetSpinRange(SPIN_BRIGHTNESS_MIN, SPIN_BRIGHTNESS_MAX);
    m_clearTimeLabel.SetText("清屏时间:");
    m_clearTimeLabel.SetAlignment(CLabel::ALIGN_RIGHT);
    m_clearTimeEdit.SetText("5");
    m_clearTimeEdit.SetReadOnly(true);
    m_clearTimeEdit.SetSpinRange(SPIN_SECONDS_MIN, SPIN_SECONDS_MAX);
    m_startButton.SetText("开始");
    m_resultFontButton.SetText("字体");
    m_resultButton.SetText("显示结果");
    m_clearButton.SetText("清除");
    Bind(EVT_CREATED, m_target, &CMagicSensingPanel::OnCreate);
    // First binding pass with tag 0: no handler acts on tag 0, so events raised while the controls
    // are being set up do nothing.
    BindEvents(false);
}

CMagicSensingPanel::~CMagicSensingPanel() {
    m_target.Detach();
}

void CMagicSensingPanel::BindEvents(bool created) {
    // Maps each real tag to 0 when created is false, so one binding list serves both passes.
    const auto tag = [created](int real) { return created ? real : 0; };
    m_textRadio.Bind(EVT_CLICKED, m_target, &CMagicSensingPanel::OnRuleKindClicked, tag(KIND_TEXT));
    m_pictureRadio.Bind(EVT_CLICKED, m_target, &CMagicSensingPanel::OnRuleKindClicked,
                        tag(KIND_PICTURE));
    m_ruleEdit.Bind(EVT_TEXT_CHANGED, m_target, &CMagicSensingPanel::OnEditChanged,
                    tag(TAG_RULE_TEXT));
    m_brightnessEdit.Bind(EVT_TEXT_CHANGED, m_target, &CMagicSensingPanel::OnEditChanged,
                          tag(TAG_BRIGHTNESS));
    m_clearTimeEdit.Bind(EVT_TEXT_CHANGED, m_target, &CMagicSensingPanel::OnEditChanged,
                         tag(TAG_CLEAR_TIME));
    m_ruleColorButton.Bind(EVT_COLOR_CHANGED, m_target, &CMagicSensingPanel::OnColorChanged,
                           tag(TAG_RULE_COLOR));
    m_resultColorButton.Bind(EVT_COLOR_CHANGED, m_target, &CMagicSensingPanel::OnColorChanged,
                             tag(TAG_RESULT_COLOR));
    m_ruleFontButton.Bind(EVT_CLICKED, m_target, &CMagicSensingPanel::OnButton, tag(TAG_RULE_FONT));
    m_pictureButton.Bind(EVT_CLICKED, m_target, &CMagicSensingPanel::OnButton,
                         tag(TAG_PICK_PICTURE));
    m_startButton.Bind(EVT_CLICKED, m_target, &CMagicSensingPanel::OnButton, tag(TAG_START));
    m_resultFontButton.Bind(EVT_CLICKED, m_target, &CMagicSensingPanel::OnButton,
                            tag(TAG_RESULT_FONT));
    m_resultButton.Bind(EVT_CLICKED, m_target, &CMagicSensingPanel::OnButton, tag(TAG_RESULT));
    m_clearButton.Bind(EVT_CLICKED, m_target, &CMagicSensingPanel::OnButton, tag(TAG_CLEAR));
}

// An empty path falls back to the built-in rule picture resource, matching the empty-path meaning
// of EVT_MAGIC_RULE_IMAGE.
void CMagicSensingPanel::ShowPreviewPicture(const std::string& path) {
    if (path.empty())
        m_preview.SetBackgroundResource(RESOURCE_MAGIC_RULE);
    else
        m_preview.SetBackgroundFile(path);
}

int CMagicSensingPanel::OnCreate(CObjectBase&, int) {
    // A window made again (the controller re-opened) starts from the stored settings, which
    // are shown without being written back.
    BindEvents(false);
    // Every size below is a multiple of these two globals.
    const int cw = g_layoutCharWidth;
    const int lh = g_layoutLineHeight;

    CreateControlBeside(*this, m_textRadio, nullptr, nullptr, 3 * cw, lh, "", true);
    // Three characters leave no room for the radio button's mark beside its caption.
    m_textRadio.SetWidth(GetCaptionWidth(m_textRadio));
    CreateControlBeside(*this, m_pictureRadio, &m_textRadio, nullptr, 3 * cw, lh, "", true);
    m_pictureRadio.SetWidth(GetCaptionWidth(m_pictureRadio));
    // The hint label starts one pixel wide; its width is set once the panel's width is known.
    CreateControlBeside(*this, m_hintLabel, &m_pictureRadio, nullptr, 1, lh, "", true);

    CreateControlBeside(*this, m_ruleLabel, nullptr, &m_textRadio, 4 * cw, lh, "", true);
    CreateControlBeside(*this, m_ruleEdit, &m_ruleLabel, &m_textRadio, 46 * cw, 5 * lh, "", true);
    // The preview takes the same place as the rule edit; SetRuleType makes only one of them
    // visible.
    CreateControlBeside(*this, m_preview, &m_ruleLabel, &m_textRadio, 46 * cw, 6 * lh,
                        "显示图片文件预览", false);
    // Shows the picture under rul_img first; a stored rule image, if any, replaces it further
    // down.
    ShowPreviewPicture(ReadConfigText(KEY_RULE_PICTURE, ""));

    CreateControlBeside(*this, m_ruleFontButton, &m_ruleEdit, &m_textRadio, 3 * cw, lh, "字体设置",
                        true);
    CreateControlBeside(*this, m_ruleColorButton, &m_ruleEdit, &m_ruleFontButton, 3 * cw, lh,
                        "设置文字颜色", false);
    CreateControlBeside(*this, m_pictureButton, &m_ruleEdit, &m_textRadio, 3 * cw, lh,
                        "选择图片文件支持gif文件", true);
    CreateControlBeside(*this, m_brightnessLabel, &m_ruleEdit, &m_pictureButton, 2 * cw, lh, "",
                        true);
    CreateControlBeside(*this, m_brightnessEdit, &m_ruleEdit, &m_brightnessLabel, 2 * cw, lh,
                        "加亮度,值越大越亮，0为正常，越小越暗", true);

    // The panel ends 5 pixels past the rule font button's right edge, and the hint label stretches
    // to 5 pixels short of that edge.
    const int width = m_ruleFontButton.GetLeft() + m_ruleFontButton.GetWidth() + 5;
    SetWidth(width);
    m_hintLabel.SetWidth(width - 5 - m_hintLabel.GetLeft());

    // The bottom row starts 10 pixels under the preview, which is one line taller than the rule
    // edit.
    const int y = m_preview.GetTop() + m_preview.GetHeight() + 10;
    CreateControlAt(*this, m_clearTimeLabel, (width - 23 * cw - 35) / 2, y, 6 * cw, lh, "", true);
    CreateControlBeside(*this, m_clearTimeEdit, &m_clearTimeLabel, nullptr, 3 * cw, lh,
                        "单位秒,结果显示多久消失", true);
    // Puts the edit back on the row's y while keeping the left that CreateControlBeside gave it.
    m_clearTimeEdit.SetPosition(m_clearTimeEdit.GetLeft(), y);
    CreateControlAt(*this, m_startButton,
                    m_clearTimeEdit.GetLeft() + m_clearTimeEdit.GetWidth() + 2 * cw, y, 3 * cw, lh,
                    "加载所有物料准备开始", true);
    CreateControlAt(*this, m_resultFontButton,
                    m_startButton.GetLeft() + m_startButton.GetWidth() + 5, y, 3 * cw, lh,
                    "为显示结果文本选择字体", true);
    CreateControlAt(*this, m_resultColorButton,
                    m_resultFontButton.GetLeft() + m_resultFontButton.GetWidth() + 5, y, 3 * cw, lh,
                    "为显示结果文本选择颜色", false);
    CreateControlAt(*this, m_resultButton,
                    m_resultColorButton.GetLeft() + m_resultColorButton.GetWidth() + 2 * cw, y,
                    5 * cw, lh, "立即显示当前结果", true);
    CreateControlAt(*this, m_clearButton, m_resultButton.GetLeft() + m_resultButton.GetWidth() + 5,
                    y, 3 * cw, lh, "结整当前直播,清除直播间", true);
    // The panel ends 10 pixels below the bottom row.
    SetHeight(m_startButton.GetTop() + m_startButton.GetHeight() + 10);

    // Loads the phrases ShowResult picks from; with an empty list the answer sent is an empty
    // string.
    m_answers.LoadBuiltInAnswers();

    // Filled before the real tags are bound: showing the stored settings writes nothing back.
    m_ruleEdit.SetText(ReadMagicRuleText());
    const std::string image = ReadMagicRuleImage();
    if (!image.empty())
        m_preview.SetBackgroundFile(image);
    ShowStoredColor(m_ruleColorButton, ReadMagicRuleColor());
    ShowStoredColor(m_resultColorButton, ReadMagicResultColor());
    m_brightnessEdit.SetText(std::to_string(ReadMagicBrightness()));
    m_clearTimeEdit.SetText(std::to_string(ReadMagicClearSeconds()));
    BindEvents(true);

    // The kind is applied after the real tags are bound; SetRuleType also stores the kind and, for
    // a text rule, puts the default rule into an empty edit.
    SetRuleType(ReadMagicRuleType());
    UpdateButtons();
    return 0;
}

// A kind other than KIND_TEXT or KIND_PICTURE unchecks both radios, hides both groups of controls
// and leaves the hint as it was, yet is still stored.
void CMagicSensingPanel::SetRuleType(int kind) {
    m_textRadio.SetChecked(kind == KIND_TEXT);
    m_pictureRadio.SetChecked(kind == KIND_PICTURE);
    WriteConfigInt(KEY_RULE_TYPE, kind);

    // ReadMagicRuleFont already falls back to the default font when the key is missing; this check
    // covers a stored empty font.
    const std::string font = ReadMagicRuleFont();
    m_ruleEdit.SetFont(font.empty() ? GetDefaultFontText() : font);

    for (CWinControl* control :
         std::initializer_list<CWinControl*>{&m_ruleEdit, &m_ruleFontButton, &m_ruleColorButton})
        control->SetVisible(kind == KIND_TEXT);
    for (CWinControl* control : std::initializer_list<CWinControl*>{
             &m_pictureButton, &m_preview, &m_brightnessLabel, &m_brightnessEdit})
        control->SetVisible(kind == KIND_PICTURE);

    if (m_textRadio.IsChecked()) {
        const std::string stored = ReadMagicRuleText();
        // A multi-line box raises nothing when the program sets its text.
        m_ruleEdit.SetText(stored.empty() ? g_magicDefaultRule : stored);
        m_hintLabel.SetText(TEXT_MAGIC_HINT_TEXT);
    } else if (m_pictureRadio.IsChecked()) {
        m_hintLabel.SetText(TEXT_MAGIC_HINT_PICTURE);
    }
}

// Example: while a game runs, 开始 stays enabled only for a text rule whose edit is blank; when no
// game runs, 开始 is enabled and 显示结果 and 清除 are disabled.
void CMagicSensingPanel::UpdateButtons() {
    const bool running = m_answers.running == 1;
    const bool startDisabled =
        (m_textRadio.IsChecked() && !IsBlankText(m_ruleEdit.GetText()) && running) ||
        (m_pictureRadio.IsChecked() && running);
    m_startButton.SetDisabled(startDisabled);
    m_resultButton.SetDisabled(!running);
    m_clearButton.SetDisabled(!running);
}

int CMagicSensingPanel::RaiseRuleImage(const std::string& path, int brightness) {
    // Returns whatever Raise returns for the event.
    return Raise(EVT_MAGIC_RULE_IMAGE, path, brightness);
}

int CMagicSensingPanel::OnRuleKindClicked(CObjectBase&, int tag) {
    // Tag 0 from the first binding pass ends here without effect.
    if (tag != KIND_TEXT && tag != KIND_PICTURE)
        return 0;
    SetRuleType(tag);
    UpdateButtons();
    return 0;
}

int CMagicSensingPanel::OnEditChanged(CObjectBase&, int tag) {
    switch (tag) {
    case TAG_CLEAR_TIME:
        // Values are stored as parsed from the edit; reading them back clamps them to the
        // settings' ranges.
        WriteMagicClearSeconds(ReadEditNumber(m_clearTimeEdit));
        break;
    case TAG_BRIGHTNESS:
        WriteMagicBrightness(ReadEditNumber(m_brightnessEdit));
        break;
    case TAG_RULE_TEXT:
        // Every change stores the rule through WriteMagicRuleText, which truncates and encodes it,
        // and may re-enable 开始.
        WriteMagicRuleText(m_ruleEdit.GetText());
        UpdateButtons();
        break;
    default:
        break;
    }
    return 0;
}

int CMagicSensingPanel::OnColorChanged(CObjectBase&, int tag) {
    if (tag == TAG_RULE_COLOR) {
        // A button with no colour is stored as -1, which Start later replaces with the button's
        // colour.
        WriteMagicRuleColor(ToStoredColor(m_ruleColorButton));
        // A new colour can be put on air at once with 开始.
        const bool empty = m_ruleEdit.GetText().empty();
        // With a rule typed, 开始 is enabled and 显示结果 disabled; with an empty edit it is the other
        // way round.
        m_startButton.SetDisabled(empty);
        m_resultButton.SetDisabled(!empty);
    } else if (tag == TAG_RESULT_COLOR) {
        WriteMagicResultColor(ToStoredColor(m_resultColorButton));
    }
    return 0;
}

int CMagicSensingPanel::OnButton(CObjectBase&, int tag) {
    switch (tag) {
    case TAG_RULE_FONT: {
        // The chooser starts from the stored font; an empty result is taken as cancel.
        const std::string font = ChooseFontText(m_ruleFontButton, ReadMagicRuleFont());
        // Cancel keeps the font the streamer chose before.
        if (font.empty())
            break;
        m_ruleEdit.SetFont(font);
        WriteMagicRuleFont(font);
        // After a font change 开始 and 清除 are enabled and 显示结果 disabled until UpdateButtons runs
        // again.
        m_startButton.SetDisabled(false);
        m_clearButton.SetDisabled(false);
        m_resultButton.SetDisabled(true);
        break;
    }
    case TAG_PICK_PICTURE: {
        CPickFileDialog dialog;
        const std::string path = PickImageFile(dialog, m_pictureButton, "", FILTER_ALL_PICTURES);
        // Nothing chosen changes nothing: neither the stored picture nor the rule on air.
        if (path.empty())
            break;
        // The path goes to both the rule image setting and rul_img, so the next OnCreate shows it
        // through either.
        WriteMagicRuleImage(path);
        WriteConfigText(KEY_RULE_PICTURE, path);
        // A picture that cannot be shown leaves the rule on air as it is.
        const bool shown = CheckPickedPictureShown(m_pictureButton, path);
        // The preview takes the path even when the check failed.
        ShowPreviewPicture(path);
        if (m_answers.running == 1 && shown)
            RaiseRuleImage(ReadMagicRuleImage(), ReadMagicBrightness());
        UpdateButtons();
        break;
    }
    case TAG_START:
        Start();
        break;
    case TAG_RESULT_FONT: {
        const std::string font = ChooseFontText(m_resultFontButton, ReadMagicResultFont());
        if (!font.empty())
            WriteMagicResultFont(font);
        break;
    }
    case TAG_RESULT:
        ShowResult();
        break;
    case TAG_CLEAR:
        // Raises the clear event before marking the game stopped, then UpdateButtons disables 显示结果
        // and 清除.
        Raise(EVT_MAGIC_CLEAR);
        m_answers.running = 0;
        UpdateButtons();
        break;
    default:
        break;
    }
    return 0;
}

void CMagicSensingPanel::Start() {
    if (m_textRadio.IsChecked()) {
        // The trimmed rule is stored first and read back, so the rule put on air is the stored,
        // possibly truncated, text.
        WriteMagicRuleText(TrimText(m_ruleEdit.GetText()));
        const std::string rule = ReadMagicRuleText();
        if (rule.empty()) {
            // Returns with running unchanged, so a blank rule never starts a game.
            m_ruleEdit.ShowBalloonTip("提示:", TEXT_MAGIC_ENTER_RULE);
            m_ruleEdit.SetFocus();
            return;
        }
        // Fills in settings never stored: the event always carries a font, and a colour taken from
        // the button when the stored one is -1.
        if (ReadMagicRuleFont().empty())
            WriteMagicRuleFont(GetDefaultFontText());
        if (ReadMagicRuleColor() == -1)
            WriteMagicRuleColor(ToStoredColor(m_ruleColorButton));
        Raise(EVT_MAGIC_RULE_TEXT, rule, ReadMagicRuleFont(), ReadMagicRuleColor());
    } else if (m_pictureRadio.IsChecked()) {
        const std::string image = ReadMagicRuleImage();
        // A stored path whose file no longer exists counts as no picture.
        const bool missing = image.empty() || !FileExists(image);
        // Any answer but Yes leaves the room and running untouched.
        if (missing && MessageBox(TEXT_MAGIC_DEFAULT_PICTURE_QUESTION,
                                  "询问:", MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
        if (CLiveRoomStage* room = m_room)
            room->ClearSprites(CLEAR_SCOPE_CONTENT);
        // An empty path asks for the built-in rule picture.
        RaiseRuleImage(missing ? std::string() : image, ReadMagicBrightness());
    }
    // Also reached when neither radio is checked, so the game then counts as running without any
    // event raised.
    m_answers.running = 1;
    UpdateButtons();
}

void CMagicSensingPanel::ShowResult() {
    // Example: stored time 0 and edit "0" makes the edit show 5 and stores 5; stored time 0 and
    // edit "8" stores 8; a nonzero stored time is used as it is.
    if (ReadMagicClearSeconds() == 0) {
        if (ReadEditNumber(m_clearTimeEdit) == 0)
            m_clearTimeEdit.SetText(std::to_string(SECONDS_FALLBACK));
        WriteMagicClearSeconds(ReadEditNumber(m_clearTimeEdit));
    }
    if (ReadMagicResultFont().empty())
        WriteMagicResultFont(GetDefaultFontText());
    // A stored result colour of 0 is replaced with the button's colour.
    if (ReadMagicResultColor() == 0)
        WriteMagicResultColor(ToStoredColor(m_resultColorButton));
    // Brightness 0 is likewise taken from the edit, though the result event does not carry it.
    if (ReadMagicBrightness() == 0)
        WriteMagicBrightness(ReadEditNumber(m_brightnessEdit));
    // The answer depends on the clock at the moment of the click, through PickAnswer.
    Raise(EVT_MAGIC_RESULT, m_answers.PickAnswer(), ReadMagicResultFont(), ReadMagicResultColor(),
          ReadMagicClearSeconds());
}
