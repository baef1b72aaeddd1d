/*
 * Holds one fixed table of the eight product layouts and answers every public lookup from it. Each
 * row pairs the editor's caption with three box sets for the same five slots: the live room's
 * canvas, the editor's demo and the panel's miniature. Each lookup goes through FindLayout, which
 * turns an out-of-range way into a null pointer, so callers get an empty name or an empty optional
 * instead of a read past the table. The table is constexpr, so the lookups share no mutable state
 * and need no order of calls.
 */
#include "data/product_layout.h"

namespace {

// A row of the table; each of the three box arrays is indexed by slot in the order
// PRODUCT_SLOT_NAMES gives, so box 0 is always the main picture.
struct CProductLayout {
    std::string_view name;
    CProductLayoutBoxes room;
    CProductLayoutBoxes demo;
    CProductLayoutBoxes miniature;
};

// One row per layout, by `way`: the editor's caption, then the room's, the demo's and the
// miniature's boxes, each in slot order (main, one, two, three, four). The captions are shown as
// they are; layout 5 has always lacked its closing parenthesis.
constexpr std::array<CProductLayout, PRODUCT_LAYOUT_COUNT> PRODUCT_LAYOUTS = {{
    {"两层叠加型(主大图居上，下居四小辅图)",
     {{{9, 30, 416, 234},
       {9, 264, 104, 104},
       {113, 264, 104, 104},
       {217, 264, 104, 104},
       {321, 264, 104, 104}}},
     {{{0, 0, 416, 234},
       {0, 234, 104, 104},
       {104, 234, 104, 104},
       {208, 234, 104, 104},
       {312, 234, 104, 104}}},
     {{{0, 0, 160, 90}, {0, 90, 40, 40}, {40, 90, 40, 40}, {80, 90, 40, 40}, {120, 90, 40, 40}}}},
    {"两层两列型(主大图居左上，下居二小辅图右居二小辅图)",
     {{{9, 30, 312, 175},
       {9, 205, 156, 163},
       {165, 205, 156, 163},
       {321, 30, 104, 175},
       {321, 205, 104, 163}}},
     {{{0, 0, 312, 171},
       {0, 171, 156, 167},
       {156, 171, 156, 167},
       {312, 0, 104, 171},
       {312, 171, 104, 167}}},
     {{{0, 0, 120, 67}, {0, 67, 60, 63}, {60, 67, 60, 63}, {120, 0, 40, 67}, {120, 67, 40, 63}}}},
    {"三层两列一通型(左上居两小辅图，主大图居左中，底通长小辅图右居一小辅图)",
     {{{9, 113, 312, 175},
       {9, 30, 156, 83},
       {165, 30, 156, 83},
       {321, 30, 104, 258},
       {9, 288, 416, 80}}},
     {{{0, 82, 312, 171},
       {0, 0, 156, 82},
       {156, 0, 156, 82},
       {312, 0, 104, 253},
       {0, 253, 416, 80}}},
     {{{0, 30, 120, 67}, {0, 0, 60, 30}, {60, 0, 60, 30}, {120, 0, 40, 97}, {0, 97, 160, 33}}}},
    {"一通三层两列型(左上一通长小辅图，主图左中间，下二小辅图右一小辅图)",
     {{{9, 110, 312, 175},
       {9, 30, 416, 80},
       {9, 285, 156, 83},
       {165, 285, 156, 83},
       {321, 110, 104, 258}}},
     {{{0, 80, 312, 171},
       {0, 0, 416, 80},
       {0, 251, 156, 82},
       {156, 251, 156, 82},
       {312, 80, 104, 253}}},
     {{{0, 33, 120, 67}, {0, 0, 160, 33}, {0, 100, 60, 30}, {60, 100, 60, 30}, {120, 33, 40, 97}}}},
    {"两列两层右型(左立一小辅图，主大图居右上，三小辅居右下)",
     {{{113, 30, 312, 175},
       {9, 30, 104, 338},
       {113, 205, 104, 163},
       {217, 205, 104, 163},
       {321, 205, 104, 163}}},
     {{{104, 0, 312, 171},
       {0, 0, 104, 338},
       {104, 171, 104, 167},
       {208, 171, 104, 167},
       {312, 171, 104, 167}}},
     {{{40, 0, 120, 67}, {0, 0, 40, 130}, {40, 67, 40, 63}, {80, 67, 40, 63}, {120, 67, 40, 63}}}},
    {"两列两层左型(主大图居左上，下三小辅图，右立一小辅图",
     {{{9, 30, 312, 175},
       {9, 205, 104, 163},
       {113, 205, 104, 163},
       {217, 205, 104, 163},
       {321, 30, 104, 338}}},
     {{{0, 0, 312, 171},
       {0, 171, 104, 167},
       {104, 171, 104, 167},
       {208, 171, 104, 167},
       {312, 0, 104, 338}}},
     {{{0, 0, 120, 67}, {0, 67, 40, 63}, {40, 67, 40, 63}, {80, 67, 40, 63}, {120, 0, 40, 130}}}},
    {"两列两层左下型(左上三小辅图，主大图居左下，右立一小辅图)",
     {{{9, 193, 312, 175},
       {9, 30, 104, 163},
       {113, 30, 104, 163},
       {217, 30, 104, 163},
       {321, 30, 104, 338}}},
     {{{0, 167, 312, 171},
       {0, 0, 104, 167},
       {104, 0, 104, 167},
       {208, 0, 104, 167},
       {312, 0, 104, 338}}},
     {{{0, 63, 120, 67}, {0, 0, 40, 63}, {40, 0, 40, 63}, {80, 0, 40, 63}, {120, 0, 40, 130}}}},
    {"两列两层右下型(左立小辅图，右上居三小辅图，主大图居右下)",
     {{{113, 193, 312, 175},
       {9, 30, 104, 338},
       {113, 30, 104, 163},
       {217, 30, 104, 163},
       {321, 30, 104, 163}}},
     {{{104, 167, 312, 171},
       {0, 0, 104, 338},
       {104, 0, 104, 167},
       {208, 0, 104, 167},
       {312, 0, 104, 167}}},
     {{{40, 63, 120, 67}, {0, 0, 40, 130}, {40, 0, 40, 63}, {80, 0, 40, 63}, {120, 0, 40, 63}}}},
}};

// The only place the table is indexed: the range check comes first, so way -1 or 8 yields nullptr
// and the cast to size_t only ever sees 0 to 7. For way 2 it returns the third row, whose room
// main box {9, 113, 312, 175} sits under the two boxes 83 pixels high that start at y 30 (30 + 83
// = 113).
const CProductLayout* FindLayout(int way) {
    if (!IsProductLayout(way))
        return nullptr;
    return &PRODUCT_LAYOUTS[static_cast<std::size_t>(way)];
}

} // namespace

// Both ends are checked, so a negative way is rejected here instead of wrapping to a huge index
// when cast.
bool IsProductLayout(int way) {
    return way >= 0 && way < PRODUCT_LAYOUT_COUNT;
}

std::string GetProductLayoutName(int way) {
    const CProductLayout* layout = FindLayout(way);
    // The caption is copied out of the string_view into an owned string; an unknown way gives the
    // empty string, never a null.
    return layout ? std::string(layout->name) : std::string();
}

std::optional<CProductLayoutBoxes> GetProductRoomBoxes(int way) {
    const CProductLayout* layout = FindLayout(way);
    // The optional is deduced as optional<CProductLayoutBoxes> and holds a copy of the row's
    // array, so callers get their own five boxes.
    return layout ? std::optional(layout->room) : std::nullopt;
}

std::optional<CProductLayoutBoxes> GetProductDemoBoxes(int way) {
    const CProductLayout* layout = FindLayout(way);
    return layout ? std::optional(layout->demo) : std::nullopt;
}

std::optional<CProductLayoutBoxes> GetProductMiniatureBoxes(int way) {
    const CProductLayout* layout = FindLayout(way);
    return layout ? std::optional(layout->miniature) : std::nullopt;
}
