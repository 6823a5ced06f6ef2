// The OpenGL line pass drawing into an offscreen window, read back pixel by pixel: where a line
// lands, the depth of the view's meshes hiding it, the depth it leaves for what is drawn after,
// and a batch larger than any before. Skips when this machine cannot make an OpenGL 3.3 context.

#include "support/GlWorldFixture.h"

#include <cstdlib>

#include "engine/render/Camera.h"
#include "engine/render/DebugDraw.h"
#include "engine/render/GlRenderBackend.h"
#include "engine/render/Image.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"

namespace corvel::test {
namespace {

constexpr int kWidth = 96;
constexpr int kHeight = 64;

bool IsRed(Color32 c) { return c.r > 200 && c.g < 60 && c.b < 60; }
bool IsGreen(Color32 c) { return c.g > 200 && c.r < 60 && c.b < 60; }
bool IsBlue(Color32 c) { return c.b > 200 && c.r < 60 && c.g < 60; }

class GlLinePassTest : public GlWorldFixture<kWidth, kHeight> {
protected:
  void SetUp() override {
    GlWorldFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // Meshes in their flat colour, unlit.
    world.Service<RenderSettings>().ambientLight = Color::White();
  }

  // At the origin looking along +z, clearing to black.
  Camera* AddCamera(float depth = 0, CameraClearFlags clear = CameraClearFlags::SolidColor) {
    auto* camera = world.CreateGameObject("camera")->AddComponent<Camera>();
    camera->depth = depth;
    camera->clearFlags = clear;
    camera->backgroundColor = Color::Black();
    return camera;
  }
  MeshRenderer* AddBox(const Vector3& at, const Vector3& size, const Color& color, int layer = 0) {
    GameObject* go = world.CreateGameObject("box");
    go->SetLayer(layer);
    go->transform().SetPosition(at);
    auto* r = go->AddComponent<MeshRenderer>();
    r->size = size;
    r->color = color;
    return r;
  }
  // A red line across the whole view at eye height, `z` ahead.
  void Across(float z) { world.Service<DebugDraw>().Line({-20, 0, z}, {20, 0, z}, Color::Red()); }

  Image Shot() {
    Frames(1);
    Image image;
    EXPECT_TRUE(gl->ReadPixels(image));
    return image;
  }
  // Whether column x shows red on the line's row (the row at eye height falls between two).
  static bool RedOnRow(const Image& image, int x) {
    return IsRed(image.At(x, kHeight / 2 - 1)) || IsRed(image.At(x, kHeight / 2));
  }
};

TEST_F(GlLinePassTest, ALineShowsOnItsPathAndNowhereElse) {
  AddCamera();
  Across(10);
  const Image image = Shot();
  int red = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const Color32 c = image.At(x, y);
      if (!IsRed(c)) {
        EXPECT_EQ(c, (Color32{0, 0, 0, 255})) << x << "," << y;
        continue;
      }
      ++red;
      EXPECT_LE(std::abs(y - (kHeight / 2 - 1) - 0.5f), 1.0f) << "red off the line's row at " << x << "," << y;
    }
  for (int x = 0; x < kWidth; ++x) EXPECT_TRUE(RedOnRow(image, x)) << "a gap at column " << x;
  EXPECT_LE(red, 2 * kWidth) << "one pixel wide";

  // The frame after, the one-frame line is gone.
  const Image next = Shot();
  for (int x = 0; x < kWidth; ++x) EXPECT_FALSE(RedOnRow(next, x)) << x;
}

TEST_F(GlLinePassTest, TheViewsMeshesHideWhatIsBehindThem) {
  AddCamera();
  AddBox({0, 0, 5}, {2, 2, 0.2f}, Color::Blue());  // about columns 37..59
  Across(10);
  Image image = Shot();
  EXPECT_TRUE(IsBlue(image.At(kWidth / 2, kHeight / 2))) << "the box in front";
  for (int x = kWidth / 2 - 6; x <= kWidth / 2 + 6; ++x) EXPECT_FALSE(RedOnRow(image, x)) << x;
  for (int x : {2, 20, 75, 93}) EXPECT_TRUE(RedOnRow(image, x)) << x;

  // In front of the box it shows over it.
  Across(3);
  image = Shot();
  for (int x = kWidth / 2 - 6; x <= kWidth / 2 + 6; ++x) EXPECT_TRUE(RedOnRow(image, x)) << x;
}

TEST_F(GlLinePassTest, LinesLeaveTheDepthAsTheMeshesLeftIt) {
  // The first camera draws a near box and a line nearer still; the second draws, without
  // clearing anything, a wall behind both.
  Camera* first = AddCamera(0);
  first->cullingMask = ~(1u << 9);
  Camera* second = AddCamera(1, CameraClearFlags::Nothing);
  second->cullingMask = 1u << 9;
  AddBox({0, 0, 3}, {1, 1, 0.2f}, Color::Blue());
  AddBox({0, 0, 8}, {40, 40, 0.2f}, Color::Green(), 9);
  Across(2);
  Image image = Shot();
  EXPECT_TRUE(IsBlue(image.At(kWidth / 2, kHeight / 2 + 4))) << "the near box's depth holds the wall back";
  EXPECT_TRUE(IsRed(image.At(kWidth / 2, kHeight / 2))) << "the line over the box";
  for (int x : {2, 10, 85, 93}) {
    EXPECT_TRUE(IsGreen(image.At(x, kHeight / 2))) << "the line wrote no depth, at " << x;
    EXPECT_TRUE(IsGreen(image.At(x, kHeight / 2 - 1))) << x;
  }

  // Clearing the depth still works after a line pass.
  second->clearFlags = CameraClearFlags::Depth;
  Across(2);
  image = Shot();
  EXPECT_TRUE(IsGreen(image.At(kWidth / 2, kHeight / 2 + 4)));
}

TEST_F(GlLinePassTest, ABatchLargerThanAnyBeforeIsDrawnWhole) {
  AddCamera();
  DebugDraw& debug = world.Service<DebugDraw>();
  Across(10);
  Image image = Shot();
  ASSERT_TRUE(RedOnRow(image, kWidth / 2));
  // Then a vertical line through every column.
  // At 10 m the view is 2 × 10 × tan(30°) × 1.5 ≈ 17.3 m wide: 0.18 m per column.
  const float half = 10 * 0.57735f * 1.5f;
  for (int x = 0; x < kWidth; ++x) {
    const float wx = -half + (static_cast<float>(x) + 0.5f) * (2 * half / kWidth);
    debug.Line({wx, -20, 10}, {wx, 20, 10}, Color::Red());
  }
  image = Shot();
  for (int x = 0; x < kWidth; ++x) EXPECT_TRUE(IsRed(image.At(x, 5))) << "column " << x;
}

}  // namespace
}  // namespace corvel::test
