#include "displays/product_display.h"

#include "data/product_layout.h"
#include "displays/display_element.h"
#include "displays/layers.h"
#include "displays/live_room_stage.h"
#include "platform/system/files.h"
#include "util/file_types.h"

#include <array>
#include <cstdint>
#include <vector>

namespace {

// Slot order in every row: main, one, two, three, four. The editor's demo and the panel's
// miniature draw the same layouts at other sizes; these are the boxes on the live-room canvas.
using CLayoutSlotBoxes = std::array<CProductSlotBox, CProductDisplay::SLOT_COUNT>;
constexpr std::array<CLayoutSlotBoxes, CProductDisplay::LAYOUT_COUNT> ROOM_SLOT_BOXES = {{
    {{{9, 30, 416, 234},
      {9, 264, 104, 104},
      {113, 264, 104, 104},
      {217, 264, 104, 104},
      {321, 264, 104, 104}}},
    {{{9, 30, 312, 175},
      {9, 205, 156, 163},
      {165, 205, 156, 163},
      {321, 30, 104, 175},
      {321, 205, 104, 163}}},
    {{{9, 113, 312, 175},
      {9, 30, 156, 83},
      {165, 30, 156, 83},
      {321, 30, 104, 258},
      {9, 288, 416, 80}}},
    {{{9, 110, 312, 175},
      {9, 30, 416, 80},
      {9, 285, 156, 83},
      {165, 285, 156, 83},
      {321, 110, 104, 258}}},
    {{{113, 30, 312, 175},
      {9, 30, 104, 338},
      {113, 205, 104, 163},
      {217, 205, 104, 163},
      {321, 205, 104, 163}}},
    {{{9, 30, 312, 175},
      {9, 205, 104, 163},
      {113, 205, 104, 163},
      {217, 205, 104, 163},
      {321, 30, 104, 338}}},
    {{{9, 193, 312, 175},
      {9, 30, 104, 163},
      {113, 30, 104, 163},
      {217, 30, 104, 163},
      {321, 30, 104, 338}}},
    {{{113, 193, 312, 175},
      {9, 30, 104, 338},
      {113, 30, 104, 163},
      {217, 30, 104, 163},
      {321, 30, 104, 163}}},
}};

std::string GetSlotSpriteName(const std::string& slot) {
    return SPRITE_PRODUCT_PREFIX + slot;
}

int FindSlotIndex(const std::string& slot) {
    for (int index = 0; index < CProductDisplay::SLOT_COUNT; ++index) {
        if (slot == PRODUCT_SLOT_NAMES[index]) {
            return index;
        }
    }
    return -1;
}

} // namespace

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

std::optional<CProductSlotBox> CProductDisplay::FindSlotBox(int layout, int slotIndex) {
    if (layout < 0 || layout >= LAYOUT_COUNT || slotIndex < 0 || slotIndex >= SLOT_COUNT) {
        return std::nullopt;
    }
    return ROOM_SLOT_BOXES[static_cast<size_t>(layout)][static_cast<size_t>(slotIndex)];
}

bool CProductDisplay::SetProduct(int layout, const std::string& backgroundPath,
                                 const CJsonDocument& imageSet) {
    m_layout = layout;
    if (!backgroundPath.empty() && FileExists(backgroundPath)) {
        m_canvas.SetBackgroundFile(backgroundPath);
    }
    m_imageSet.Reset();
    m_imageSet = imageSet;
    return m_layout < LAYOUT_COUNT && !m_imageSet.IsNull();
}

void CProductDisplay::Show() {
    if (m_room != nullptr) {
        m_room->ResetBackground(0);
    }
    for (const std::string_view slot : PRODUCT_SLOT_NAMES) {
        PlaceSlot(std::string(slot));
    }
}

void CProductDisplay::PlaceSlot(const std::string& slot) {
    const int index = FindSlotIndex(slot);
    const std::optional<CProductSlotBox> box = FindSlotBox(m_layout, index);
    if (!box) {
        return;
    }
    const std::string path = m_imageSet.GetText(slot);
    if (IsVideoFile(path)) {
        if (m_room != nullptr) {
            m_room->AddProductVideo(path, box->x, box->y, box->width, box->height);
        }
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
    const int previous = m_canvas.FindSpriteByName(name);
    if (previous >= 0) {
        m_canvas.RemoveSprite(previous);
    }
    const int id = m_canvas.AddSprite(m_spec, x, y, 0, name);
    if (id >= 0) {
        m_canvas.SetSpriteScale(id, scale.x, scale.y);
        m_spec.Reset();
    }
}

void CProductDisplay::Clear() {
    if (m_room != nullptr) {
        m_room->ResetBackground(1);
    }
    for (const std::string_view slot : PRODUCT_SLOT_NAMES) {
        const int id = m_canvas.FindSpriteByName(GetSlotSpriteName(std::string(slot)));
        if (id >= 0) {
            m_canvas.RemoveSprite(id);
        }
    }
}
