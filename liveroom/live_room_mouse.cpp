#include "config/settings.h"
#include "displays/layers.h"
#include "liveroom/live_room_form.h"

#include <optional>
#include <string>

namespace {

// The handlers act only on the tag the creation handler binds, so nothing reacts to the mouse
// before the room is built.
constexpr int TAG_ROOM_CREATED = 1;

bool Contains(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

} // namespace

void CLiveRoomForm::BindCanvasEvents(int tag) {
    m_canvas.Bind(EVT_CANVAS_LBUTTON_DOWN, m_target, &CLiveRoomForm::OnSpritePressed, tag);
    m_canvas.Bind(EVT_CANVAS_LBUTTON_UP, m_target, &CLiveRoomForm::OnCanvasButtonUp, tag);
    m_canvas.Bind(EVT_CANVAS_RBUTTON_DOWN, m_target, &CLiveRoomForm::OnSpriteRightDown, tag);
    m_canvas.Bind(EVT_CANVAS_RBUTTON_UP, m_target, &CLiveRoomForm::OnCanvasButtonUp, tag);
    m_canvas.Bind(EVT_CANVAS_MOUSE_MOVE, m_target, &CLiveRoomForm::OnCanvasMouseMove, tag);
    m_canvas.Bind(EVT_CANVAS_WHEEL, m_target, &CLiveRoomForm::OnCanvasWheel, tag);
    m_canvas.Bind(EVT_SPRITE_DBLCLK, m_target, &CLiveRoomForm::OnSpriteDoubleClick, tag);
}

int CLiveRoomForm::OnSpritePressed(CObjectBase&, int tag, int spriteId) {
    if (tag != TAG_ROOM_CREATED || spriteId <= 0)
        return 0;
    // Both in canvas pixels: where the sprite was taken hold of, so that it follows the cursor
    // from there without a jump, whatever frame the desktop draws around the room.
    const CCanvasPoint press = m_canvas.GetPressPoint();
    const std::optional<CSpriteRecord> sprite = m_canvas.FindSprite(spriteId);
    m_dragOffsetX = press.x - (sprite ? sprite->x : 0);
    m_dragOffsetY = press.y - m_canvas.GetSpriteTop(spriteId);
    return 0;
}

int CLiveRoomForm::OnCanvasMouseMove(CObjectBase&, int tag, int x, int y, int pressedId) {
    if (tag != TAG_ROOM_CREATED)
        return 0;
    if (pressedId == 0)
        return 0;
    const std::string name = m_canvas.GetSpriteName(pressedId);
    // Product slots and nine-grid cells keep the places their layouts give them.
    if (Contains(name, SPRITE_PRODUCT_PREFIX) || Contains(name, SPRITE_NINE_GRID_PREFIX))
        return 0;
    const int newX = x - m_dragOffsetX;
    const int newY = y - m_dragOffsetY;
    // Saved at once, so the layer comes back here when it is next placed; custom modules are
    // placed afresh each time and keep no position.
    if (!Contains(name, SPRITE_CUSTOM_PREFIX)) {
        WriteConfigInt(name + "_x", newX);
        WriteConfigInt(name + "_y", newY);
    }
    m_canvas.MoveSprite(pressedId, newX, newY);
    return 0;
}

int CLiveRoomForm::OnSpriteRightDown(CObjectBase&, int tag, int spriteId) {
    if (tag == TAG_ROOM_CREATED)
        m_scalingTarget = spriteId;
    return 0;
}

int CLiveRoomForm::OnCanvasWheel(CObjectBase&, int tag, int steps) {
    if (tag != TAG_ROOM_CREATED || m_scalingTarget < 0)
        return 0;
    const std::optional<CSpriteRecord> sprite = m_canvas.FindSprite(m_scalingTarget);
    const int scaleX = sprite ? sprite->scaleX : 1000;
    const int scaleY = sprite ? sprite->scaleY : 1000;
    // One notch is one per mille of the natural size on both axes; the canvas ignores a scale
    // that would reach 0.
    m_canvas.SetSpriteScale(m_scalingTarget, scaleX + steps, scaleY + steps);
    return 0;
}

int CLiveRoomForm::OnSpriteDoubleClick(CObjectBase&, int tag, int spriteId) {
    if (tag != TAG_ROOM_CREATED)
        return 0;
    m_customModuleRemoved = false;
    if (spriteId > 0 && Contains(m_canvas.GetSpriteName(spriteId), SPRITE_CUSTOM_PREFIX)) {
        m_canvas.RemoveSprite(spriteId);
        m_customModuleRemoved = true;
    }
    return 0;
}

int CLiveRoomForm::OnCanvasButtonUp(CObjectBase&, int) {
    return 0;
}

bool CLiveRoomForm::ConsumeCustomModuleRemoval() {
    const bool removed = m_customModuleRemoved;
    m_customModuleRemoved = false;
    return removed;
}
