#pragma once

#include "platform/drawing/sprite_spec.h"
#include "platform/media/animation_canvas.h"
#include "util/json_document.h"

#include <cstdint>
#include <string>
#include <vector>

// An emoticon is a GIF with an optional WAV sound, a scale, a tint and a life mode, stored as a
// JSON document in live_tx.tx under the keys below.
inline constexpr char KEY_EMOTICON_NAME[] = "name";
inline constexpr char KEY_EMOTICON_GIF[] = "gif";
inline constexpr char KEY_EMOTICON_AUDIO[] = "audio";
inline constexpr char KEY_EMOTICON_SCALE[] = "sfbl";
inline constexpr char KEY_EMOTICON_TINT_COLOR[] = "ys";
inline constexpr char KEY_EMOTICON_TINT_PERCENT[] = "bscd";
inline constexpr char KEY_EMOTICON_TYPE[] = "type";
inline constexpr char KEY_EMOTICON_VALUE[] = "value";

// Life modes.
inline constexpr int EMOTICON_LIFE_ONCE = 1;
inline constexpr int EMOTICON_LIFE_PASSES = 2;
inline constexpr int EMOTICON_LIFE_SECONDS = 3;
// The longest timed life the editor offers; stored values beyond it are cut to it when played.
inline constexpr int LIMIT_EMOTICON_SECONDS = 3600;
// The largest scale the editor offers, per mille.
inline constexpr int LIMIT_EMOTICON_SCALE = 1000;
// Neither side of a shown emoticon is larger than this.
inline constexpr int LIMIT_EMOTICON_SIDE_PX = 400;

// The one working emoticon of the program: the editor builds documents through it, playback
// loads a stored one into it and shows it. UI thread only.
struct CCurrentEmoticon {
    CJsonDocument document;
    std::string name;
    std::string gifPath;
    std::vector<std::uint8_t> gifBytes;
    std::string audioPath;
    // The sound's file where the audio path named one that could be read when loaded; empty:
    // silent. The file itself is read as the sound plays, never here.
    std::string soundFile;
    std::int32_t sfbl = 0;
    std::int32_t ys = 0;
    std::int32_t bscd = 0;
    std::int32_t type = 0;
    std::int32_t value = 0;
    // Row being edited (0 = none, the next save inserts) and its gallery tile (-1 = none).
    std::int32_t editedId = 0;
    std::int32_t tileIndex = 0;
    // Placement of the next sprite and its display scales (per mille).
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t xScale = 0;
    std::int32_t yScale = 0;
    CSpriteSpec sprite;
    CAnimationCanvas canvas;
};

CCurrentEmoticon& GetCurrentEmoticon();

// The live-room canvas the emoticons are shown on (a handle copy).
void SetCurrentEmoticonCanvas(const CAnimationCanvas& canvas);
void SetCurrentEmoticonDocument(const CJsonDocument& document);
// Copies the document's keys into the fields and reads the GIF and the WAV. Always 1.
int LoadCurrentEmoticonFields();
// Writes the eight keys from the fields into the document and returns a copy of it.
CJsonDocument BuildCurrentEmoticonDocument();

struct CEmoticonPlacement {
    int x = 0;
    int y = 0;
    int xScale = 1000;
    int yScale = 1000;
};
// Where a picture of pictureWidth x pictureHeight lands on a canvas of canvasWidth x
// canvasHeight: centred at natural size, a side over 400 pixels shrunk to 400.
CEmoticonPlacement ComputeEmoticonPlacement(int pictureWidth, int pictureHeight, int canvasWidth,
                                            int canvasHeight);
// floor(limit / size x 1000), a quotient a hair below a whole number counting as that number.
int ComputeShrinkPermille(int limit, int size);

struct CEmoticonPoint {
    int x = 0;
    int y = 0;
};
// Measures the GIF and sets the placement fields.
CEmoticonPoint PlaceCurrentEmoticon();
// Fills the sprite description from the fields and places the emoticon.
void PrepareEmoticonSprite();
// Adds the emoticon as an unnamed sprite on the canvas and resets the description.
void ShowCurrentEmoticon();
