// Rect transforms: anchors, pivots and size deltas laid out on two screens, nested rows, the
// screen point on a rotated and scaled rect, and sizes set under stretched anchors.

#include "CanvasFixture.h"

#include <cmath>

#include "engine/math/Quaternion.h"

namespace corvel::test {
namespace {

// Places rects under a canvas and compares their boxes, sizes and pointer hits with values worked
// out by hand. The layout and row tests run a frame and read the boxes back from the null
// renderer's canvas elements, so they check what is really drawn. The pointer and size tests query
// the rect directly and run no frame. Expected values outside the two-screen test assume a 1024 x
// 576 screen.
class RectTransformTest : public CanvasFixture {};

struct LayoutCase {
  const char* name;
  // Width is the anchors' span of the parent plus sizeDelta.x, and the pivot's share of it lies
  // left of the anchored point. Stretched with margins on 1024 pixels: 1024 - 20 = 1004 wide, left
  // edge at 512 - 502 = 10.
  Vector2 anchorMin, anchorMax, pivot, position, sizeDelta;
  // The box on screen for a screen of w × h pixels (canvas units = pixels here).
  float (*x)(float w, float h);
  // The bottom edge, measured upwards from the bottom of the screen.
  float (*y)(float w, float h);
  float (*width)(float w, float h);
  float (*height)(float w, float h);
};

TEST_F(RectTransformTest, AnchorsPivotsAndSizesPlaceTheRectOnEveryScreen) {
  const LayoutCase cases[] = {
      {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, 20}, {100, 50},
       [](float w, float) { return w / 2 + 10 - 50; }, [](float, float h) { return h / 2 + 20 - 25; },
       [](float, float) { return 100.0f; }, [](float, float) { return 50.0f; }},
      {"bottom left", {0, 0}, {0, 0}, {0, 0}, {5, 5}, {30, 40}, [](float, float) { return 5.0f; },
       [](float, float) { return 5.0f; }, [](float, float) { return 30.0f; }, [](float, float) { return 40.0f; }},
      {"top right, pivot in its corner", {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {50, 50},
       [](float w, float) { return w - 60; }, [](float, float h) { return h - 60; }, [](float, float) { return 50.0f; },
       [](float, float) { return 50.0f; }},
      {"stretched with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -40}, [](float, float) { return 10.0f; },
       [](float, float) { return 20.0f; }, [](float w, float) { return w - 20; }, [](float, float h) { return h - 40; }},
      {"stretched across the top", {0, 1}, {1, 1}, {0.5f, 1}, {0, -5}, {0, 30}, [](float, float) { return 0.0f; },
       [](float, float h) { return h - 35; }, [](float w, float) { return w; }, [](float, float) { return 30.0f; }},
      {"tooltip pivot (1, 1) at the centre", {0.5f, 0.5f}, {0.5f, 0.5f}, {1, 1}, {0, 0}, {80, 20},
       [](float w, float) { return w / 2 - 80; }, [](float, float h) { return h / 2 - 20; },
       [](float, float) { return 80.0f; }, [](float, float) { return 20.0f; }},
      {"anchored off-centre, pivot off-centre", {0.25f, 0.75f}, {0.25f, 0.75f}, {0.2f, 0.6f}, {4, -8}, {50, 10},
       [](float w, float) { return w / 4 + 4 - 10; }, [](float, float h) { return h * 0.75f - 8 - 6; },
       [](float, float) { return 50.0f; }, [](float, float) { return 10.0f; }},
  };
  Canvas* canvas = MakeCanvas();
  // The rects are made once, before either screen is set, so the second pass proves that a change
  // of screen alone lays them out again.
  for (const LayoutCase& c : cases) {
    RectTransform* rt = MakeRect(c.name, *canvas, c.anchorMin, c.anchorMax, c.pivot, c.position, c.sizeDelta);
    rt->gameObject().AddComponent<UIImage>();
  }
  for (const Screen screen : {Screen{1024, 576}, Screen{800, 1280}}) {
    world.Service<Screen>() = screen;
    Frames(1);
    const auto& drawn = Null().CanvasElements();
    // Boxes are matched to cases by index, which needs one element per case, drawn in creation
    // order.
    ASSERT_EQ(drawn.size(), std::size(cases));
    const float w = static_cast<float>(screen.width), h = static_cast<float>(screen.height);
    for (size_t i = 0; i < std::size(cases); ++i) {
      SCOPED_TRACE(Str(cases[i].name, " on ", screen.width, "x", screen.height));
      EXPECT_NEAR(drawn[i].x, cases[i].x(w, h), 1e-3);
      EXPECT_NEAR(drawn[i].y, cases[i].y(w, h), 1e-3);
      EXPECT_NEAR(drawn[i].width, cases[i].width(w, h), 1e-3);
      EXPECT_NEAR(drawn[i].height, cases[i].height(w, h), 1e-3);
    }
  }
}

TEST_F(RectTransformTest, RowsUnderAContainerSitAtTheirOffsetsFromItsTop) {
  Canvas* canvas = MakeCanvas();
  RectTransform* list = MakeRect("list", *canvas, {0, 1}, {0, 1}, {0, 1}, {100, -50}, {200, 120});
  for (int i = 0; i < 3; ++i) {
    // Anchored to both top corners with no extra width, so a row takes the list's 200 units. Row 2
    // starts 86 below the list's top.
    RectTransform* row = MakeRect(Str("row", i), *list, {0, 1}, {1, 1}, {0, 1}, {0, -43.0f * static_cast<float>(i)}, {0, 40});
    row->gameObject().AddComponent<UIImage>();
    EXPECT_FLOAT_EQ(row->Width(), 200);
    EXPECT_FLOAT_EQ(row->Height(), 40);
  }
  Frames(1);
  const auto& drawn = Null().CanvasElements();
  // The list has no image of its own, so only its rows are drawn.
  ASSERT_EQ(drawn.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    // The row's top edge: the list's top (576 - 50) less 43 per row.
    EXPECT_FLOAT_EQ(drawn[static_cast<size_t>(i)].y + 40, 526.0f - 43.0f * static_cast<float>(i));
    EXPECT_FLOAT_EQ(drawn[static_cast<size_t>(i)].x, 100);
  }
}

TEST_F(RectTransformTest, AScreenPointLandsOnTheRectFollowingItsRotationAndScale) {
  Canvas* canvas = MakeCanvas();
  RectTransform* rt = MakeRect("panel", *canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 20});
  rt->transform().SetLocalRotation(Quaternion::Euler(0, 0, 90));
  rt->transform().SetLocalScale({2, 1, 1});
  // Turned a quarter, the long side runs up the screen: its x axis is the screen's y.
  const Vector3 right = rt->transform().LocalRotation() * Vector3::Right();
  // Takes the sign from the rotation itself, so the test holds whichever way a positive angle
  // turns.
  const float up = right.y > 0 ? 1.0f : -1.0f;
  Vector2 local;
  ASSERT_TRUE(rt->ScreenPointToLocalPoint({512, 288 + 60 * up}, local));
  EXPECT_NEAR(local.x, 30, 1e-3);  // 60 pixels over a scale of 2
  EXPECT_NEAR(local.y, 0, 1e-3);
  // 90 pixels over the scale of 2 is 45 along the rect, within its half width of 50.
  EXPECT_TRUE(rt->ContainsScreenPoint({512, 288 + 90 * up}));
  EXPECT_FALSE(rt->ContainsScreenPoint({512 + 60, 288}));  // inside the unturned rect only
  // With x flattened to nothing, no local x can be recovered, so the conversion must report
  // failure even at the rect's centre.
  rt->transform().SetLocalScale({0, 1, 1});
  EXPECT_FALSE(rt->ScreenPointToLocalPoint({512, 288}, local));
}

TEST_F(RectTransformTest, SetSizeKeepsTheAnchorsAndChangesTheSizeDelta) {
  Canvas* canvas = MakeCanvas();
  RectTransform* rt = MakeRect("bar", *canvas, {0, 0}, {0.5f, 1}, {0, 0}, {0, 0}, {0, 0});
  EXPECT_FLOAT_EQ(rt->Width(), 512);
  rt->SetSize({300, 40});
  EXPECT_FLOAT_EQ(rt->Width(), 300);
  EXPECT_FLOAT_EQ(rt->Height(), 40);
  // The anchors span half of 1024 and all of 576, so the deltas are 300 - 512 and 40 - 576.
  EXPECT_FLOAT_EQ(rt->sizeDelta.x, -212);
  EXPECT_FLOAT_EQ(rt->sizeDelta.y, -536);
}

}  // namespace
}  // namespace corvel::test
