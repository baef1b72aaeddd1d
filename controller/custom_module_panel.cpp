/*
 * Builds the panel on which the streamer composes one custom module of text, picture or video,
 * checks it and raises it as EVT_CUSTOM_MODULE_ADD. The constructor sets texts and binds events
 * with tag 0 before any window exists; OnCreate then creates the child controls, binds again with
 * the real tags, selects the text type and lays everything out, and LayOut runs again on each
 * resize. m_module collects the choice as the user works: its type from the radios, colour and
 * font from their buttons, paths from the dialogs, and width and height from two edits that keep
 * each other at 16 : 9.
 */
#include "controller/custom_module_panel.h"

#include "util/font_text.h"
#include "util/text_helpers.h"
#include "util/utf16.h"
#include "widgets/auto_layout.h"
#include "widgets/file_choosers.h"

#include <cmath>
#include <cstdlib>
#include <initializer_list>

namespace {

// Sizes closer than this count as equal in operator== and as whole numbers in FloorSize.
constexpr double SIZE_EPSILON = 1e-6;

double ReadEditDouble(const CEditBox& edit) {
    return std::strtod(edit.GetText().c_str(), nullptr);
}

// Whole part of a size, counting a value a hair below a whole number as that number.
long long FloorSize(double value) {
    const double whole = std::floor(value);
    // E.g. 224.9999995 gives 225 while 224.9 gives 224, so a size that lands a hair under a whole
    // number does not show one less.
    return value - whole >= 1.0 - SIZE_EPSILON ? static_cast<long long>(whole) + 1
                                               : static_cast<long long>(whole);
}

} // namespace

bool CCustomModule::operator==(const CCustomModule& other) const {
    // The sizes are doubles parsed with strtod, so they are compared within SIZE_EPSILON rather
    // than exactly.
    return type == other.type && text == other.text && picturePath == other.picturePath &&
           videoPath == other.videoPath && fontText == other.fontText && color == other.color &&
           std::fabs(width - other.width) <= SIZE_EPSILON &&
           std::fabs(height - other.height) <= SIZE_EPSILON;
}

CCustomModulePanel::CCustomModulePanel() : m_target(this) {
    m_caption.SetText("自\r\n定\r\n义\r\n区");
    m_textRadio.SetText("文字型");
    m_pictureRadio.SetText("图片型");
    m_videoRadio.SetText("视频型");
    m_textEdit.SetMultiLine(true);
    m_textEdit.SetMaxLength(LIMIT_TEXT_UNITS);
    m_fontButton.SetText("字体");
    m_pictureButton.SetText("选图片");
    m_videoButton.SetText("选视频");
    m_widthEdit.SetText(std::to_string(SIZE_DEFAULT_WIDTH));
    m_widthEdit.SetReadOnly(true);
    m_widthEdit.SetSpinRange(0, SIZE_SPIN_MAXIMUM);
    m_heightEdit.SetText(std::to_string(SIZE_DEFAULT_HEIGHT));
    m_heightEdit.SetReadOnly(true);
    m_heightEdit.SetSpinRange(0, SIZE_SPIN_MAXIMUM);
    m_addButton.SetText("加入");
    m_cancelButton.SetText("取消");
    m_clearButton.SetText("清除");
    Bind(EVT_CREATED, m_target, &CCustomModulePanel::OnCreate);
    Bind(EVT_RESIZED, m_target, &CCustomModulePanel::OnResize);
    BindEvents(false);
}

CCustomModulePanel::~CCustomModulePanel() {
    m_target.Detach();
}

void CCustomModulePanel::BindEvents(bool created) {
    // With created false every tag is 0, so the same list of bindings serves both the call from
    // the constructor and the one from OnCreate.
    const auto tag = [created](int real) { return created ? real : 0; };
    m_textRadio.Bind(EVT_CLICKED, m_target, &CCustomModulePanel::OnTypeClicked,
                     tag(CCustomModule::TYPE_TEXT));
    m_pictureRadio.Bind(EVT_CLICKED, m_target, &CCustomModulePanel::OnTypeClicked,
                        tag(CCustomModule::TYPE_PICTURE));
    m_videoRadio.Bind(EVT_CLICKED, m_target, &CCustomModulePanel::OnTypeClicked,
                      tag(CCustomModule::TYPE_VIDEO));
    m_fontButton.Bind(EVT_CLICKED, m_target, &CCustomModulePanel::OnButton, tag(TAG_FONT));
    // The colour button gets tag 1, the value OnColorChanged checks for; with tag 0 a change is
    // ignored.
    m_colorButton.Bind(EVT_COLOR_CHANGED, m_target, &CCustomModulePanel::OnColorChanged, tag(1));
    m_pictureButton.Bind(EVT_CLICKED, m_target, &CCustomModulePanel::OnButton, tag(TAG_PICTURE));
    m_videoButton.Bind(EVT_CLICKED, m_target, &CCustomModulePanel::OnButton, tag(TAG_VIDEO));
    m_widthEdit.Bind(EVT_TEXT_CHANGED, m_target, &CCustomModulePanel::OnSizeEdited, tag(TAG_WIDTH));
    m_heightEdit.Bind(EVT_TEXT_CHANGED, m_target, &CCustomModulePanel::OnSizeEdited,
                      tag(TAG_HEIGHT));
    m_addButton.Bind(EVT_CLICKED, m_target, &CCustomModulePanel::OnButton, tag(TAG_ADD));
    m_cancelButton.Bind(EVT_CLICKED, m_target, &CCustomModulePanel::OnButton, tag(TAG_CANCEL));
    m_clearButton.Bind(EVT_CLICKED, m_target, &CCustomModulePanel::OnButton, tag(TAG_CLEAR));
}

int CCustomModulePanel::OnCreate(CObjectBase&, int) {
    const std::string font = GetDefaultFontText();
    for (CWinControl* control : std::initializer_list<CWinControl*>{
             &m_caption, &m_textRadio, &m_pictureRadio, &m_videoRadio, &m_textEdit, &m_preview,
             &m_fontButton, &m_colorButton, &m_pictureButton, &m_videoButton, &m_widthEdit,
             &m_heightEdit, &m_addButton, &m_cancelButton, &m_clearButton}) {
        control->SetFont(font);
        // Each control starts at one pixel square at the corner; LayOut gives the real places
        // afterwards.
        control->Create(*this, 0, 0, 1, 1);
    }
    m_textEdit.SetToolTip("最大文本长度100字符，含符号");
    m_widthEdit.SetToolTip("图片或视频摆放的宽度");
    m_heightEdit.SetToolTip("图片或视频摆放的高度");
    BindEvents(true);
    // Starting on the text type hides the picture and video controls from the first layout on.
    SetModuleType(CCustomModule::TYPE_TEXT);
    InitAutoLayout(15);
    // m_module takes the sizes of the edits' default texts before any size edit has happened.
    m_module.width = ReadEditDouble(m_widthEdit);
    m_module.height = ReadEditDouble(m_heightEdit);
    LayOut();
    return 0;
}

int CCustomModulePanel::OnResize(CObjectBase&, int) {
    // Layout waits until OnCreate has created the controls, which it checks by the first radio
    // having a window.
    if (m_textRadio.HasWindow())
        LayOut();
    return 0;
}

void CCustomModulePanel::LayOut() {
    const int cw = g_layoutCharWidth;
    const int lh = g_layoutLineHeight;
    const int gapX = LAYOUT_GAP_X;
    const int gapY = LAYOUT_GAP_Y;

    const int radioTop = gapY;
    // The caption stands one character per line, so its width is that of one of its characters.
    const int captionWidth = MeasureTextWidth("自", m_caption.GetFont());
    const int radioLeft = gapX + captionWidth + gapX;
    const int radioWidth = GetCaptionWidth(m_textRadio);
    int y = radioTop;
    for (CRadioButton* radio : {&m_textRadio, &m_pictureRadio, &m_videoRadio}) {
        radio->Move(radioLeft, y, radioWidth, lh);
        y += lh + gapY;
    }
    const int radiosBottom = m_videoRadio.GetTop() + m_videoRadio.GetHeight();
    const int radiosHeight = radiosBottom - radioTop;
    // Half a line down, the caption ends with the radio buttons rather than below the panel.
    m_caption.Move(gapX, radioTop + lh / 2, captionWidth, radiosHeight - lh / 2);

    const int areaLeft = radioLeft + radioWidth + gapX;
    // The text and preview area is 16 : 9 to the radio column's height, dividing first; e.g. a
    // height of 100 gives 100 / 9 * 16 = 176, not 177.
    const int areaWidth = radiosHeight / 9 * 16;
    m_textEdit.Move(areaLeft, radioTop, areaWidth, radiosHeight);
    // The edit and the preview share one place; SetModuleType shows only one of them.
    m_preview.Move(areaLeft, radioTop, areaWidth, radiosHeight);

    const int columnLeft = areaLeft + areaWidth + gapX;
    // The column is the picture button's text width in UTF-16 units plus one, in layout character
    // widths; its three characters give 4 × cw.
    const int columnWidth = static_cast<int>(CountUtf16Units(m_pictureButton.GetText()) + 1) * cw;
    const int secondRow = radioTop + lh + gapY;
    const int thirdRow = secondRow + lh + gapY;
    // The font, picture and video buttons share the top row, and the colour button and width edit
    // the second; for each type only one control of each row is visible.
    m_fontButton.Move(columnLeft, radioTop, columnWidth, lh);
    m_colorButton.Move(columnLeft, secondRow, columnWidth, lh);
    m_pictureButton.Move(columnLeft, radioTop, columnWidth, lh);
    m_videoButton.Move(columnLeft, radioTop, columnWidth, lh);
    m_widthEdit.Move(columnLeft, secondRow, columnWidth, lh);
    m_heightEdit.Move(columnLeft, thirdRow, columnWidth, lh);

    const int buttonLeft = columnLeft + columnWidth + gapX;
    // The add button's two characters give 3 × cw, and the cancel and clear buttons take the same
    // width.
    const int buttonWidth = static_cast<int>(CountUtf16Units(m_addButton.GetText()) + 1) * cw;
    m_addButton.Move(buttonLeft, radioTop, buttonWidth, lh);
    m_cancelButton.Move(buttonLeft, secondRow, buttonWidth, lh);
    m_clearButton.Move(buttonLeft, thirdRow, buttonWidth, lh);

    // Sizing the panel raises the resized event again; the layout then comes out the same.
    SetSize(buttonLeft + buttonWidth + gapX, radiosBottom + gapY);
}

int CCustomModulePanel::OnTypeClicked(CObjectBase&, int type) {
    SetModuleType(type);
    return 0;
}

void CCustomModulePanel::SetModuleType(int type) {
    // Types outside TYPE_TEXT to TYPE_VIDEO leave the panel as it is.
    if (type < CCustomModule::TYPE_TEXT || type > CCustomModule::TYPE_VIDEO)
        return;
    m_module.type = type;
    m_textRadio.SetChecked(type == CCustomModule::TYPE_TEXT);
    m_pictureRadio.SetChecked(type == CCustomModule::TYPE_PICTURE);
    m_videoRadio.SetChecked(type == CCustomModule::TYPE_VIDEO);
    const bool text = type == CCustomModule::TYPE_TEXT;
    m_textEdit.SetVisible(text);
    m_fontButton.SetVisible(text);
    m_colorButton.SetVisible(text);
    m_preview.SetVisible(!text);
    // The size edits show only for picture and video modules, beside the preview.
    m_widthEdit.SetVisible(!text);
    m_heightEdit.SetVisible(!text);
    m_pictureButton.SetVisible(type == CCustomModule::TYPE_PICTURE);
    m_videoButton.SetVisible(type == CCustomModule::TYPE_VIDEO);
}

int CCustomModulePanel::OnColorChanged(CObjectBase&, int tag) {
    if (tag != 1)
        return 0;
    const std::uint32_t color = m_colorButton.GetColor();
    // The button's "no colour" value is stored as -1, the value the settings' colour range keeps
    // for "no colour chosen".
    m_module.color = color == CColorButton::COLOR_NONE ? -1 : static_cast<int>(color);
    return 0;
}

void CCustomModulePanel::SetSizeEditQuietly(CEditBox& edit, int tag, double value) {
    // Unbinding first keeps SetText from raising OnSizeEdited for this edit, which would set the
    // other size again and bounce between the two.
    edit.Unbind(EVT_TEXT_CHANGED);
    // Only the edit's text changes here; m_module's size for this edit is read again from that
    // text when the module is added.
    edit.SetText(std::to_string(FloorSize(value)));
    edit.Bind(EVT_TEXT_CHANGED, m_target, &CCustomModulePanel::OnSizeEdited, tag);
}

int CCustomModulePanel::OnSizeEdited(CObjectBase&, int tag) {
    // Each size follows the other at 16 : 9.
    if (tag == TAG_WIDTH) {
        m_module.width = ReadEditDouble(m_widthEdit);
        // E.g. a width of 400 gives 400 × 0.0625 × 9 = 225 in the height edit.
        SetSizeEditQuietly(m_heightEdit, TAG_HEIGHT, m_module.width * 0.0625 * 9);
    } else if (tag == TAG_HEIGHT) {
        m_module.height = ReadEditDouble(m_heightEdit);
        // E.g. a height of 225 gives 225 / 9 × 16 = 400 in the width edit.
        SetSizeEditQuietly(m_widthEdit, TAG_WIDTH, m_module.height / 9 * 16);
    }
    return 0;
}

int CCustomModulePanel::OnButton(CObjectBase&, int tag) {
    switch (tag) {
    case TAG_FONT: {
        // A cancelled dialog keeps the font chosen before.
        const std::string fontText = ChooseFontTextFromDefault(m_fontButton);
        if (fontText.empty())
            break;
        m_module.fontText = fontText;
        m_textEdit.SetFont(m_module.fontText);
        break;
    }
    case TAG_PICTURE: {
        CPickFileDialog dialog;
        const std::string path = PickImageFile(dialog, m_pictureButton, "", FILTER_ALL_PICTURES);
        // A cancelled dialog keeps the picture chosen before.
        if (path.empty())
            break;
        m_module.picturePath = path;
        CheckPickedPictureShown(m_pictureButton, m_module.picturePath);
        m_preview.ShowFile(m_module.picturePath);
        break;
    }
    case TAG_VIDEO: {
        CPickFileDialog dialog;
        const std::string path = PickImageFile(dialog, m_videoButton, "", FILTER_VIDEOS);
        // A cancelled dialog keeps the video chosen before, and lets a pick still being tried
        // finish.
        if (path.empty())
            break;
        // A pick still being tried is dropped: the streamer has chosen again.
        m_videoPick.Cancel();
        // A video that cannot play is refused here: the one chosen before stays, so "加入" never
        // puts a black box on air.
        m_videoPick.CheckVideo(m_videoButton, path, [this, path] {
            // The path and the preview change together, and only in this callback, once the video
            // has been checked.
            m_module.videoPath = path;
            m_preview.ShowFile(path);
        });
        break;
    }
    case TAG_ADD:
        if (m_textRadio.IsChecked()) {
            // Only a text module takes the edit's text, trimmed, so blank text is refused with a
            // tip and nothing is raised.
            const std::string text = TrimText(m_textEdit.GetText());
            if (text.empty()) {
                m_textEdit.ShowBalloonTip("提示:", TEXT_CUSTOM_ENTER_TEXT);
                break;
            }
            m_module.text = text;
        }
        // A picture or video module needs a chosen file; the message stops the add and leaves the
        // panel as it is.
        if (m_pictureRadio.IsChecked() && m_module.picturePath.empty()) {
            MessageBox(TEXT_CUSTOM_PICK_PICTURE, "信息:", MB_OK);
            break;
        }
        if (m_videoRadio.IsChecked() && m_module.videoPath.empty()) {
            MessageBox(TEXT_CUSTOM_PICK_VIDEO, "信息:", MB_OK);
            break;
        }
        // The sizes are read again from the edits, so the raised module carries what the edits
        // show, including the side set through 16 : 9.
        m_module.width = ReadEditDouble(m_widthEdit);
        m_module.height = ReadEditDouble(m_heightEdit);
        Raise(EVT_CUSTOM_MODULE_ADD, m_module);
        break;
    case TAG_CANCEL:
        // Cancel resets only the type, the text edit and the preview; m_module keeps its paths,
        // font, colour and sizes.
        m_videoPick.Cancel();
        SetModuleType(CCustomModule::TYPE_TEXT);
        m_textEdit.SetText("");
        m_preview.Clear();
        break;
    case TAG_CLEAR:
        // Clearing all modules is raised only after the streamer answers yes.
        if (MessageBox(TEXT_CUSTOM_CLEAR_QUESTION, "询问:", MB_YESNO | MB_ICONQUESTION) == IDYES)
            Raise(EVT_CUSTOM_MODULES_CLEAR);
        break;
    default:
        break;
    }
    return 0;
}
