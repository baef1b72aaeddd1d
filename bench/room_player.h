#pragma once

// The live room's picture as the benchmarks play video in it: a 450 x 800 form with a player
// filling it as the room's players are set up (stretched, muted at volume 0, shown, started as
// soon as it has a file, without controls).

#include "platform/forms/win_form.h"
#include "platform/media/media_player.h"

inline constexpr int ROOM_WIDTH = 450;
inline constexpr int ROOM_HEIGHT = 800;

inline void OpenRoomForm(CWinForm& form) {
    form.Open();
    form.Move(0, 0, ROOM_WIDTH, ROOM_HEIGHT);
    form.Show();
}

inline void SetUpRoomPlayer(CWinForm& form, CMediaPlayer& player) {
    player.Create(form, 0, 0, ROOM_WIDTH, ROOM_HEIGHT);
    player.SetUiMode("none");
    player.SetStretchToFit(true);
    player.SetMute(true);
    player.SetVolume(0);
    player.SetAutoStart(true);
    player.Show();
}
