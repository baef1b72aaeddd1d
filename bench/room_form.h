#pragma once

// The live room as the benchmarks open it: a form of the room's size, the canvas over all of it.

#include "platform/forms/win_form.h"

constexpr int ROOM_WIDTH = 450;
constexpr int ROOM_HEIGHT = 800;

class CRoomForm : public CWinForm {
public:
    int GetDesignWidth() const override { return ROOM_WIDTH; }
    int GetDesignHeight() const override { return ROOM_HEIGHT; }
};
