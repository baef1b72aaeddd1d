#pragma once

#include "platform/controls/win_control.h"

#include <cstdint>

// A button showing a colour swatch. Clicking it offers the transparent entry ("透明色") and
// the colour dialog ("其他颜色…"); a confirmed choice sets the colour and raises
// EVT_COLOR_CHANGED, a cancelled one changes nothing. Colours are COLORREF 0x00BBGGRR; "no
// colour" (the transparent entry) reads as COLOR_NONE. SetColor raises nothing.
class CColorButton : public CWinControl {
public:
    static constexpr std::uint32_t COLOR_NONE = 0xFF000000;

    CColorButton();
    CColorButton(const CColorButton& other) = default;
    CColorButton& operator=(const CColorButton& other) = default;

    // A value with any bit of the top byte set (-1 among them) means no colour.
    void SetColor(std::uint32_t colorref);
    std::uint32_t GetColor() const;
};
