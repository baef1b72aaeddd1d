#pragma once

#include "platform/controls/win_control.h"

#include <cstdint>
#include <string>
#include <vector>

// A container window: program panels, previews and the canvas derive from it and make their
// children in their EVT_CREATED handler. Draws an optional background colour, an optional
// background picture (stretched over the whole panel in stretch mode, else at its own size in
// the top-left corner) and an optional thin border. A left double click raises
// EVT_LBUTTON_DBLCLK.
class CPanelBase : public CWinControl {
public:
    static constexpr std::uint32_t COLOR_NONE = 0xFFFFFFFF;

    CPanelBase();
    CPanelBase(const CPanelBase& other) = default;
    CPanelBase& operator=(const CPanelBase& other) = default;

    // COLORREF 0x00BBGGRR; COLOR_NONE draws no background of its own.
    void SetBackgroundColor(std::uint32_t colorref);
    std::uint32_t GetBackgroundColor() const;
    // Loads the picture file (first frame of a GIF); a missing or undecodable file and the
    // empty path remove the picture. False when no picture was taken.
    bool SetBackgroundFile(const std::string& path);
    // Encoded picture bytes; empty bytes remove the picture.
    bool SetBackgroundData(const std::vector<std::uint8_t>& bytes);
    // A built-in picture (RCDATA id).
    bool SetBackgroundResource(int resourceId);
    void ClearBackground();
    bool HasBackgroundPicture() const;
    void SetBackgroundStretch(bool stretch);
    bool IsBackgroundStretch() const;
    void SetBorder(bool thinLine);

    // Design size of the panel (used by owners that keep a panel at its own size).
    virtual int GetDesignWidth() const { return 0; }
    virtual int GetDesignHeight() const { return 0; }

protected:
    explicit CPanelBase(std::shared_ptr<CControlCore> core);
};

// A plain panel without children, used as a picture box.
class CPanel : public CPanelBase {
public:
    CPanel() = default;
};

// A plain child window that only hosts other windows (the camera area).
class CPaintBox : public CWinControl {
public:
    CPaintBox() = default;
};
