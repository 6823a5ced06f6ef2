// The canvas drawn by the OpenGL backend over the world, read back: images tinted and blended,
// a half fill, a label's glyphs, a masked child cut at its mask, an input field, an open
// drop-down and a scroll view, and the pictures saved into the build folder for a look. Skips when this machine cannot make an OpenGL 3.3 context.

#include "support/GlWorldFixture.h"

#include <cstdlib>

#include "engine/render/Image.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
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

TEST_F(CanvasGlRenderTest, AFieldBeingEditedAnOpenDropdownAndAScrollViewShowAsLaidOut) {
  auto stretch = [&](const char* name, Component& parent) {
    GameObject* go = world.CreateGameObject(name, &parent.transform());
    auto* rt = go->AddComponent<RectTransform>();
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 1};
    rt->sizeDelta = {-8, 0};
    return go->AddComponent<UIText>();
  };
  const Color light{0.9f, 0.9f, 0.9f, 1};

  // An input field at 10..150 × 140..170, being edited.
  auto* fieldBox = Box("field", *canvas, 10, 140, 140, 30)->gameObject().AddComponent<UIImage>();
  fieldBox->color = light;
  UIText* fieldText = stretch("text", *fieldBox);
  fieldText->fontSize = 18;
  fieldText->alignment = TextAnchor::MiddleLeft;
  fieldText->color = Color::Black();
  auto* field = fieldBox->gameObject().AddComponent<InputField>();
  field->textComponent = fieldText;
  field->SetTextWithoutNotify("名字 Name");

  // A drop-down at 170..310 × 140..170, opened: rows of 28 down to 56.
  auto* ddBox = Box("dropdown", *canvas, 170, 140, 140, 30)->gameObject().AddComponent<UIImage>();
  ddBox->color = light;
  UIText* caption = stretch("caption", *ddBox);
  caption->fontSize = 18;
  caption->alignment = TextAnchor::MiddleLeft;
  caption->color = Color::Black();
  auto* dropdown = ddBox->gameObject().AddComponent<Dropdown>();
  dropdown->captionText = caption;
  dropdown->fontSize = 16;
  dropdown->SetOptions({"Both", "FPS", "TPS"});
  dropdown->SetValueWithoutNotify(1);

  // A scroll view at 10..150 × 10..120 onto five 30-unit rows, red and blue in turn.
  auto* view = Box("view", *canvas, 10, 10, 140, 110)->gameObject().AddComponent<UIImage>();
  view->color = Color{0.1f, 0.1f, 0.1f, 1};
  view->gameObject().AddComponent<RectMask>();
  GameObject* contentGo = world.CreateGameObject("content", &view->transform());
  auto* content = contentGo->AddComponent<RectTransform>();
  content->anchorMin = {0, 1};
  content->anchorMax = {1, 1};
  content->pivot = {0.5f, 1};
  content->sizeDelta = {0, 150};
  for (int i = 0; i < 5; ++i) {
    GameObject* row = world.CreateGameObject("row", &contentGo->transform());
    auto* rt = row->AddComponent<RectTransform>();
    rt->anchorMin = {0, 1};
    rt->anchorMax = {1, 1};
    rt->pivot = {0.5f, 1};
    rt->anchoredPosition = {0, -30.0f * static_cast<float>(i)};
    rt->sizeDelta = {-4, 28};
    row->AddComponent<UIImage>()->color = i % 2 ? Color::Blue() : Color::Red();
  }
  view->gameObject().AddComponent<ScrollRect>()->content = content;

  Frames(1);
  field->ActivateInputField();
  dropdown->Show();
  // Made after the drop-down opened, under its list: the list still covers it.
  Box("late", *canvas, 170, 60, 140, 20)->gameObject().AddComponent<UIImage>()->color = Color::Green();
  Frames(1);
  Image image;
  ASSERT_TRUE(gl->ReadPixels(image));
  std::string error;
  const std::string path = std::string(CORVEL_TEST_BINARY_DIR) + "/canvas-controls.png";
  EXPECT_TRUE(image.SavePng(path, error)) << error;

  auto near = [](Color32 c, int r, int g, int b) {
    return std::abs(c.r - r) <= 3 && std::abs(c.g - g) <= 3 && std::abs(c.b - b) <= 3;
  };
  EXPECT_TRUE(near(At(image, 75, 105), 255, 0, 0)) << At(image, 75, 105);   // row 0
  EXPECT_TRUE(near(At(image, 75, 75), 0, 0, 255)) << At(image, 75, 75);     // row 1
  EXPECT_TRUE(near(At(image, 75, 15), 0, 0, 255)) << At(image, 75, 15);     // row 3, inside the view
  EXPECT_TRUE(near(At(image, 75, 5), 0, 0, 0)) << At(image, 75, 5);         // and cut at its bottom
  EXPECT_TRUE(near(At(image, 305, 70), 56, 56, 56)) << At(image, 305, 70);  // a row over the late box
  EXPECT_TRUE(near(At(image, 305, 98), 77, 115, 179)) << At(image, 305, 98);  // the current row
  // The field's text puts dark pixels in its box.
  int dark = 0;
  for (int y = 140; y < 170; ++y)
    for (int x = 10; x < 150; ++x) dark += At(image, x, y).r < 100 ? 1 : 0;
  EXPECT_GT(dark, 60);
}

}  // namespace
}  // namespace corvel::test
