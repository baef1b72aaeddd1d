/*
 * Shows one product on the live-room canvas. SetProduct keeps a layout number and an image-set
 * JSON and may change the background; Show then places each slot in PRODUCT_SLOT_NAMES order, and
 * Clear undoes both. Each slot's box comes from GetProductRoomBoxes for the layout. A video path
 * goes to the live room's product players, while any other path becomes a sprite named after the
 * slot. Without a live room the video slots and the background resets are skipped.
 */
#include "displays/product_display.h"

#include "data/product_layout.h"
#include "displays/display_element.h"
#include "displays/layers.h"
#include "displays/live_room_stage.h"
#include "platform/system/files.h"
#include "util/file_types.h"

#include <cstdint>
#include <vector>

namespace {

std::string GetSlotSpriteName(const std::string& slot) {
    return SPRITE_PRODUCT_PREFIX + slot;
}

// A linear search over the slot names; an unknown name gives -1, which FindSlotBox rejects.
int FindSlotIndex(const std::string& slot) {
    for (int index = 0; index < PRODUCT_SLOT_COUNT; ++index)
        if (slot == PRODUCT_SLOT_NAMES[index])
            return index;
    return -1;
}

} // namespace

// The description is not copied, so a copy starts with a blank one.
CProductDisplay::CProductDisplay(const CProductDisplay& other)
    : CObjectBase(other), m_canvas(other.m_canvas), m_layout(other.m_layout),
      m_imageSet(other.m_imageSet), m_room(other.m_room) {}

CProductDisplay& CProductDisplay::operator=(const CProductDisplay& other) {
    if (this != &other) {
        m_canvas.CopyFrom(other.m_canvas);
        m_layout = other.m_layout;
        m_imageSet = other.m_imageSet;
        m_room = other.m_room;
    }
    return *this;
}

void CProductDisplay::SetCanvas(const CAnimationCanvas& canvas) {
    m_canvas.CopyFrom(canvas);
}

void CProductDisplay::Reset() {
    m_canvas.Reset();
    m_spec.Reset();
    m_layout = 0;
    m_imageSet.Reset();
    m_room = nullptr;
}

std::optional<CLayoutBox> CProductDisplay::FindSlotBox(int layout, int slotIndex) {
    const std::optional<CProductLayoutBoxes> boxes = GetProductRoomBoxes(layout);
    if (!boxes || slotIndex < 0 || slotIndex >= PRODUCT_SLOT_COUNT)
        return std::nullopt;
    // The box list is indexed in the slot-name order.
    return (*boxes)[static_cast<size_t>(slotIndex)];
}

bool CProductDisplay::SetProduct(int layout, const std::string& backgroundPath,
                                 const CJsonDocument& imageSet) {
    m_layout = layout;
    // An empty or missing background path leaves the canvas background as it was.
    if (!backgroundPath.empty() && FileExists(backgroundPath))
        m_canvas.SetBackgroundFile(backgroundPath);
    m_imageSet.Reset();
    m_imageSet = imageSet;
    // The layout and the set are kept even when false is returned.
    return m_layout < PRODUCT_LAYOUT_COUNT && !m_imageSet.IsNull();
}

void CProductDisplay::Show() {
    if (m_room != nullptr)
        m_room->ResetBackground(0);
    for (const std::string_view slot : PRODUCT_SLOT_NAMES)
        PlaceSlot(std::string(slot));
}

void CProductDisplay::PlaceSlot(const std::string& slot) {
    const int index = FindSlotIndex(slot);
    const std::optional<CLayoutBox> box = FindSlotBox(m_layout, index);
    if (!box)
        return;
    // The slot name is the key into the image set; any path not recognised as a video takes the
    // picture route.
    const std::string path = m_imageSet.GetText(slot);
    if (IsVideoFile(path)) {
        if (m_room != nullptr)
            m_room->AddProductVideo(path, box->x, box->y, box->width, box->height);
        return;
    }
    ShowPicture(path, box->x, box->y, slot, box->width, box->height);
}

void CProductDisplay::ShowPicture(const std::string& path, int x, int y, const std::string& slot,
                                  int width, int height) {
    std::vector<std::uint8_t> bytes;
    ReadFileBytes(path, bytes);
    const CFitScale scale = FitPictureToBox(bytes, width, height);
    m_spec.SetLayer(LAYER_PRODUCT);
    m_spec.SetPicture(std::move(bytes));
    m_spec.SetAnimate(IsGifFile(path));
    const std::string name = GetSlotSpriteName(slot);
    // Removing the slot's earlier sprite first means that showing a slot again replaces its
    // picture.
    const int previous = m_canvas.FindSpriteByName(name);
    if (previous >= 0)
        m_canvas.RemoveSprite(previous);
    const int id = m_canvas.AddSprite(m_spec, x, y, 0, name);
    if (id >= 0) {
        // Both axes are set after the add, stretching the picture into the slot's box.
        m_canvas.SetSpriteScale(id, scale.x, scale.y);
        m_spec.Reset();
    }
}

void CProductDisplay::Clear() {
    if (m_room != nullptr)
        m_room->ResetBackground(1);
    for (const std::string_view slot : PRODUCT_SLOT_NAMES) {
        const int id = m_canvas.FindSpriteByName(GetSlotSpriteName(std::string(slot)));
        if (id >= 0)
            m_canvas.RemoveSprite(id);
    }
}
