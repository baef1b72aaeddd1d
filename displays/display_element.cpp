/*
 * Holds the state shared by the display elements: a canvas handle, a sprite description, and the
 * current scale and position. The first scale and position are kept apart so that Reset can
 * restore them. Copies share the canvas window but never the description. FitPictureToBox turns
 * encoded picture bytes into per-axis permille scales through the fit rules.
 */
#include "displays/display_element.h"

#include "platform/drawing/picture.h"

// The initial values are stored once here and only read back by Reset.
CDisplayElement::CDisplayElement(int scaleX, int scaleY, int x, int y)
    : m_scaleX(scaleX), m_scaleY(scaleY), m_x(x), m_y(y), m_initialScaleX(scaleX),
      m_initialScaleY(scaleY), m_initialX(x), m_initialY(y) {}

// The description is left default-constructed in the copy; only the canvas handle and the integers
// are taken.
CDisplayElement::CDisplayElement(const CDisplayElement& other)
    : CObjectBase(other), m_canvas(other.m_canvas), m_scaleX(other.m_scaleX),
      m_scaleY(other.m_scaleY), m_x(other.m_x), m_y(other.m_y),
      m_initialScaleX(other.m_initialScaleX), m_initialScaleY(other.m_initialScaleY),
      m_initialX(other.m_initialX), m_initialY(other.m_initialY) {}

CDisplayElement& CDisplayElement::operator=(const CDisplayElement& other) {
    if (this != &other) {
        // CopyFrom makes this element share the other's canvas window; the description in this
        // element stays as it was.
        m_canvas.CopyFrom(other.m_canvas);
        m_scaleX = other.m_scaleX;
        m_scaleY = other.m_scaleY;
        m_x = other.m_x;
        m_y = other.m_y;
        m_initialScaleX = other.m_initialScaleX;
        m_initialScaleY = other.m_initialScaleY;
        m_initialX = other.m_initialX;
        m_initialY = other.m_initialY;
    }
    return *this;
}

void CDisplayElement::SetCanvas(const CAnimationCanvas& canvas) {
    m_canvas.CopyFrom(canvas);
}

void CDisplayElement::Reset() {
    // Dropping the canvas handle makes later canvas calls no-ops until SetCanvas is called again.
    m_canvas.Reset();
    m_spec.Reset();
    m_scaleX = m_initialScaleX;
    m_scaleY = m_initialScaleY;
    m_x = m_initialX;
    m_y = m_initialY;
}

CFitScale FitPictureToBox(const std::vector<std::uint8_t>& pictureBytes, double boxWidth,
                          double boxHeight) {
    const CSizeValue size = GetPictureSize(pictureBytes);
    // Example: a 120 x 120 box and a 240 x 60 picture give 500 on x and 2000 on y.
    return ComputeFitScale(boxWidth, boxHeight, size.width, size.height);
}
