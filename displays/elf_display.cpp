/*
 * Shows a mascot picture as the elf sprite, stretched into a 120 x 120 box. SetPictureFile reads
 * and measures the picture. PlaceAtSite turns a site into a position and saves it. Show adds the
 * sprite or swaps its picture, and MoveToSite and Hide act on the sprite already shown. Show needs
 * a canvas given through SetCanvas. MoveToSite takes the live-room canvas when it has none, and
 * Hide always replaces the canvas with the live-room one.
 */
#include "displays/elf_display.h"

#include "config/settings.h"
#include "displays/display_element.h"
#include "displays/layers.h"
#include "platform/core/message_loop.h"
#include "platform/system/files.h"
#include "util/file_types.h"

#include <algorithm>

CElfDisplay::CElfDisplay(const CAnimationCanvas& liveRoomCanvas)
    : m_liveRoomCanvas(liveRoomCanvas) {}

CElfDisplay::CElfDisplay(const CElfDisplay& other)
    : CObjectBase(other), m_canvas(other.m_canvas), m_scaleX(other.m_scaleX),
      m_scaleY(other.m_scaleY), m_x(other.m_x), m_isGif(other.m_isGif), m_picture(other.m_picture),
      m_y(other.m_y), m_liveRoomCanvas(other.m_liveRoomCanvas) {}

CElfDisplay& CElfDisplay::operator=(const CElfDisplay& other) {
    if (this != &other) {
        m_canvas.CopyFrom(other.m_canvas);
        m_scaleX = other.m_scaleX;
        m_scaleY = other.m_scaleY;
        m_x = other.m_x;
        m_isGif = other.m_isGif;
        m_picture = other.m_picture;
        m_y = other.m_y;
        m_liveRoomCanvas.CopyFrom(other.m_liveRoomCanvas);
    }
    return *this;
}

void CElfDisplay::SetCanvas(const CAnimationCanvas& canvas) {
    m_canvas.CopyFrom(canvas);
}

void CElfDisplay::TakeLiveRoomCanvas() {
    m_canvas.CopyFrom(m_liveRoomCanvas);
}

// Returns 1 whatever ReadFileBytes found; an empty picture measures to scale 0.
int CElfDisplay::SetPictureFile(const std::string& path) {
    ReadFileBytes(path, m_picture);
    m_isGif = IsGifFile(path) ? 1 : 0;
    Measure();
    return 1;
}

void CElfDisplay::Measure() {
    // Example: a 240 x 240 picture gives 120 / 240 * 1000 = 500 permille on both axes.
    const CFitScale scale = FitPictureToBox(m_picture, BOX_SIZE, BOX_SIZE);
    m_scaleX = scale.x;
    m_scaleY = scale.y;
}

void CElfDisplay::PlaceAtSite(int site) {
    const int stored = ReadConfigInt("elf_site", "0");
    // Since elf_site defaults to "0", SITE_RANDOM matches it when nothing is stored and so reuses
    // the saved position instead of drawing a site.
    if (site == stored) {
        m_x = ReadConfigPosition("elf_x", "10");
        m_y = ReadConfigPosition("elf_y", "10");
        return;
    }
    if (site == SITE_RANDOM)
        site = RandomInt() % 4 + 1;
    const int width = m_canvas.GetWidth();
    const int height = m_canvas.GetHeight();
    const int box = static_cast<int>(BOX_SIZE);
    switch (site) {
    case SITE_LEFT:
        m_x = 10;
        m_y = 20;
        break;
    case SITE_RIGHT:
        // 130 leaves the 120-pixel box plus 10 pixels from the right edge.
        m_x = width - 130;
        m_y = 20;
        break;
    case SITE_TOP:
        m_x = (width - box) / 2;
        m_y = 20;
        break;
    default:
        m_x = (width - box) / 2;
        // Centred across, and one box height above the vertical centre: a 1280 x 720 canvas gives
        // x = 580 and y = 300 - 120 = 180.
        m_y = (height - box) / 2 - box;
        break;
    }
    // Only the saved values are clamped at 0; m_x and m_y keep negative results for this call.
    WriteConfigInt("elf_x", std::max(m_x, 0));
    WriteConfigInt("elf_y", std::max(m_y, 0));
}

void CElfDisplay::MoveToSite(int site) {
    if (!m_canvas.HasWindow())
        TakeLiveRoomCanvas();
    PlaceAtSite(site);
    const int id = m_canvas.FindSpriteByName(SPRITE_ELF);
    if (id >= 0)
        m_canvas.MoveSprite(id, m_x, m_y);
}

void CElfDisplay::Show() {
    const int existing = m_canvas.FindSpriteByName(SPRITE_ELF);
    if (existing < 0) {
        if (!m_canvas.HasWindow())
            return;
        // The site is read back from the settings, so the saved elf_x / elf_y are used unless
        // those were never stored for it.
        PlaceAtSite(ReadConfigInt("elf_site", "0"));
        m_spec.SetPicture(m_picture);
        m_spec.SetLayer(LAYER_ELF);
        m_spec.SetText("");
        m_spec.SetAnimate(m_isGif == 1);
        const int id = m_canvas.AddSprite(m_spec, m_x, m_y, 0, SPRITE_ELF);
        if (id >= 0) {
            m_spec.Reset();
            m_canvas.SetSpriteScale(id, m_scaleX, m_scaleY);
        }
        return;
    }
    // The picture is cleared first, the scale set, and then the held picture given, in that order.
    m_canvas.SetSpritePicture(existing, {});
    m_canvas.SetSpriteScale(existing, m_scaleX, m_scaleY);
    m_canvas.SetSpritePicture(existing, m_picture);
    if (m_isGif == 1)
        m_canvas.SetSpriteLoopForever(existing);
}

void CElfDisplay::Hide() {
    // Always switches to the live-room canvas, replacing any canvas given with SetCanvas.
    TakeLiveRoomCanvas();
    const int id = m_canvas.FindSpriteByName(SPRITE_ELF);
    if (id >= 0) {
        m_canvas.RemoveSprite(id);
        m_spec.Reset();
    }
}

void CElfDisplay::Reset() {
    m_canvas.Reset();
    m_spec.Reset();
    m_scaleX = 0;
    m_scaleY = 0;
    m_x = 0;
    m_isGif = 0;
    m_picture.clear();
    // m_liveRoomCanvas is kept, so TakeLiveRoomCanvas still works after a reset.
    m_y = 0;
}
