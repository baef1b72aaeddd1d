#pragma once

#include "platform/controls/win_control.h"

#include <string>
#include <vector>

// A bar of text parts, usually at the bottom of a form (the form places it). The parts come
// from a definition text of five lines per part: width in pixels (negative: up to the right
// edge), drawing type, icon index (-1 none), text, tip; an incomplete last group is ignored.
// Parts and texts may be set before the window exists. Part indexes count from 0.
class CStatusBar : public CWinControl {
public:
    struct CPart {
        int width = -1;
        int drawType = 0;
        int icon = -1;
        std::string text;
        std::string tip;
    };

    CStatusBar();
    CStatusBar(const CStatusBar& other) = default;
    CStatusBar& operator=(const CStatusBar& other) = default;

    // Replaces the parts by those of the definition text.
    void SetPartDefinition(const std::string& definition);
    int GetPartCount() const;
    CPart GetPart(int index) const;
    // False for a part out of range.
    bool SetPartText(int index, const std::string& text);
    // Empty for a part out of range.
    std::string GetPartText(int index) const;
    // The resize grip at the right end; set before the window.
    void SetSizeGrip(bool on);
    bool HasSizeGrip() const;
};
