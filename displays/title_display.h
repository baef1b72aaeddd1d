#pragma once

#include "displays/display_element.h"

#include <cstdint>
#include <vector>

// The title banner: a picture stretched into 400 x 80 pixels as sprite "title", by default at
// (25, 20).
class CTitleDisplay : public CDisplayElement {
public:
    static constexpr double BOX_WIDTH = 400.0;
    static constexpr double BOX_HEIGHT = 80.0;

    CTitleDisplay() = default;

    // Fits the picture into 400 x 80; x and y from title_x / title_y.
    void Measure(const std::vector<std::uint8_t>& pictureBytes);
    // Shows the picture as "title" at the saved position, or swaps picture and scale of the one
    // shown, which stays where it is. animate 1: a GIF plays, looping without end.
    void Show(const std::vector<std::uint8_t>& pictureBytes, int animate);
    // Removes "title" when it is shown and then records the title as switched off
    // (show_title = 0); a title not shown changes nothing.
    void Hide();
};
