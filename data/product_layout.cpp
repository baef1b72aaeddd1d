#include "data/product_layout.h"

namespace {

// The names are shown as they are; layout 5 has always lacked its closing parenthesis.
constexpr std::array<std::string_view, PRODUCT_LAYOUT_COUNT> LAYOUT_NAMES = {
    "两层叠加型(主大图居上，下居四小辅图)",
    "两层两列型(主大图居左上，下居二小辅图右居二小辅图)",
    "三层两列一通型(左上居两小辅图，主大图居左中，底通长小辅图右居一小辅图)",
    "一通三层两列型(左上一通长小辅图，主图左中间，下二小辅图右一小辅图)",
    "两列两层右型(左立一小辅图，主大图居右上，三小辅居右下)",
    "两列两层左型(主大图居左上，下三小辅图，右立一小辅图",
    "两列两层左下型(左上三小辅图，主大图居左下，右立一小辅图)",
    "两列两层右下型(左立小辅图，右上居三小辅图，主大图居右下)",
};

// Slot order in every row: main, one, two, three, four.
constexpr std::array<CProductLayoutBoxes, PRODUCT_LAYOUT_COUNT> DEMO_BOXES = {{
    {{{0, 0, 416, 234},
      {0, 234, 104, 104},
      {104, 234, 104, 104},
      {208, 234, 104, 104},
      {312, 234, 104, 104}}},
    {{{0, 0, 312, 171},
      {0, 171, 156, 167},
      {156, 171, 156, 167},
      {312, 0, 104, 171},
      {312, 171, 104, 167}}},
    {{{0, 82, 312, 171},
      {0, 0, 156, 82},
      {156, 0, 156, 82},
      {312, 0, 104, 253},
      {0, 253, 416, 80}}},
    {{{0, 80, 312, 171},
      {0, 0, 416, 80},
      {0, 251, 156, 82},
      {156, 251, 156, 82},
      {312, 80, 104, 253}}},
    {{{104, 0, 312, 171},
      {0, 0, 104, 338},
      {104, 171, 104, 167},
      {208, 171, 104, 167},
      {312, 171, 104, 167}}},
    {{{0, 0, 312, 171},
      {0, 171, 104, 167},
      {104, 171, 104, 167},
      {208, 171, 104, 167},
      {312, 0, 104, 338}}},
    {{{0, 167, 312, 171},
      {0, 0, 104, 167},
      {104, 0, 104, 167},
      {208, 0, 104, 167},
      {312, 0, 104, 338}}},
    {{{104, 167, 312, 171},
      {0, 0, 104, 338},
      {104, 0, 104, 167},
      {208, 0, 104, 167},
      {312, 0, 104, 167}}},
}};

constexpr std::array<CProductLayoutBoxes, PRODUCT_LAYOUT_COUNT> MINIATURE_BOXES = {{
    {{{0, 0, 160, 90}, {0, 90, 40, 40}, {40, 90, 40, 40}, {80, 90, 40, 40}, {120, 90, 40, 40}}},
    {{{0, 0, 120, 67}, {0, 67, 60, 63}, {60, 67, 60, 63}, {120, 0, 40, 67}, {120, 67, 40, 63}}},
    {{{0, 30, 120, 67}, {0, 0, 60, 30}, {60, 0, 60, 30}, {120, 0, 40, 97}, {0, 97, 160, 33}}},
    {{{0, 33, 120, 67}, {0, 0, 160, 33}, {0, 100, 60, 30}, {60, 100, 60, 30}, {120, 33, 40, 97}}},
    {{{40, 0, 120, 67}, {0, 0, 40, 130}, {40, 67, 40, 63}, {80, 67, 40, 63}, {120, 67, 40, 63}}},
    {{{0, 0, 120, 67}, {0, 67, 40, 63}, {40, 67, 40, 63}, {80, 67, 40, 63}, {120, 0, 40, 130}}},
    {{{0, 63, 120, 67}, {0, 0, 40, 63}, {40, 0, 40, 63}, {80, 0, 40, 63}, {120, 0, 40, 130}}},
    {{{40, 63, 120, 67}, {0, 0, 40, 130}, {40, 0, 40, 63}, {80, 0, 40, 63}, {120, 0, 40, 63}}},
}};

} // namespace

bool IsProductLayout(int way) {
    return way >= 0 && way < PRODUCT_LAYOUT_COUNT;
}

std::string GetProductLayoutName(int way) {
    if (!IsProductLayout(way)) {
        return {};
    }
    return std::string(LAYOUT_NAMES[static_cast<std::size_t>(way)]);
}

std::optional<CProductLayoutBoxes> GetProductDemoBoxes(int way) {
    if (!IsProductLayout(way)) {
        return std::nullopt;
    }
    return DEMO_BOXES[static_cast<std::size_t>(way)];
}

std::optional<CProductLayoutBoxes> GetProductMiniatureBoxes(int way) {
    if (!IsProductLayout(way)) {
        return std::nullopt;
    }
    return MINIATURE_BOXES[static_cast<std::size_t>(way)];
}
