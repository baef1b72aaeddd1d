/*
 * Checks what CDisplayElement gives every display. FitPictureToBox reads a picture's size from its
 * bytes and returns per-mille scales into a box, or 0 and 0 when the bytes are no picture or are
 * empty. CTestElement opens the protected fields to show how copying, assignment and Reset treat
 * the canvas, scales, place and sprite description.
 */
#include "displays/display_element.h"
#include "displays/layers.h"

#include "support/live_room_test_env.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

std::vector<std::uint8_t> MakeBmp(int width, int height) {
    return testenv::MakeSolidBmp(width, height, 0x40);
}

TEST(FitPictureToBox, MeasuresThePictureBytes) {
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
        int scaleX;
        int scaleY;
    } cases[] = {
        {"square into the course box", MakeBmp(300, 300), 1386, 1040},
        {"same size", MakeBmp(416, 312), 1000, 1000},
        {"not a picture", {'n', 'o', 'p', 'e'}, 0, 0},
        {"no bytes", {}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // 300 x 300 into 416 x 312: 416 / 300 gives 1386.67 per mille, floored to 1386, and 312 /
        // 300 gives exactly 1040.
        const CFitScale scale = FitPictureToBox(c.bytes, 416, 312);
        EXPECT_EQ(scale.x, c.scaleX);
        EXPECT_EQ(scale.y, c.scaleY);
    }
}

// An element as the display elements use it: they fill the common fields themselves.
class CTestElement : public CDisplayElement {
public:
    // These arguments are what Reset brings back: scale x -1, scale y 0, place (15, 100).
    CTestElement() : CDisplayElement(-1, 0, 15, 100) {}
    void Change(int scaleX, int x, const std::string& text) {
        m_scaleX = scaleX;
        m_x = x;
        m_spec.SetText(text);
    }
    int AddToCanvas() { return m_canvas.AddSprite(m_spec, m_x, m_y, 0, SPRITE_TITLE); }
    const CSpriteSpec& GetSpec() const { return m_spec; }
};

TEST(DisplayElement, WithoutCanvasEveryAddIsANoOp) {
    CTestElement element;
    element.Change(500, 20, "字");
    EXPECT_FALSE(element.GetCanvas().HasWindow());
    // With no window behind the canvas, AddSprite hands back -1 rather than an id.
    EXPECT_EQ(element.AddToCanvas(), -1);
}

TEST(DisplayElement, CopySharesTheCanvasButKeepsItsOwnDescription) {
    CAnimationCanvas canvas;
    CTestElement source;
    source.SetCanvas(canvas);
    source.Change(500, 20, "source");
    CTestElement target;
    target.Change(700, 30, "target");

    // Assignment takes the canvas, scales and place from the source but keeps the target's own
    // text, so the two still compare unequal.
    target = source;
    EXPECT_TRUE(target.GetCanvas().IsSameControl(canvas));
    EXPECT_EQ(target.GetScaleX(), 500);
    EXPECT_EQ(target.GetX(), 20);
    EXPECT_EQ(target.GetY(), 100);
    EXPECT_EQ(target.GetSpec().GetText(), "target");
    EXPECT_FALSE(target == source);
    EXPECT_TRUE(target == target);

    const CTestElement copied(source);
    EXPECT_TRUE(copied.GetCanvas().IsSameControl(canvas));
    // Copy construction also leaves the description out: the copy's text is empty, not "source".
    EXPECT_EQ(copied.GetSpec().GetText(), "");
}

TEST(DisplayElement, ResetReturnsToTheConstructedState) {
    CAnimationCanvas canvas;
    CTestElement element;
    element.SetCanvas(canvas);
    element.Change(500, 20, "字");
    element.Reset();
    EXPECT_FALSE(element.GetCanvas().IsSameControl(canvas));
    EXPECT_EQ(element.GetScaleX(), -1);
    EXPECT_EQ(element.GetScaleY(), 0);
    EXPECT_EQ(element.GetX(), 15);
    EXPECT_EQ(element.GetY(), 100);
    EXPECT_EQ(element.GetSpec().GetText(), "");
}

} // namespace
