// The canvas drawn by the OpenGL backend over the world, read back: images tinted and blended,
// a half fill, a label's glyphs, a masked child cut at its mask, and the picture saved into the
// build folder for a look. Skips when this machine cannot make an OpenGL 3.3 context.

#include "support/GlWorldFixture.h"

#include <cstdlib>

#include "engine/render/Image.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIText.h"
#include "engine/ui/CanvasComponents.h"
#include "engine/ui/UiTextures.h"

namespace corvel::test {
namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 180;

class CanvasGlRenderTest : public GlWorldFixture<kWidth, kHeight> {
protected:
  void SetUp() override {
    GlWorldFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    RegisterCanvasComponents(world.Registry());
    GameObject* go = world.CreateGameObject("Canvas");
    go->AddComponent<RectTransform>();
    canvas = go->AddComponent<Canvas>();
  }
  // A box from its bottom-left corner, in pixels from the screen's bottom left.
  RectTransform* Box(const char* name, Component& parent, float x, float y, float w, float h) {
    GameObject* go = world.CreateGameObject(name, &parent.transform());
    auto* rt = go->AddComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0};
    rt->anchoredPosition = {x, y};
    rt->sizeDelta = {w, h};
    return rt;
  }
  // Rows from the top, as the picture has them.
  static Color32 At(const Image& image, int x, int y) { return image.At(x, kHeight - 1 - y); }

  Canvas* canvas = nullptr;
};

TEST_F(CanvasGlRenderTest, WidgetsShowOverTheFrameAsLaidOut) {
  // A 2 × 1 picture: red on the left, blue on the right.
  Image picture;
  picture.width = 2;
  picture.height = 1;
  picture.rgba = {255, 0, 0, 255, 0, 0, 255, 255};
  world.Service<UiTextures>().Put("UI/RedBlue", picture);

  auto* white = Box("white", *canvas, 10, 10, 60, 40)->gameObject().AddComponent<UIImage>();
  white->color = Color::White();
  auto* half = Box("half", *canvas, 10, 60, 60, 40)->gameObject().AddComponent<UIImage>();
  half->color = Color::Green();
  half->type = ImageType::Filled;
  half->fillAmount = 0.5f;
  auto* faded = Box("faded", *canvas, 80, 10, 60, 40)->gameObject().AddComponent<UIImage>();
  faded->color = Color::White();
  faded->gameObject().AddComponent<CanvasGroup>()->alpha = 0.5f;
  auto* sprite = Box("sprite", *canvas, 80, 60, 60, 40)->gameObject().AddComponent<UIImage>();
  sprite->sprite = "UI/RedBlue";
  RectTransform* mask = Box("mask", *canvas, 150, 10, 40, 40);
  mask->gameObject().AddComponent<RectMask>();
  auto* cut = Box("cut", *mask, 20, 0, 60, 40)->gameObject().AddComponent<UIImage>();
  cut->color = Color::Yellow();
  RectTransform* labelRect = Box("label", *canvas, 10, 110, 300, 60);
  auto* label = labelRect->gameObject().AddComponent<UIText>();
  label->text = "Canvas <color=#ff4040>画布</color>";
  label->fontSize = 40;

  Frames(1);
  Image image;
  ASSERT_TRUE(gl->ReadPixels(image));
  std::string error;
  const std::string path = std::string(CORVEL_TEST_BINARY_DIR) + "/canvas-widgets.png";
  EXPECT_TRUE(image.SavePng(path, error)) << error;

  auto near = [](Color32 c, int r, int g, int b) {
    return std::abs(c.r - r) <= 3 && std::abs(c.g - g) <= 3 && std::abs(c.b - b) <= 3;
  };
  EXPECT_TRUE(near(At(image, 40, 30), 255, 255, 255)) << At(image, 40, 30);
  EXPECT_TRUE(near(At(image, 5, 30), 0, 0, 0));            // left of it: the cleared frame
  EXPECT_TRUE(near(At(image, 25, 80), 0, 255, 0));          // in the filled half
  EXPECT_TRUE(near(At(image, 55, 80), 0, 0, 0));            // in the empty half
  EXPECT_TRUE(near(At(image, 110, 30), 128, 128, 128)) << At(image, 110, 30);  // half over black
  EXPECT_TRUE(near(At(image, 85, 80), 255, 0, 0)) << At(image, 85, 80);
  EXPECT_TRUE(near(At(image, 135, 80), 0, 0, 255)) << At(image, 135, 80);
  EXPECT_TRUE(near(At(image, 180, 30), 255, 255, 0));       // the child inside its mask
  EXPECT_TRUE(near(At(image, 200, 30), 0, 0, 0));           // and cut at the mask's edge

  // The label puts light pixels in its box, reddish ones in its tagged part, none below it.
  int lit = 0, reddish = 0;
  for (int y = 110; y < 170; ++y)
    for (int x = 10; x < 310; ++x) {
      const Color32 c = At(image, x, y);
      if (c.r > 128) ++lit;
      if (c.r > 160 && c.g < 120 && c.b < 120) ++reddish;
    }
  EXPECT_GT(lit, 200);
  EXPECT_GT(reddish, 50);
  EXPECT_EQ(gl->CanvasDrawCalls(), 4);  // the plain run, the sprite, the masked child, the glyphs
}

}  // namespace
}  // namespace corvel::test
