/*
 * Keeps the lock button's caption and the room's player lock in step: toggling flips both, and
 * resetting shows the unlocked caption again.
 */
#include "panels/lock_button.h"

#include "displays/live_room_stage.h"
#include "platform/controls/button_base.h"

void ToggleLockButton(CPushButton& lock, CLiveRoomStage* room) {
    const bool locking = lock.GetText() == TEXT_LOCK;
    if (room != nullptr)
        room->SetPlayersLocked(locking ? 1 : 0);
    lock.SetText(locking ? TEXT_UNLOCK : TEXT_LOCK);
}

void ResetLockButton(CPushButton& lock, bool enabled) {
    lock.SetEnabled(enabled);
    lock.SetText(TEXT_LOCK);
}
