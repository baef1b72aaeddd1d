#pragma once

class CLiveRoomStage;
class CPushButton;

// The "锁屏" button the course and quiz panels share: its caption tells whether the room's video
// players are locked, so every place that touches the button keeps caption and state together.

inline constexpr const char* TEXT_LOCK = "锁屏";
inline constexpr const char* TEXT_UNLOCK = "解锁";

// Locks the room's players when the button says "锁屏", unlocks them when it says "解锁", and
// flips the caption. Without a room only the caption flips.
void ToggleLockButton(CPushButton& lock, CLiveRoomStage* room);
// Enables or disables the button and shows it unlocked again.
void ResetLockButton(CPushButton& lock, bool enabled);
