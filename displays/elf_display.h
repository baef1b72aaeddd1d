#pragma once

#include "platform/core/object_base.h"
#include "platform/drawing/sprite_spec.h"
#include "platform/media/animation_canvas.h"

#include <cstdint>
#include <string>
#include <vector>

// The elf: a small mascot picture or GIF stretched into 120 x 120 pixels as sprite "elf", above
// every other layer. Its place comes from a site (0 random, 1 left, 2 right, 3 top, 4 and any
// other value middle) and is remembered as elf_x / elf_y, which dragging also writes. An elf
// element lives for one action of the controller; what lasts is in the settings and on the
// canvas.
//
// The element is built with the live room's canvas, from which it takes its own handle copy
// when it moves or hides the elf. Showing uses only a canvas given with SetCanvas. (The live
// room cannot be looked up from here: the application object that owns it is built above this
// library.)
class CElfDisplay : public CObjectBase {
public:
    static constexpr double BOX_SIZE = 120.0;
    static constexpr int SITE_RANDOM = 0;
    static constexpr int SITE_LEFT = 1;
    static constexpr int SITE_RIGHT = 2;
    static constexpr int SITE_TOP = 3;
    static constexpr int SITE_MIDDLE = 4;

    explicit CElfDisplay(const CAnimationCanvas& liveRoomCanvas);
    CElfDisplay(const CElfDisplay& other);
    CElfDisplay& operator=(const CElfDisplay& other);

    void SetCanvas(const CAnimationCanvas& canvas);
    const CAnimationCanvas& GetCanvas() const { return m_canvas; }

    // Reads the picture file (a missing one gives no picture), notes whether it is a GIF and
    // measures it. Always 1.
    int SetPictureFile(const std::string& path);
    // Fits the held picture into 120 x 120.
    void Measure();
    // x and y for the site: the saved elf_x / elf_y when the site is the stored elf_site,
    // otherwise the site's rule, which becomes the saved position (negative values saved as 0).
    void PlaceAtSite(int site);
    // Places the elf for a newly chosen site (called before the site is stored) and moves the
    // shown elf there.
    void MoveToSite(int site);
    // Shows the held picture as "elf" at the saved position, or swaps picture and scale of the
    // elf shown, which stays where it is.
    void Show();
    // Removes "elf"; no setting changes.
    void Hide();

    int GetScaleX() const { return m_scaleX; }
    int GetScaleY() const { return m_scaleY; }
    int GetX() const { return m_x; }
    int GetY() const { return m_y; }
    bool IsGif() const { return m_isGif != 0; }

    // Back to the constructed state: no canvas window, no picture.
    void Reset();

    bool operator==(const CElfDisplay& other) const { return this == &other; }

private:
    // Takes a handle copy of the live room's canvas.
    void TakeLiveRoomCanvas();

    CAnimationCanvas m_canvas;
    CSpriteSpec m_spec;
    int m_scaleX = 0;
    int m_scaleY = 0;
    int m_x = 0;
    int m_isGif = 0;
    std::vector<std::uint8_t> m_picture;
    int m_y = 0;
    CAnimationCanvas m_liveRoomCanvas;
};
