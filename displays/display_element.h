#pragma once

#include "displays/fit_rules.h"
#include "platform/core/object_base.h"
#include "platform/drawing/sprite_spec.h"
#include "platform/media/animation_canvas.h"

#include <cstdint>
#include <vector>

// Common part of the display elements that draw one layer of the live room: a
// handle copy of the live-room canvas (copies share its window), one sprite
// description filled before each add and reset after it, and the scale and
// position of the element's sprite. Until the owner hands over the canvas every
// canvas operation is a silent no-op. UI thread only.
//
// Copying shares the canvas and copies the integers, but keeps the target's own
// description: a description mid-fill belongs to the element that is filling
// it.
class CDisplayElement : public CObjectBase {
public:
    CDisplayElement() = default;
    CDisplayElement(int scaleX, int scaleY, int x, int y);
    CDisplayElement(const CDisplayElement& other);
    CDisplayElement& operator=(const CDisplayElement& other);

    // Takes a handle copy of the live-room canvas.
    void SetCanvas(const CAnimationCanvas& canvas);
    const CAnimationCanvas& GetCanvas() const { return m_canvas; }

    // Back to the constructed state: no canvas window, a default description, the
    // first values.
    void Reset();

    int GetScaleX() const { return m_scaleX; }
    int GetScaleY() const { return m_scaleY; }
    int GetX() const { return m_x; }
    int GetY() const { return m_y; }

    // An element is equal only to itself.
    bool operator==(const CDisplayElement& other) const { return this == &other; }

protected:
    CAnimationCanvas m_canvas;
    CSpriteSpec m_spec;
    int m_scaleX = 0;
    int m_scaleY = 0;
    int m_x = 0;
    int m_y = 0;

private:
    int m_initialScaleX = 0;
    int m_initialScaleY = 0;
    int m_initialX = 0;
    int m_initialY = 0;
};

// The fit rule applied to encoded picture bytes: an undecodable picture has no
// size and gives scale 0 on both axes, which the canvas ignores.
CFitScale FitPictureToBox(const std::vector<std::uint8_t>& pictureBytes, double boxWidth,
                          double boxHeight);
