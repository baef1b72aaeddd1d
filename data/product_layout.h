#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

// The eight product layouts: how the main picture and the four auxiliary pictures of a product
// are arranged, as the product editor names them, in the three geometries that draw them: the
// live room's canvas, the product editor's demo and the product panel's miniature.

inline constexpr int PRODUCT_SLOT_COUNT = 5;
inline constexpr int PRODUCT_LAYOUT_COUNT = 8;

// Slots are always walked in this order; the live room names a slot's sprite "gds_" + name.
inline constexpr std::array<std::string_view, PRODUCT_SLOT_COUNT> PRODUCT_SLOT_NAMES = {
    "main", "one", "two", "three", "four"};

// A box in pixels, relative to the origin of the geometry that holds it.
struct CLayoutBox {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool operator==(const CLayoutBox&) const = default;
};

// One box per slot, in slot order.
using CProductLayoutBoxes = std::array<CLayoutBox, PRODUCT_SLOT_COUNT>;

// Bounds of the demo and the miniature; neither is scaled for the screen DPI. The room's boxes
// tile the canvas area from (9, 30) to (425, 368) in every layout.
inline constexpr int PRODUCT_DEMO_WIDTH = 416;
inline constexpr int PRODUCT_DEMO_HEIGHT = 338;
inline constexpr int PRODUCT_MINIATURE_WIDTH = 160;
inline constexpr int PRODUCT_MINIATURE_HEIGHT = 130;

bool IsProductLayout(int way);

// The layout's caption in the editor's combo box (item index and data both equal `way`);
// empty for a number outside 0 to 7.
std::string GetProductLayoutName(int way);

// The boxes on the live-room canvas; nothing for a number outside 0 to 7, so nothing is placed.
std::optional<CProductLayoutBoxes> GetProductRoomBoxes(int way);

// The boxes of the product editor's layout demo; nothing for a number outside 0 to 7, so the
// caller moves no preview and each keeps its last box.
std::optional<CProductLayoutBoxes> GetProductDemoBoxes(int way);

// The boxes of the product panel's layout miniature; nothing outside 0 to 7.
std::optional<CProductLayoutBoxes> GetProductMiniatureBoxes(int way);
