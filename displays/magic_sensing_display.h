#pragma once

#include "displays/display_element.h"

#include <cstdint>
#include <string>
#include <vector>

// The magic-sensing game in the live room: the rule, a text or a picture, as sprite "sq_01" at
// (15, 100), and answers as sprites "sq_02" centred at y 450, each for a set number of seconds.
class CMagicSensingDisplay : public CDisplayElement {
public:
    static constexpr int POS_RULE_X = 15;
    static constexpr int POS_RULE_Y = 100;
    static constexpr int POS_RESULT_Y = 450;
    static constexpr double BOX_RULE_WIDTH = 420.0;
    static constexpr double BOX_RULE_HEIGHT = 280.0;

    CMagicSensingDisplay() : CDisplayElement(0, 0, POS_RULE_X, POS_RULE_Y) {}

    // Shows the rule as a text wrapped at 420 pixels, or puts the text into the rule shown (a
    // text takes precedence over a picture).
    void ShowRuleText(const std::string& text, const std::string& fontText, std::uint32_t colorref);
    // Shows the rule as a picture stretched into 420 x 280 with that brightness, or turns the
    // rule shown into that picture; animate 1 plays a GIF.
    void ShowRuleImage(const std::vector<std::uint8_t>& pictureBytes, int brightness, int animate);
    // Adds an answer on one line, centred on the canvas at y 450, for `seconds` (0: until
    // cleared). Only while a rule is shown.
    void ShowResult(const std::string& text, const std::string& fontText, std::uint32_t colorref,
                    int seconds);
    // Removes the rule; answers stay until their time is up.
    void Clear();
};
