#pragma once

#include <cstdint>
#include <vector>

// Built-in pictures of the program (drawn by our own generator in resources/ and compiled in).
inline constexpr int RESOURCE_ICON_PROGRAM = 500;       // window and tray icon
inline constexpr int RESOURCE_ICON_DEFAULT = 100;       // fallback and default form icon
inline constexpr int RESOURCE_DEFAULT_BACKGROUND = 501; // 450 x 800 JPEG
inline constexpr int RESOURCE_NINE_GRID_FILLER = 502;   // 390 x 390 PNG, "谢谢参与"
inline constexpr int RESOURCE_FIREWORKS = 503;          // 450 x 450 animated GIF
inline constexpr int RESOURCE_SOUND_PICTURE = 504;      // PNG of a loudspeaker
inline constexpr int RESOURCE_MAGIC_RULE = 505;         // 430 x 360 PNG
inline constexpr int RESOURCE_REFRESH = 506;            // 128 x 128 PNG with transparency

// The raw bytes of a built-in picture (RCDATA id); empty for an unknown id.
std::vector<std::uint8_t> LoadResourceBytes(int id);

// True when an icon group with that id is built in.
bool HasIconResource(int id);
