#pragma once

#include "platform/drawing/font.h"

#include <string>

class CWinControl;

// Automatic control layout: forms and panels create and place their controls in rows, each one
// right of its left neighbour and below its upper neighbour with fixed gaps, sized from its
// caption in units of one CJK character and one line high. The metrics are program-wide and
// shared by every caller; the last InitAutoLayout of any form sets them for all.

// Width in pixels of "字" in the layout font.
extern int g_layoutCharWidth;
// Height in pixels of "江" in the layout font, plus 6.
extern int g_layoutLineHeight;
// Gap between neighbours across (and the left margin) and down (and the top margin).
extern int g_layoutGapX;
extern int g_layoutGapY;
// Top offset handed in by the last caller of InitAutoLayout; the helpers leave it to callers.
extern int g_layoutTop;
// Font text given to controls created with the font flag.
extern std::string g_layoutFontText;

inline constexpr int LAYOUT_GAP_X = 5;
inline constexpr int LAYOUT_GAP_Y = 10;
inline constexpr int LAYOUT_LINE_EXTRA = 6;

// Edges of a placed control, for the forms and panels that place some controls by hand.
int GetRight(const CWinControl& control);
int GetBottom(const CWinControl& control);
// (UTF-16 units of the caption + 1) layout characters: the width a caption fits in.
int GetCaptionWidth(const std::string& caption);
int GetCaptionWidth(const CWinControl& control);

// Sets every layout value; callers run it in their creation handler before making children.
void InitAutoLayout(int top);
// Size of "字" in the layout font (which becomes the default font text when it is empty).
CSizeValue GetLayoutCharSize();

// A neighbour may be null: without a left neighbour the control starts at the left gap, without
// an upper one at the top gap (or, for CreateControlBeside/PlaceControlBeside, centred on one
// line when it is given a height of its own). A neighbour without a window counts as 0,0,0x0.
// Width 0 means (UTF-16 length of the control's text + 1) x g_layoutCharWidth; height 0 means
// g_layoutLineHeight.

// Creates the control in parent at (x, y); x 0 means g_layoutGapX, y 0 means g_layoutGapY.
void CreateControlAt(const CWinControl& parent, CWinControl& control, int x, int y, int width,
                     int height, const std::string& toolTip, bool useLayoutFont);
void CreateControlBeside(const CWinControl& parent, CWinControl& control, const CWinControl* left,
                         const CWinControl* upper, int width, int height,
                         const std::string& toolTip, bool useLayoutFont);
// Moves an existing control beside its neighbours; tool tip and font stay as they are.
void PlaceControlBeside(CWinControl& control, const CWinControl* left, const CWinControl* upper,
                        int width, int height);
// As PlaceControlBeside, shifted right by offsetX.
void PlaceControlBesideOffset(CWinControl& control, const CWinControl* left,
                              const CWinControl* upper, int width, int height, int offsetX);
// As PlaceControlBeside but never centred: without an upper neighbour y is always the top gap.
void PlaceControlNextTo(CWinControl& control, const CWinControl* left, const CWinControl* upper,
                        int width, int height);
