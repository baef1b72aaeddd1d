/*
 * Shows a mode's content picture from a file as the sprite named in the params, stretched into the
 * params' box. A new sprite is added at the position read from the params' settings keys. A shown
 * one is given the new picture and scale in place. All names, keys, defaults and the box come
 * through m_params, so one class serves every content picture.
 */
#include "displays/content_picture_display.h"

#include "config/settings.h"
#include "displays/layers.h"
#include "platform/system/files.h"
#include "util/file_types.h"

void CContentPictureDisplay::Measure(const std::vector<std::uint8_t>& pictureBytes) {
    // Example: a 416 x 312 box and an 832 x 624 picture give 500 and 500 permille.
    const CFitScale scale = FitPictureToBox(pictureBytes, m_params->boxWidth, m_params->boxHeight);
    m_scaleX = scale.x;
    m_scaleY = scale.y;
}

void CContentPictureDisplay::PrepareSpec(const std::vector<std::uint8_t>& pictureBytes,
                                         int animate) {
    Measure(pictureBytes);
    m_spec.SetPicture(pictureBytes);
    m_spec.SetLayer(LAYER_CONTENT);
    // The description takes a single scale, so Show sets both axes on the sprite after adding it.
    m_spec.SetScale(m_scaleX);
    m_spec.SetAnimate(animate == 1);
}

void CContentPictureDisplay::Show(const std::string& path) {
    const int existing = m_canvas.FindSpriteByName(m_params->spriteName);
    std::vector<std::uint8_t> bytes;
    ReadFileBytes(path, bytes);
    if (existing < 0) {
        PrepareSpec(bytes, IsGifFile(path) ? 1 : 0);
        const int id = m_canvas.AddSprite(
            m_spec, ReadConfigPosition(m_params->xKey, m_params->xDefault),
            ReadConfigPosition(m_params->yKey, m_params->yDefault), 0, m_params->spriteName);
        if (id >= 0) {
            m_canvas.SetSpriteScale(id, m_scaleX, m_scaleY);
            // The description is reset only after a successful add; a failed add leaves it filled.
            m_spec.Reset();
        }
        return;
    }
    Measure(bytes);
    m_canvas.SetSpritePicture(existing, bytes);
    m_canvas.SetSpriteScale(existing, m_scaleX, m_scaleY);
    // Looping is started whether or not the new file is a GIF.
    m_canvas.SetSpriteLoopForever(existing);
}

void CContentPictureDisplay::Hide() {
    const int id = m_canvas.FindSpriteByName(m_params->spriteName);
    if (id >= 0)
        m_canvas.RemoveSprite(id);
}
