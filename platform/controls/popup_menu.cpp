/*
 * Builds a QMenu from CMenuItem trees and pops it up at the cursor, unless a platform hook shows
 * the items itself. Each chosen leaf raises EVT_MENU_COMMAND with its id on the owner's core. The
 * core is reached weakly, so a choice made after the owner is gone is dropped.
 */
#include "platform/controls/popup_menu.h"

#include "platform/controls/control_internal.h"
#include "platform/hooks/platform_hooks.h"

#include <QCursor>
#include <QMenu>

namespace {

void AddItems(QMenu* menu, const std::vector<CMenuItem>& items,
              const std::weak_ptr<CControlCore>& owner) {
    for (const CMenuItem& item : items) {
        const QString text = QString::fromStdString(item.text);
        // An item with children becomes a submenu; its own id gets no action.
        if (!item.children.empty()) {
            AddItems(menu->addMenu(text), item.children, owner);
            continue;
        }
        QAction* action = menu->addAction(text);
        const int id = item.id;
        QObject::connect(action, &QAction::triggered, menu, [owner, id] {
            if (auto core = owner.lock())
                core->Raise(EVT_MENU_COMMAND, id);
        });
    }
}

bool ShowItems(const CWinControl& owner, const std::vector<CMenuItem>& items) {
    auto& hooks = GetPlatformHooks();
    // A hook that returns true has shown the menu, and Qt's menu is skipped.
    if (hooks.menu && hooks.menu(owner, items))
        return true;
    QWidget* ownerWidget = owner.GetCore().widget.data();
    if (!ownerWidget)
        return false;
    // The menu copies the items, so the menu object may go as soon as this returns.
    auto* menu = new QMenu(ownerWidget);
    // The menu deletes itself when closed, and popup does not wait for a choice.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    AddItems(menu, items, owner.GetCorePtr());
    menu->popup(QCursor::pos());
    return true;
}

const CMenuItem* FindItem(const std::vector<CMenuItem>& items, int id) {
    // Searches depth first: with duplicate ids, the first match in item order wins.
    for (const CMenuItem& item : items) {
        if (item.id == id)
            return &item;
        if (const CMenuItem* inner = FindItem(item.children, id))
            return inner;
    }
    return nullptr;
}

} // namespace

bool CPopupMenu::ShowAtCursor(const CWinControl& owner) const {
    if (!owner.HasWindow())
        return false;
    return ShowItems(owner, m_items);
}

bool CPopupMenu::ShowSubmenuAtCursor(const CWinControl& owner, int rootId) const {
    const CMenuItem* root = FindItem(m_items, rootId);
    if (!root || !owner.HasWindow())
        return false;
    return ShowItems(owner, root->children);
}
