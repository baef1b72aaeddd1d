/*
 * Lays out child controls on a shared row grid. Each rectangle comes from optional left and upper
 * neighbours plus the program-wide metrics that InitAutoLayout fills. The rectangle then goes to
 * Create for a new control or to Move for an existing one. ComputeBeside combines RightOf,
 * TopBeside, ResolveWidth and ResolveHeight, and the Create and Place variants differ mainly in
 * what they do with its result. The globals start at 0, so until InitAutoLayout runs every default
 * width, height and gap is 0.
 */
#include "widgets/auto_layout.h"

#include "platform/controls/button_base.h"
#include "platform/controls/radio_button.h"
#include "platform/controls/win_control.h"
#include "util/font_text.h"
#include "util/utf16.h"

#include <algorithm>

int g_layoutCharWidth = 0;
int g_layoutLineHeight = 0;
int g_layoutGapX = 0;
int g_layoutGapY = 0;
int g_layoutTop = 0;
std::string g_layoutFontText;

namespace {

// The four values handed in this order to Create or Move.
struct CLayoutRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// Only exactly 0 selects the caption width; any other value, negative ones included, is used as
// given.
int ResolveWidth(const CWinControl& control, int width) {
    return width != 0 ? width : GetCaptionWidth(control);
}

int ResolveHeight(int height) {
    return height != 0 ? height : g_layoutLineHeight;
}

int RightOf(const CWinControl* left) {
    if (left == nullptr)
        return g_layoutGapX;
    return left->GetLeft() + left->GetWidth() + g_layoutGapX;
}

int BelowOf(const CWinControl* upper) {
    // Needs a non-null upper neighbour; both callers test for null first.
    return upper->GetTop() + upper->GetHeight() + g_layoutGapY;
}

// Without an upper neighbour a control of its own height sits centred on the first line; the
// division truncates toward zero, so a control lower than a line starts above the parent's top.
int TopBeside(const CWinControl* upper, int height) {
    if (upper != nullptr)
        return BelowOf(upper);
    // Height 0, or a height equal to one line, takes the top gap. With a line height of 24, height
    // 30 gives top 3 and height 20 gives top -2.
    if (height != 0 && height != g_layoutLineHeight)
        return (height - g_layoutLineHeight) / 2;
    return g_layoutGapY;
}

CLayoutRect ComputeBeside(const CWinControl& control, const CWinControl* left,
                          const CWinControl* upper, int width, int height) {
    CLayoutRect rect;
    rect.width = ResolveWidth(control, width);
    // TopBeside sees the height before ResolveHeight fills it in, so an omitted height never
    // causes centring.
    rect.top = TopBeside(upper, height);
    rect.left = RightOf(left);
    rect.height = ResolveHeight(height);
    return rect;
}

void CreateInParent(const CWinControl& parent, CWinControl& control, const CLayoutRect& rect,
                    const std::string& toolTip, bool useLayoutFont) {
    control.Create(parent, rect.left, rect.top, rect.width, rect.height, CONTROL_ID_AUTO);
    if (!toolTip.empty())
        control.SetToolTip(toolTip);
    // After InitAutoLayout this holds the default font text, which need not be the font the
    // metrics were measured in.
    if (useLayoutFont)
        control.SetFont(g_layoutFontText);
}

} // namespace

int GetRight(const CWinControl& control) {
    return control.GetLeft() + control.GetWidth();
}

int GetBottom(const CWinControl& control) {
    return control.GetTop() + control.GetHeight();
}

int GetCaptionWidth(const std::string& caption) {
    // Example: "确定" is 2 units, so with a char width of 16 the width is (2 + 1) × 16 = 48. A
    // character outside the BMP counts as two units.
    return (static_cast<int>(CountUtf16Units(caption)) + 1) * g_layoutCharWidth;
}

int GetCaptionWidth(const CWinControl& control) {
    // One character more than the caption leaves no room for the mark of a check box or radio
    // button beside a short caption: those are never narrower than mark and caption together.
    const int width = GetCaptionWidth(control.GetText());
    if (const auto* button = dynamic_cast<const CButtonBase*>(&control);
        button &&
        (dynamic_cast<const CCheckBox*>(button) || dynamic_cast<const CRadioButton*>(button)))
        return std::max(width, button->GetCaptionFitWidth());
    return width;
}

CSizeValue GetLayoutCharSize() {
    // Fills the font text on first use, so measuring works even before InitAutoLayout has run.
    if (g_layoutFontText.empty())
        g_layoutFontText = GetDefaultFontText();
    return MeasureText("字", g_layoutFontText);
}

void InitAutoLayout(int top) {
    // Measured in whatever layout font is current; the default font replaces it afterwards.
    g_layoutCharWidth = GetLayoutCharSize().width;
    if (g_layoutFontText.empty())
        g_layoutFontText = GetDefaultFontText();
    // Measured in the same font as the char width, before that font text is replaced below.
    g_layoutLineHeight = MeasureTextHeight("江", g_layoutFontText) + LAYOUT_LINE_EXTRA;
    g_layoutGapX = LAYOUT_GAP_X;
    g_layoutGapY = LAYOUT_GAP_Y;
    g_layoutTop = top;
    g_layoutFontText = GetDefaultFontText();
}

void CreateControlAt(const CWinControl& parent, CWinControl& control, int x, int y, int width,
                     int height, const std::string& toolTip, bool useLayoutFont) {
    CLayoutRect rect;
    // 0 means "not given" for both x and y, so the exact left or top edge cannot be requested; 1
    // is the nearest value.
    rect.left = x != 0 ? x : g_layoutGapX;
    rect.top = y != 0 ? y : g_layoutGapY;
    rect.width = ResolveWidth(control, width);
    rect.height = ResolveHeight(height);
    CreateInParent(parent, control, rect, toolTip, useLayoutFont);
}

void CreateControlBeside(const CWinControl& parent, CWinControl& control, const CWinControl* left,
                         const CWinControl* upper, int width, int height,
                         const std::string& toolTip, bool useLayoutFont) {
    CreateInParent(parent, control, ComputeBeside(control, left, upper, width, height), toolTip,
                   useLayoutFont);
}

void PlaceControlBeside(CWinControl& control, const CWinControl* left, const CWinControl* upper,
                        int width, int height) {
    CLayoutRect rect = ComputeBeside(control, left, upper, width, height);
    control.Move(rect.left, rect.top, rect.width, rect.height);
}

void PlaceControlBesideOffset(CWinControl& control, const CWinControl* left,
                              const CWinControl* upper, int width, int height, int offsetX) {
    CLayoutRect rect = ComputeBeside(control, left, upper, width, height);
    // Only the left edge moves; top, width and height are those PlaceControlBeside would use.
    control.Move(rect.left + offsetX, rect.top, rect.width, rect.height);
}

void PlaceControlNextTo(CWinControl& control, const CWinControl* left, const CWinControl* upper,
                        int width, int height) {
    // The height still defaults to one line here but never affects the top.
    int top = upper != nullptr ? BelowOf(upper) : g_layoutGapY;
    control.Move(RightOf(left), top, ResolveWidth(control, width), ResolveHeight(height));
}
