#pragma once

#include "displays/display_element.h"

#include <cstdint>
#include <string>
#include <vector>

// Where and how a content picture is drawn: its sprite, the box it is stretched into, and the
// settings keys (with defaults) of its position.
struct CContentPictureParams {
    const char* spriteName;
    double boxWidth;
    double boxHeight;
    const char* xKey;
    const char* xDefault;
    const char* yKey;
    const char* yDefault;
};

// A mode's content picture on layer LAYER_CONTENT, shown from a file at the saved position and
// replaced in place while it is shown (the course material, the quiz question). The position is
// read from the settings at every add; the element's own x and y stay unused.
class CContentPictureDisplay : public CDisplayElement {
public:
    explicit CContentPictureDisplay(const CContentPictureParams& params) : m_params(&params) {}

    // Fits the picture into the box.
    void Measure(const std::vector<std::uint8_t>& pictureBytes);
    // Measure, then the description: the picture, layer LAYER_CONTENT, scale x, animation.
    void PrepareSpec(const std::vector<std::uint8_t>& pictureBytes, int animate);
    // Shows the picture file. A sprite already shown keeps its position and gets the new
    // picture and scale, and always plays as an animation (a still picture has one frame).
    void Show(const std::string& path);
    // Removes the sprite when it is shown.
    void Hide();

private:
    // Points at the deriving class's constant, so copies of one class stay alike.
    const CContentPictureParams* m_params;
};
