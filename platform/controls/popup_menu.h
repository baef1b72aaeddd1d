#pragma once

#include "platform/core/object_base.h"

#include <string>
#include <vector>

class CWinControl;

struct CMenuItem {
    int id = 0;
    std::string text;
    std::vector<CMenuItem> children; // a submenu when not empty
};

// A popup menu described by its items. Derived menus fill m_items in their constructor. The
// chosen command arrives as EVT_MENU_COMMAND on the owner (later, on the UI thread); the menu
// object may be released as soon as Show returns.
class CPopupMenu : public CObjectBase {
public:
    CPopupMenu() = default;

    const std::vector<CMenuItem>& GetItems() const { return m_items; }
    // Shows all items at the cursor. False when the owner has no window.
    bool ShowAtCursor(const CWinControl& owner) const;
    // Shows the submenu of the item with that id at the cursor.
    bool ShowSubmenuAtCursor(const CWinControl& owner, int rootId) const;

protected:
    std::vector<CMenuItem> m_items;
};
