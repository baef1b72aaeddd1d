#include "config/settings.h"
#include "data/product_layout.h"
#include "displays/layers.h"
#include "liveroom/live_room_form.h"

#include <array>
#include <string>

namespace {

// Every named layer in the order a clear removes it; the base layers among them go last when
// the whole room is cleared.
constexpr std::array<const char*, 10> NAMED_LAYERS = {
    SPRITE_BIG_SCREEN, SPRITE_CLOCK,      SPRITE_TITLE,  SPRITE_ELF,        SPRITE_FIREWORKS,
    SPRITE_CAMERA,     SPRITE_QUIZ_TITLE, SPRITE_COURSE, SPRITE_MAGIC_RULE, SPRITE_MAGIC_RESULT,
};

// Removes the topmost sprite of that name, if any: a second sprite of one name stays.
void RemoveTopmostByName(CAnimationCanvas& canvas, const std::string& name) {
    const int id = canvas.FindSpriteByName(name);
    if (id >= 0)
        canvas.RemoveSprite(id);
}

void RemoveNamedLayers(CAnimationCanvas& canvas, bool content) {
    for (const char* name : NAMED_LAYERS)
        if (IsContentSpriteName(name) == content)
            RemoveTopmostByName(canvas, name);
}

void RemoveContent(CAnimationCanvas& canvas) {
    RemoveNamedLayers(canvas, true);
    for (int cell = 0; cell < NINE_GRID_CELL_COUNT; ++cell)
        RemoveTopmostByName(canvas, SPRITE_NINE_GRID_PREFIX + std::to_string(cell));
    for (const std::string_view slot : PRODUCT_SLOT_NAMES)
        RemoveTopmostByName(canvas, std::string(SPRITE_PRODUCT_PREFIX).append(slot));
}

} // namespace

bool IsContentSpriteName(const std::string& name) {
    return name != SPRITE_BIG_SCREEN && name != SPRITE_CLOCK && name != SPRITE_TITLE &&
           name != SPRITE_ELF && name != SPRITE_CAMERA;
}

void CLiveRoomForm::ClearSprites(int scope) {
    if (scope == CLEAR_SCOPE_ALL) {
        RemoveContent(m_canvas);
        RemoveNamedLayers(m_canvas, false);
        // The camera picture went with the base layers; frames that still arrive are dropped.
        m_cameraSpriteId = -1;
    } else if (scope == CLEAR_SCOPE_CONTENT) {
        RemoveContent(m_canvas);
    } else {
        RemoveNamedLayers(m_canvas, false);
    }
    StopMainPlayer();
    DestroyPlayers(m_coursePlayers);
    ClearCustomPlayers();
    ResetBackground(1);
}

void CLiveRoomForm::ResetBackground(int reload) {
    DestroyPlayers(m_productPlayers);
    if (reload > 0)
        LoadBackground(false);
}

void CLiveRoomForm::LoadBackground(bool atStart) {
    const std::string background = ReadConfigText("bg_image", "");
    if (background.empty()) {
        m_canvas.SetDefaultBackground();
    } else if (!m_canvas.SetBackgroundFile(background) && atStart) {
        // A picture that cannot be shown keeps the one on air; at the start there is none yet.
        m_canvas.SetDefaultBackground();
    }
}

void CLiveRoomForm::HideClock() {
    if (m_clock.GetSpriteId() < 0)
        m_clock.SetSpriteId(m_canvas.FindSpriteByName(SPRITE_CLOCK));
    m_clockTimer.SetInterval(0);
    // The stored id stays: the clock looks "time" up again when it is next shown.
    const int id = m_clock.GetSpriteId();
    if (id >= 0) {
        m_canvas.RemoveSprite(id);
        m_clock.ResetSpec();
    }
}
