/*
 * Puts one picture or GIF on the live-room canvas as the big-screen sprite. It is scaled in
 * permille so that its width fills the canvas width, at the position saved as big_x / big_y. Show
 * and ShowFile both measure first and then call PutOnAir. PutOnAir either fills the description
 * for a new sprite or hands the picture to the sprite already on air, using whichever of its two
 * callbacks fits.
 */
#include "displays/big_screen_display.h"

#include "config/settings.h"
#include "displays/layers.h"
#include "platform/drawing/picture.h"
#include "platform/system/files.h"

#include <filesystem>
#include <functional>
#include <system_error>
#include <utility>

void CBigScreenDisplay::Measure(const std::vector<std::uint8_t>& pictureBytes, double width) {
    MeasureWidth(GetPictureSize(pictureBytes).width, width);
}

void CBigScreenDisplay::MeasureWidth(int pictureWidth, double width) {
    // Example: a canvas 1920 wide and a picture 960 wide give 1920 / 960 * 1000 = 2000, i.e. twice
    // the size.
    m_scaleX = ComputeFitPermille(width, pictureWidth);
    m_x = ReadConfigPosition("big_x", "0");
    m_y = ReadConfigPosition("big_y", "100");
}

void CBigScreenDisplay::ShowFile(const std::string& path, int animate) {
    std::error_code error;
    const std::uintmax_t fileBytes = std::filesystem::file_size(std::filesystem::path(path), error);
    // A size that cannot be read counts as small, so those bytes are read and shown; only a
    // readable size at or above the limit passes just the path on.
    if (error || fileBytes < CSpriteSpec::LIMIT_INLINE_FILE_BYTES) {
        std::vector<std::uint8_t> bytes;
        ReadFileBytes(path, bytes);
        Show(std::move(bytes), animate);
        return;
    }
    MeasureWidth(GetPictureFileSize(path).width, m_canvas.GetWidth());
    PutOnAir(
        animate, [&] { m_spec.SetPictureFile(path); },
        [&](int id) { m_canvas.SetSpritePictureFile(id, path); });
}

void CBigScreenDisplay::Show(std::vector<std::uint8_t> pictureBytes, int animate) {
    Measure(pictureBytes, m_canvas.GetWidth());
    // PutOnAir calls only one of the two lambdas, so the bytes are moved exactly once, either into
    // the description or onto the sprite.
    PutOnAir(
        animate, [&] { m_spec.SetPicture(std::move(pictureBytes)); },
        [&](int id) { m_canvas.SetSpritePicture(id, std::move(pictureBytes)); });
}

void CBigScreenDisplay::PutOnAir(int animate, const std::function<void()>& giveDescription,
                                 const std::function<void(int)>& giveSprite) {
    const int id = m_canvas.FindSpriteByName(SPRITE_BIG_SCREEN);
    if (id < 0) {
        // The description's one scale applies to both axes, so no scale call follows.
        giveDescription();
        m_spec.SetLayer(LAYER_BIG_SCREEN);
        m_spec.SetScale(m_scaleX);
        m_spec.SetAnimate(animate == 1);
        m_canvas.AddSprite(m_spec, m_x, m_y, 0, SPRITE_BIG_SCREEN);
        return;
    }
    giveSprite(id);
    if (animate == 1)
        m_canvas.SetSpriteLoopForever(id);
    // An existing sprite keeps its place; only picture, looping and scale change.
    m_canvas.SetSpriteScale(id, m_scaleX, 0);
}

void CBigScreenDisplay::Hide() {
    const int id = m_canvas.FindSpriteByName(SPRITE_BIG_SCREEN);
    if (id < 0)
        return;
    m_canvas.RemoveSprite(id);
    // The description is reset only when a sprite was actually removed.
    m_spec.Reset();
}
