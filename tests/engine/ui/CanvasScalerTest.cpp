// The canvas scaler: the generic reference-resolution blend, and the orientation mode that
// matches the short side to 576 units in landscape and in portrait.

#include "CanvasFixture.h"

namespace corvel::test {
namespace {

// Checks how a scaler turns a screen size into a scale factor, a canvas size in units and,
// finally, pixels on screen. The canvas size is the screen size divided by the scale, and the
// scale comes from a reference resolution and a match value, where 0 follows the width and 1 the
// height. The first two tests ask for the numbers directly; only the last one draws a frame.
class CanvasScalerTest : public CanvasFixture {};

TEST_F(CanvasScalerTest, TheOrientationModeMatchesHeightInLandscapeAndWidthInPortrait) {
  struct Case {
    Screen screen;
    bool landscape;
    float scale;
    Vector2 canvas;
  };
  // At 1920 × 1080 the short side gives 1080 / 576 = 1.875, and 1920 / 1.875 = 1024 units remain
  // across. At 1280 × 576 the scale stays 1 and the extra width becomes extra canvas units.
  const Case cases[] = {
      {{1024, 576}, true, 1, {1024, 576}},
      {{2048, 1152}, true, 2, {1024, 576}},
      {{1920, 1080}, true, 1.875f, {1024, 576}},
      {{1280, 576}, true, 1, {1280, 576}},       // wider than the reference: the height decides
      {{576, 576}, true, 1, {576, 576}},         // square counts as landscape
      {{576, 1024}, false, 1, {576, 1024}},
      {{1080, 1920}, false, 1.875f, {576, 1024}},
      {{576, 1280}, false, 1, {576, 1280}},      // taller than the reference: the width decides
  };
  Canvas* canvas = MakeCanvas();
  auto* scaler = canvas->gameObject().AddComponent<CanvasScaler>();
  scaler->referenceResolution = {1024, 576};
  scaler->followOrientation = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(Str(c.screen.width, "x", c.screen.height));
    // Replacing the screen service is enough: ScaleFactor and Size must follow it without a frame
    // in between.
    world.Service<Screen>() = c.screen;
    EXPECT_EQ(c.screen.IsLandscape(), c.landscape);
    EXPECT_NEAR(canvas->ScaleFactor(), c.scale, 1e-4);
    EXPECT_NEAR(canvas->Size().x, c.canvas.x, 1e-2);
    EXPECT_NEAR(canvas->Size().y, c.canvas.y, 1e-2);
    Vector2 reference;
    float match = 0;
    // Settings returns its results through the last two arguments. In portrait the reference is
    // turned round, so its x becomes 576 and the match goes to the width.
    scaler->Settings(static_cast<float>(c.screen.width), static_cast<float>(c.screen.height), reference, match);
    EXPECT_EQ(match, c.landscape ? 1.0f : 0.0f);
    EXPECT_EQ(reference.x, c.landscape ? 1024.0f : 576.0f);
  }
}

TEST_F(CanvasScalerTest, TheMatchBlendsWidthAndHeightLogarithmically) {
  CanvasScaler scaler;
  scaler.referenceResolution = {800, 600};
  // The width ratio is 1600 / 800 = 2 and the height ratio 600 / 600 = 1. Blending their
  // logarithms at 0.5 gives the square root of 2, where a linear blend would give 1.5. A match of
  // 2 without clamping would give 0.5.
  const struct {
    float match;
    float scale;
  } cases[] = {{0, 2}, {1, 1}, {0.5f, 1.41421356f}, {2, 1} /* clamped */};
  for (const auto& c : cases) {
    scaler.matchWidthOrHeight = c.match;
    EXPECT_NEAR(scaler.ScaleFor(1600, 600), c.scale, 1e-5) << "match " << c.match;
  }
  scaler.uiScaleMode = CanvasScaleMode::ConstantPixelSize;
  scaler.scaleFactor = 1.5f;
  EXPECT_FLOAT_EQ(scaler.ScaleFor(1600, 600), 1.5f);
}

TEST_F(CanvasScalerTest, WidgetsAreDrawnInCanvasUnitsTimesTheScale) {
  world.Service<Screen>() = {2048, 1152};
  Canvas* canvas = MakeCanvas();
  auto* scaler = canvas->gameObject().AddComponent<CanvasScaler>();
  scaler->referenceResolution = {1024, 576};
  scaler->followOrientation = true;
  RectTransform* rt = MakeRect("corner", *canvas, {1, 0}, {1, 0}, {1, 0}, {-10, 10}, {100, 50});
  rt->gameObject().AddComponent<UIImage>();
  Frames(1);
  ASSERT_EQ(Null().CanvasElements().size(), 1u);
  const auto& e = Null().CanvasElements()[0];
  // The scale is 2. In units the right edge is at 1024 - 10 = 1014 and the left at 914, which is
  // pixel 1828.
  EXPECT_FLOAT_EQ(e.x, 2048 - 220);
  EXPECT_FLOAT_EQ(e.y, 20);
  EXPECT_FLOAT_EQ(e.width, 200);
  EXPECT_FLOAT_EQ(e.height, 100);
}

}  // namespace
}  // namespace corvel::test
