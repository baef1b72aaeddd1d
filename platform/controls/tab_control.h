#pragma once

#include "platform/controls/win_control.h"

#include <string>

// Tabs above a page area. Each page is a window of the program's (a panel made anywhere and
// then added); the tab control takes it in, sizes it to the page area and shows only the
// selected page. A page whose controls reach past the page area (laid out at that size) is made
// as large as they need and scrolls inside the page area. Pages belong to the tab control's
// window: when that window goes, the list of pages starts empty again. The user's switch shows
// the new page and then raises EVT_TAB_CHANGED; program selection raises nothing.
class CTabControl : public CWinControl {
public:
    CTabControl();
    CTabControl(const CTabControl& other) = default;
    CTabControl& operator=(const CTabControl& other) = default;

    // Appends a page; the first page is selected. Returns its index, -1 when the tab control
    // or the page has no window.
    int AddPage(const CWinControl& page, const std::string& title);
    int GetPageCount() const;
    std::string GetPageTitle(int index) const;
    // -1 when there is no page.
    int GetSelectedIndex() const;
    // Shows the page (focusing it) and hides the others; an index out of range does nothing.
    void SelectPage(int index);
};
