#pragma once

// Stacking values of the live room's sprites: a higher layer is drawn over a lower one, and
// sprites of one layer keep the order in which they were added.
inline constexpr int LAYER_CAMERA = 1;
inline constexpr int LAYER_BIG_SCREEN = 100;
inline constexpr int LAYER_TITLE = 30000;
inline constexpr int LAYER_CUSTOM = 100000;
inline constexpr int LAYER_MAGIC_RULE = 120000;
inline constexpr int LAYER_MAGIC_RESULT = 120001;
inline constexpr int LAYER_NINE_GRID = 200000;
inline constexpr int LAYER_PRODUCT = 300000;
inline constexpr int LAYER_CONTENT = 500000;
inline constexpr int LAYER_EMOTICON = 1000000;
inline constexpr int LAYER_ELF = 5000000;

// Sprite names of the live room. Clearing by scope and the display elements address
// sprites by these names, so they are spelled once here.
inline constexpr const char* SPRITE_CAMERA = "vid";
inline constexpr const char* SPRITE_BIG_SCREEN = "big";
inline constexpr const char* SPRITE_TITLE = "title";
inline constexpr const char* SPRITE_CUSTOM_PREFIX = "cus_";
inline constexpr const char* SPRITE_MAGIC_RULE = "sq_01";
inline constexpr const char* SPRITE_MAGIC_RESULT = "sq_02";
inline constexpr const char* SPRITE_NINE_GRID_PREFIX = "nice_";
inline constexpr const char* SPRITE_PRODUCT_PREFIX = "gds_";
inline constexpr const char* SPRITE_COURSE = "edu_cec";
inline constexpr const char* SPRITE_QUIZ_TITLE = "sub_title";
inline constexpr const char* SPRITE_CLOCK = "time";
inline constexpr const char* SPRITE_FIREWORKS = "yanhuan";
inline constexpr const char* SPRITE_ELF = "elf";

// Product slots are PRODUCT_SLOT_NAMES of data/product_layout.h; each sprite is
// SPRITE_PRODUCT_PREFIX + slot.

// The nine-grid has nine cells, named SPRITE_NINE_GRID_PREFIX + position 0..8, row by row.
inline constexpr int NINE_GRID_CELL_COUNT = 9;
