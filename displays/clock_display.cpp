/*
 * Keeps a text sprite with the local time on the live-room canvas. Show first looks the sprite up
 * and calls Place, which reads the saved time_x / time_y or computes and saves an automatic spot.
 * Show then restyles and moves a shown clock, or adds a new one and starts the clock timer. Each
 * Tick only rewrites the text, and stops the timer once no clock sprite can be found. Canvas and
 * timer are shared handles that the owner hands over with SetCanvas and SetClockTimer before Show.
 */
#include "displays/clock_display.h"

#include "config/settings.h"
#include "displays/layers.h"
#include "util/font_text.h"

namespace {

// Widest clock text and the text whose height sets the automatic top.
constexpr const char* TEXT_WIDEST_CLOCK = "23:59:59";
constexpr const char* TEXT_CLOCK_HOURS = "23";

} // namespace

// Shares the canvas and timer handles; the description is default-constructed, not copied.
CClockDisplay::CClockDisplay(const CClockDisplay& other)
    : CObjectBase(other), m_canvas(other.m_canvas), m_clockTimer(other.m_clockTimer),
      m_x(other.m_x), m_y(other.m_y), m_spriteId(other.m_spriteId) {}

CClockDisplay& CClockDisplay::operator=(const CClockDisplay& other) {
    if (this != &other) {
        m_canvas.CopyFrom(other.m_canvas);
        m_clockTimer.CopyFrom(other.m_clockTimer);
        m_x = other.m_x;
        m_y = other.m_y;
        m_spriteId = other.m_spriteId;
    }
    return *this;
}

void CClockDisplay::SetCanvas(const CAnimationCanvas& canvas) {
    m_canvas.CopyFrom(canvas);
}

void CClockDisplay::SetClockTimer(const CTimer& timer) {
    m_clockTimer.CopyFrom(timer);
}

void CClockDisplay::Place(const std::string& fontText) {
    // Both coordinates default to POS_AUTOMATIC, so a clock never placed before is placed
    // automatically.
    m_x = ReadConfigPosition("time_x", std::to_string(POS_AUTOMATIC));
    m_y = ReadConfigPosition("time_y", std::to_string(POS_AUTOMATIC));
    const int canvasWidth = m_canvas.GetWidth();
    const int widest = MeasureTextWidth(TEXT_WIDEST_CLOCK, fontText);
    // Eight times the widest text must fit right of a saved position, in 64 bits so that no
    // saved value can overflow the test.
    const bool automatic =
        m_x == POS_AUTOMATIC || m_y == POS_AUTOMATIC ||
        static_cast<long long>(m_x) + 20 + 8LL * widest > static_cast<long long>(canvasWidth);
    if (!automatic)
        return;
    // Example: canvas 1280 wide, widest text 100 and hours text 30 high give x = 1280 - 100 - 40 =
    // 1140 and y = 80 - 30 = 50, which are written back as the saved position.
    m_x = canvasWidth - widest - 40;
    m_y = 80 - MeasureTextHeight(TEXT_CLOCK_HOURS, fontText);
    WriteConfigInt("time_x", m_x);
    WriteConfigInt("time_y", m_y);
}

void CClockDisplay::Show(const std::string& fontText, std::uint32_t colorref) {
    m_spriteId = m_canvas.FindSpriteByName(SPRITE_CLOCK);
    // Place runs before both branches, so a shown clock is also moved to the freshly read or
    // computed position.
    Place(fontText);
    const std::string text = FormatClockText(GetCurrentDateTime());
    if (m_spriteId != -1) {
        m_canvas.SetSpriteText(m_spriteId, text, fontText, colorref);
        m_canvas.MoveSprite(m_spriteId, m_x, m_y);
        return;
    }
    m_spec.SetLayer(LAYER_CONTENT);
    m_spec.SetText(text);
    m_spec.SetFont(fontText);
    m_spec.SetTextColor(colorref);
    m_spriteId = m_canvas.AddSprite(m_spec, m_x, m_y, 0, SPRITE_CLOCK);
    // The timer is started only when the sprite is added; a restyled clock keeps the timer it
    // already has.
    m_clockTimer.SetInterval(INTERVAL_TICK_MS);
}

void CClockDisplay::Tick() {
    if (m_spriteId < 0) {
        m_spriteId = m_canvas.FindSpriteByName(SPRITE_CLOCK);
        if (m_spriteId < 0) {
            // An interval of 0 stops the timer, so ticks end once the clock sprite is gone.
            m_clockTimer.SetInterval(0);
            return;
        }
    }
    // An empty font and COLOR_KEEP leave the sprite's font and colour as Show set them.
    m_canvas.SetSpriteText(m_spriteId, FormatClockText(GetCurrentDateTime()), "",
                           CAnimationCanvas::COLOR_KEEP);
}

void CClockDisplay::Reset() {
    m_canvas.Reset();
    m_clockTimer.Reset();
    m_spec.Reset();
    m_x = POS_START_X;
    m_y = POS_START_Y;
    // The id is 0, not -1, after a reset, so Tick uses id 0 without looking "time" up.
    m_spriteId = 0;
}

std::string FormatClockText(const CLocalDateTime& time) {
    if (time.second != 0) {
        // No zero padding: 9:05:07 reads "9:5:7".
        return std::to_string(time.hour) + ":" + std::to_string(time.minute) + ":" +
               std::to_string(time.second);
    }
    if (time.minute != 0)
        return std::to_string(time.hour) + ":" + std::to_string(time.minute);
    if (time.hour != 0)
        return std::to_string(time.hour);
    return "";
}
