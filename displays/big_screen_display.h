#pragma once

#include "displays/display_element.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The big screen: a GIF or picture spread across the whole width of the live room, by default
// 100 pixels below its top, as sprite "big". One scale serves both axes, so the picture keeps
// its proportions.
class CBigScreenDisplay : public CDisplayElement {
public:
    CBigScreenDisplay() : CDisplayElement(-1, 0, 0, 0) {}

    // Scale x = the fit of the picture's width into `width`; x and y from big_x / big_y.
    void Measure(const std::vector<std::uint8_t>& pictureBytes, double width);
    // Shows the picture as "big" at the saved position, or swaps picture and scale of the one
    // shown, which stays where it is. animate 1: a GIF plays, looping without end. The bytes are
    // taken, not copied: a long GIF's file is many MB.
    void Show(std::vector<std::uint8_t> pictureBytes, int animate);
    // The same from a picture file: a small one is read here; a large one (a long GIF of many
    // MB) the canvas reads and decodes off the UI thread, and only its start is read here, for
    // its size.
    void ShowFile(const std::string& path, int animate);
    // Removes "big" when it is shown.
    void Hide();

private:
    // Measure for a picture of that width.
    void MeasureWidth(int pictureWidth, double width);
    // Shows "big" at the scale and place measured, its picture given to the description of a
    // new sprite or to the sprite on air.
    void PutOnAir(int animate, const std::function<void()>& giveDescription,
                  const std::function<void(int)>& giveSprite);
};
