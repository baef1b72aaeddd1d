#pragma once

#include "data/product_layout.h"
#include "platform/core/object_base.h"
#include "platform/drawing/sprite_spec.h"
#include "platform/media/animation_canvas.h"
#include "util/json_document.h"

#include <optional>
#include <string>

class CLiveRoomStage;

// One product in the live room: its background picture and its five slots (the main picture and
// four auxiliary ones) arranged by the product's layout. Picture slots are sprites "gds_" + slot
// name; video slots are product players of the live room at the slot's box. Owned by the product
// panel, which gives it the live room and its canvas. UI thread only.
class CProductDisplay : public CObjectBase {
public:
    CProductDisplay() = default;
    // A copy shares the canvas and the live room and copies the layout number and image set;
    // the description is the target's own.
    CProductDisplay(const CProductDisplay& other);
    CProductDisplay& operator=(const CProductDisplay& other);

    // Takes a handle copy of the live-room canvas.
    void SetCanvas(const CAnimationCanvas& canvas);
    const CAnimationCanvas& GetCanvas() const { return m_canvas; }
    // The live room whose product players and background the display drives; without one only
    // the picture slots are placed.
    void SetLiveRoom(CLiveRoomStage* room) { m_room = room; }
    CLiveRoomStage* GetLiveRoom() const { return m_room; }

    // Keeps the layout number and a copy of the image set and shows the background picture when
    // its file exists. False when the layout number is 8 or more or the set is null: nothing is
    // to be shown then.
    bool SetProduct(int layout, const std::string& backgroundPath, const CJsonDocument& imageSet);
    // Closes the previous product's players and places the five slots in order.
    void Show();
    // One slot of the kept image set at its box of the kept layout.
    void PlaceSlot(const std::string& slot);
    // A picture slot: the file's picture fitted into width x height at (x, y).
    void ShowPicture(const std::string& path, int x, int y, const std::string& slot, int width,
                     int height);
    // Closes the product players, restores the configured background and removes the slots.
    void Clear();

    // Back to the constructed state: no canvas window, no live room, layout 0, no image set.
    void Reset();

    int GetLayout() const { return m_layout; }
    const CJsonDocument& GetImageSet() const { return m_imageSet; }

    bool operator==(const CProductDisplay& other) const { return this == &other; }

    // The canvas box of a slot (index in the order main, one, two, three, four) in a layout;
    // nothing for a layout outside 0 to 7 or an index outside 0 to 4.
    static std::optional<CLayoutBox> FindSlotBox(int layout, int slotIndex);

private:
    CAnimationCanvas m_canvas;
    CSpriteSpec m_spec;
    int m_layout = 0;
    CJsonDocument m_imageSet;
    CLiveRoomStage* m_room = nullptr;
};
