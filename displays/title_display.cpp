/*
 * Shows a picture as the title sprite, scaled to fit the 400 x 80 box, and removes it again. Show
 * always measures first, then either adds the sprite at title_x/title_y or updates the one already
 * shown; Hide removes it and saves show_title as 0.
 */
#include "displays/title_display.h"

#include "config/settings.h"
#include "displays/layers.h"

void CTitleDisplay::Measure(const std::vector<std::uint8_t>& pictureBytes) {
    const CFitScale scale = FitPictureToBox(pictureBytes, BOX_WIDTH, BOX_HEIGHT);
    m_scaleX = scale.x;
    m_scaleY = scale.y;
    m_x = ReadConfigPosition("title_x", "25");
    m_y = ReadConfigPosition("title_y", "20");
}

void CTitleDisplay::Show(const std::vector<std::uint8_t>& pictureBytes, int animate) {
    Measure(pictureBytes);
    int id = m_canvas.FindSpriteByName(SPRITE_TITLE);
    // Only a newly added sprite takes m_x and m_y; an existing one keeps its place.
    if (id < 0) {
        m_spec.SetPicture(pictureBytes);
        m_spec.SetLayer(LAYER_TITLE);
        m_spec.SetText("");
        m_spec.SetScale(m_scaleX);
        m_spec.SetAnimate(animate == 1);
        id = m_canvas.AddSprite(m_spec, m_x, m_y, 0, SPRITE_TITLE);
        // The spec carries only the x scale, so both scales are set once the sprite exists.
        m_canvas.SetSpriteScale(id, m_scaleX, m_scaleY);
        return;
    }
    m_canvas.SetSpritePicture(id, pictureBytes);
    m_canvas.SetSpriteScale(id, m_scaleX, m_scaleY);
    if (animate == 1)
        m_canvas.SetSpriteLoopForever(id);
}

void CTitleDisplay::Hide() {
    const int id = m_canvas.FindSpriteByName(SPRITE_TITLE);
    if (id < 0)
        return;
    m_canvas.RemoveSprite(id);
    m_spec.Reset();
    WriteConfigInt("show_title", 0);
}
