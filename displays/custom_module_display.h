#pragma once

#include "displays/display_element.h"
#include "displays/layers.h"

#include <cstdint>
#include <string>
#include <vector>

// Custom modules: free texts and pictures the streamer puts on the live room, each its own
// sprite "cus_" + Unix seconds at (10, 10) on layer LAYER_CUSTOM, from where the streamer drags
// it. Two modules added within one second share a name. The element remembers the names it
// added so that ClearAll can take them away again. UI thread only.
class CCustomModuleDisplay : public CDisplayElement {
public:
    static constexpr int POS_START = 10;

    CCustomModuleDisplay() : CDisplayElement(0, 0, POS_START, POS_START) {}

    // A text module, wrapped at 430 pixels, in that font and colour (COLORREF).
    void AddText(const std::string& text, const std::string& fontText, std::uint32_t colorref);
    // A picture module stretched into width x height pixels; animate 1 plays a GIF.
    void AddPicture(const std::vector<std::uint8_t>& pictureBytes, double width, double height,
                    int animate);
    // Removes every module this element added (the topmost of each name) and forgets them.
    void ClearAll();

    const std::vector<std::string>& GetNames() const { return m_names; }

    // Back to the constructed state: no canvas window, no names.
    void Reset();

    bool operator==(const CCustomModuleDisplay& other) const { return this == &other; }

private:
    // Adds the description under a new name; on success remembers the name and resets the
    // description. Returns the sprite id (-1 when nothing was added).
    int AddModule();

    std::string m_namePrefix = SPRITE_CUSTOM_PREFIX;
    std::vector<std::string> m_names;
};
