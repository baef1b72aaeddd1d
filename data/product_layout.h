#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

// The eight product layouts: how the main picture and the four auxiliary pictures of a product
// are arranged, as the product editor names them and as the editor's demo and the product
// panel's miniature place their five slot previews. The live room's own rectangles are the
// product display's business.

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

// Bounds of the two geometries; neither is scaled for the screen DPI.
inline constexpr int PRODUCT_DEMO_WIDTH = 416;
inline constexpr int PRODUCT_DEMO_HEIGHT = 338;
inline constexpr int PRODUCT_MINIATURE_WIDTH = 160;
inline constexpr int PRODUCT_MINIATURE_HEIGHT = 130;

bool IsProductLayout(int way);

// The layout's caption in the editor's combo box (item index and data both equal `way`);
// empty for a number outside 0 to 7.
std::string GetProductLayoutName(int way);

// The boxes of the product editor's layout demo; nothing for a number outside 0 to 7, so the
// caller moves no preview and each keeps its last box.
std::optional<CProductLayoutBoxes> GetProductDemoBoxes(int way);

// The boxes of the product panel's layout miniature; nothing outside 0 to 7.
std::optional<CProductLayoutBoxes> GetProductMiniatureBoxes(int way);
