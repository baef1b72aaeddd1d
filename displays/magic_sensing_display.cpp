/*
 * Draws the magic-sensing game on the live-room canvas through the element's canvas handle and one
 * reusable sprite description. The rule lives in a single named sprite that is created once and
 * then changed in place, so a text and a picture replace each other on it. Answers are separate
 * timed sprites, added only while that rule sprite exists. The description is reset after an add,
 * so the next sprite starts from a blank description.
 */
#include "displays/magic_sensing_display.h"

#include "displays/layers.h"
#include "util/font_text.h"

#include <limits>

void CMagicSensingDisplay::ShowRuleText(const std::string& text, const std::string& fontText,
                                        std::uint32_t colorref) {
    // A negative id means no rule is on the canvas, so a new sprite is built; otherwise the shown
    // one is rewritten.
    const int id = m_canvas.FindSpriteByName(SPRITE_MAGIC_RULE);
    const std::string wrapped = WrapRuleText(text, fontText);
    if (id < 0) {
        m_spec.SetText(wrapped);
        m_spec.SetLayer(LAYER_MAGIC_RULE);
        m_spec.SetFont(fontText);
        m_spec.SetTextColor(colorref);
        // The description is reset only when the add succeeded; a failed add leaves these settings
        // in it.
        if (m_canvas.AddSprite(m_spec, m_x, m_y, 0, SPRITE_MAGIC_RULE) >= 0)
            m_spec.Reset();
        return;
    }
    m_canvas.SetSpriteText(id, wrapped, fontText, colorref);
}

void CMagicSensingDisplay::ShowRuleImage(const std::vector<std::uint8_t>& pictureBytes,
                                         int brightness, int animate) {
    const CFitScale scale = FitPictureToBox(pictureBytes, BOX_RULE_WIDTH, BOX_RULE_HEIGHT);
    // The scales are kept in the element before the lookup, so a new sprite and an existing one
    // get the same stretch.
    m_scaleX = scale.x;
    m_scaleY = scale.y;
    const int id = m_canvas.FindSpriteByName(SPRITE_MAGIC_RULE);
    if (id < 0) {
        m_spec.SetPicture(pictureBytes);
        // SetScale takes one value, so both axes are set on the sprite once it has been added.
        m_spec.SetScale(m_scaleX);
        m_spec.SetLayer(LAYER_MAGIC_RULE);
        m_spec.SetBrightness(brightness);
        m_spec.SetAnimate(animate == 1);
        const int added = m_canvas.AddSprite(m_spec, m_x, m_y, 0, SPRITE_MAGIC_RULE);
        if (added >= 0) {
            m_canvas.SetSpriteScale(added, m_scaleX, m_scaleY);
            m_spec.Reset();
        }
        return;
    }
    // An empty text with the font and colour kept lets the picture show.
    m_canvas.SetSpriteText(id, "", "", CAnimationCanvas::COLOR_KEEP);
    // The same sprite id is reused, so the rule keeps its name and later calls still find it.
    m_canvas.SetSpritePicture(id, pictureBytes);
    m_canvas.SetSpriteScale(id, m_scaleX, m_scaleY);
    m_canvas.SetSpriteBrightness(id, brightness);
    // Nothing is called for other values of animate.
    if (animate == 1)
        m_canvas.SetSpriteLoopForever(id);
}

void CMagicSensingDisplay::ShowResult(const std::string& text, const std::string& fontText,
                                      std::uint32_t colorref, int seconds) {
    // The check is on the rule sprite only, so several answers can be on screen together while a
    // rule shows.
    if (m_canvas.FindSpriteByName(SPRITE_MAGIC_RULE) < 0)
        return;
    m_spec.SetText(text);
    m_spec.SetFont(fontText);
    m_spec.SetTextColor(colorref);
    m_spec.SetLayer(LAYER_MAGIC_RESULT);
    // Seconds come from the panel's spin box (1 to 60); a larger value must not overflow the
    // milliseconds into a negative, endless lifetime.
    const int maxSeconds = std::numeric_limits<int>::max() / 1000;
    // For example, 5 seconds gives 5000 ms; 3000000 seconds is capped at 2147483 and gives
    // 2147483000 ms.
    m_spec.SetLifetime((seconds > maxSeconds ? maxSeconds : seconds) * 1000);
    // The measured one-line width is taken from the canvas width and halved; for example, a canvas
    // 800 wide and a text 200 wide give x 300.
    const int x = (m_canvas.GetWidth() - MeasureTextWidth(text, fontText)) / 2;
    // The add result is not checked, and the description is reset either way.
    m_canvas.AddSprite(m_spec, x, POS_RESULT_Y, 0, SPRITE_MAGIC_RESULT);
    m_spec.Reset();
}

void CMagicSensingDisplay::Clear() {
    const int id = m_canvas.FindSpriteByName(SPRITE_MAGIC_RULE);
    if (id >= 0)
        m_canvas.RemoveSprite(id);
}
