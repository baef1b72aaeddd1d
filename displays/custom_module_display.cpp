/*
 * Adds free text and picture modules to the live-room canvas. Each module is its own sprite named
 * with the prefix and the current Unix seconds, placed at the element's x and y. AddText and
 * AddPicture fill the shared description, and AddModule adds it and records the name. ClearAll
 * removes every recorded name from the canvas and then forgets them all.
 */
#include "displays/custom_module_display.h"

#include "displays/display_element.h"
#include "displays/fit_rules.h"
#include "displays/layers.h"
#include "platform/core/clock.h"

int CCustomModuleDisplay::AddModule() {
    // Names depend only on the second, so two modules added in the same second get the same name,
    // and both are recorded.
    const std::string name = m_namePrefix + std::to_string(GetUnixTimeNow());
    const int id = m_canvas.AddSprite(m_spec, m_x, m_y, 0, name);
    if (id >= 0) {
        m_names.push_back(name);
        // On failure neither the name nor a reset happens, and the filled description stays for
        // the next add.
        m_spec.Reset();
    }
    return id;
}

void CCustomModuleDisplay::AddText(const std::string& text, const std::string& fontText,
                                   std::uint32_t colorref) {
    m_spec.SetText(WrapTextToWidth(text, fontText));
    m_spec.SetTextColor(colorref);
    m_spec.SetFont(fontText);
    m_spec.SetLayer(LAYER_CUSTOM);
    AddModule();
}

void CCustomModuleDisplay::AddPicture(const std::vector<std::uint8_t>& pictureBytes, double width,
                                      double height, int animate) {
    const CFitScale scale = FitPictureToBox(pictureBytes, width, height);
    m_scaleX = scale.x;
    m_scaleY = scale.y;
    m_spec.SetPicture(pictureBytes);
    m_spec.SetLayer(LAYER_CUSTOM);
    m_spec.SetScale(m_scaleX);
    m_spec.SetAnimate(animate == 1);
    const int id = AddModule();
    if (id >= 0)
        m_canvas.SetSpriteScale(id, m_scaleX, m_scaleY);
}

void CCustomModuleDisplay::ClearAll() {
    for (const std::string& name : m_names) {
        const int id = m_canvas.FindSpriteByName(name);
        if (id >= 0)
            m_canvas.RemoveSprite(id);
    }
    m_names.clear();
}

void CCustomModuleDisplay::Reset() {
    CDisplayElement::Reset();
    // Reset forgets names but removes no sprites from the canvas.
    m_namePrefix = SPRITE_CUSTOM_PREFIX;
    m_names.clear();
}
