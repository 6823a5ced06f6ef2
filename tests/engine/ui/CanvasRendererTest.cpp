// The canvas pass through the null backend: draw order, inactive objects, alpha groups, image
// fill, batches by texture, a canvas declared in a template, and a world without a canvas or a
// drawing backend paying nothing.

#include "CanvasFixture.h"

#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasRenderer.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UIText.h"
#include "engine/ui/UiEventSystem.h"
#include "engine/ui/UiTextures.h"

namespace corvel::test {
namespace {

// Checks the canvas pass at two levels: the elements and batch count the null backend records, and
// the vertices and batches CanvasRenderer keeps for its last frame. The tests build or change a
// tree of UI objects, step the world with Frames and then read those records, so an edit to the
// tree has to be followed by Frames before it is checked. Without a scaler, positions are pixels
// on a 1024 × 576 screen with y growing upwards, and an image at offset (0, 0) is centred on (512,
// 288).
class CanvasRendererTest : public CanvasFixture {
protected:
  // Reads the recorded elements in draw order; the texture name identifies an image only if it was
  // made through Named, which copies the object's name into its sprite.
  std::vector<std::string> DrawnNames() {
    std::vector<std::string> out;
    for (const auto& e : Null().CanvasElements()) out.push_back(e.texture);
    return out;
  }
  // Images whose sprite names them, so the record shows which is which.
  UIImage* Named(const std::string& name, Component& parent) {
    UIImage* image = MakeImage(name, parent, {0, 0}, {10, 10});
    image->sprite = name;
    return image;
  }
};

TEST_F(CanvasRendererTest, DrawsDepthFirstInSiblingOrderSkippingInactiveAndByCanvasSortOrder) {
  world.Service<UiTextures>().Put("a", {});  // known paths, no pictures: no warnings
  // The canvas with the higher sortOrder is made first, so creation order alone would give the
  // wrong result: "f" must still come last.
  Canvas* front = MakeCanvas("front", 5);
  Canvas* back = MakeCanvas("back", 0);
  UIImage* a = Named("a", *back);
  Named("a1", *a);
  Named("b", *back);
  UIImage* hidden = Named("hidden", *back);
  Named("under hidden", *hidden);
  Named("f", *front);
  hidden->gameObject().SetActive(false);
  Frames(1);
  EXPECT_EQ(DrawnNames(), (std::vector<std::string>{"a", "a1", "b", "f"}));

  // Three changes are checked in one frame: "a" moves behind its siblings and takes its child "a1"
  // along, the hidden branch returns at its old place between "b" and "a", and the front canvas
  // drops below the back one because -1 < 0.
  a->transform().SetAsLastSibling();
  hidden->gameObject().SetActive(true);
  front->sortOrder = -1;
  Frames(1);
  EXPECT_EQ(DrawnNames(), (std::vector<std::string>{"f", "b", "hidden", "under hidden", "a", "a1"}));
}

TEST_F(CanvasRendererTest, GroupAlphasMultiplyDownTheTreeWithTheColourAndTint) {
  Canvas* canvas = MakeCanvas();
  UIImage* panel = MakeImage("panel", *canvas, {0, 0}, {200, 200});
  panel->gameObject().AddComponent<CanvasGroup>()->alpha = 0.5f;
  UIImage* inner = MakeImage("inner", *panel, {0, 0}, {100, 100});
  inner->gameObject().AddComponent<CanvasGroup>()->alpha = 0.5f;
  // The image's own alpha counts for this image alone: it is drawn at 0.5 × 0.5 × 0.8 = 0.2, while
  // the leaf below it gets just the two groups, 0.5 × 0.5 = 0.25.
  inner->color = {1, 0, 0, 0.8f};
  UIImage* leaf = MakeImage("leaf", *inner, {0, 0}, {10, 10});
  leaf->tint = {0.5f, 0.5f, 0.5f, 1};
  Frames(1);
  const auto& drawn = Null().CanvasElements();
  ASSERT_EQ(drawn.size(), 3u);
  EXPECT_FLOAT_EQ(drawn[0].color.a, 0.5f);
  EXPECT_FLOAT_EQ(drawn[1].color.a, 0.2f);
  EXPECT_FLOAT_EQ(drawn[1].color.r, 1);
  EXPECT_FLOAT_EQ(drawn[2].color.a, 0.25f);
  // The tint halves the leaf's red; the red colour set on its parent is not inherited, only group
  // alphas are.
  EXPECT_FLOAT_EQ(drawn[2].color.r, 0.5f);
  // AlphaOf gives the product of the groups above an object, although the leaf has no group of its
  // own.
  EXPECT_FLOAT_EQ(CanvasGroup::AlphaOf(leaf->gameObject()), 0.25f);

  // A group faded out draws nothing below it.
  panel->GetComponent<CanvasGroup>()->alpha = 0;
  Frames(1);
  EXPECT_TRUE(Null().CanvasElements().empty());
}

TEST_F(CanvasRendererTest, AFilledImageDrawsItsFractionFromItsOrigin) {
  Canvas* canvas = MakeCanvas();
  // The full bar covers 412..612 × 278..298. A quarter of it is 50 wide or 5 high, so horizontal
  // origin 0 gives 412..462 and origin 1 gives 562..612. For the vertical method, origin 0 is the
  // lower edge, as y grows upwards.
  UIImage* bar = MakeImage("bar", *canvas, {0, 0}, {200, 20});
  bar->type = ImageType::Filled;
  const struct {
    FillMethod method;
    int origin;
    float x0, y0, x1, y1;  // the quad on screen
  } cases[] = {
      {FillMethod::Horizontal, 0, 412, 278, 462, 298},
      {FillMethod::Horizontal, 1, 562, 278, 612, 298},
      {FillMethod::Vertical, 0, 412, 278, 612, 283},
      {FillMethod::Vertical, 1, 412, 293, 612, 298},
  };
  bar->fillAmount = 0.25f;
  for (const auto& c : cases) {
    bar->fillMethod = c.method;
    bar->fillOrigin = c.origin;
    Frames(1);
    const auto& vertices = CanvasRenderer::Of(world).LastFrame().vertices;
    // One quad is two triangles of three vertices each. A partial fill shrinks that quad and adds
    // no further geometry.
    ASSERT_EQ(vertices.size(), 6u);
    // The bounds start inverted so that the first vertex replaces all four; the check then holds
    // for whatever order the corners are emitted in.
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (const CanvasVertex& v : vertices) {
      x0 = std::min(x0, v.x);
      y0 = std::min(y0, v.y);
      x1 = std::max(x1, v.x);
      y1 = std::max(y1, v.y);
    }
    SCOPED_TRACE(Str("method ", static_cast<int>(c.method), " origin ", c.origin));
    EXPECT_FLOAT_EQ(x0, c.x0);
    EXPECT_FLOAT_EQ(y0, c.y0);
    EXPECT_FLOAT_EQ(x1, c.x1);
    EXPECT_FLOAT_EQ(y1, c.y1);
  }
}

TEST_F(CanvasRendererTest, OneBatchPerRunOfATextureAndPerMask) {
  Image red;
  red.width = red.height = 2;
  // 2 × 2 pixels at 4 bytes each make 16 bytes, all 255.
  red.rgba.assign(16, 255);
  world.Service<UiTextures>().Put("red", red);
  Canvas* canvas = MakeCanvas();
  // All the images here lie on the same spot, so none may be moved past another to join an earlier
  // run. Three plain, two red and one plain therefore make 3 batches, not 2.
  for (int i = 0; i < 3; ++i) MakeImage("plain", *canvas, {0, 0}, {10, 10});
  MakeImage("red", *canvas, {0, 0}, {10, 10})->sprite = "red";
  MakeImage("red2", *canvas, {0, 0}, {10, 10})->sprite = "red";
  MakeImage("plain again", *canvas, {0, 0}, {10, 10});
  Frames(1);
  EXPECT_EQ(Null().CanvasBatches(), 3);

  // A mask cuts a run; what it clips outside its rect is not hit either.
  UIImage* masked = MakeImage("masked", *canvas, {0, 0}, {10, 10});
  masked->gameObject().AddComponent<RectMask>();
  Frames(1);
  EXPECT_EQ(Null().CanvasBatches(), 4);
  const CanvasBatch& last = CanvasRenderer::Of(world).LastFrame().batches.back();
  EXPECT_TRUE(last.clipped);
  // The mask clips the image on its own object too. A 10 × 10 rect centred on (512, 288) starts at
  // (507, 283).
  EXPECT_EQ(last.clip, (CanvasClip{507, 283, 10, 10}));
}

TEST_F(CanvasRendererTest, SlotsSideBySideShareRunsAndOverlapsKeepTheHierarchysOrder) {
  Image red;
  red.width = red.height = 2;
  red.rgba.assign(16, 255);
  world.Service<UiTextures>().Put("red", red);
  Canvas* canvas = MakeCanvas();
  // A row of slots, each a plain background with a red icon on it: no slot touches another.
  for (int i = 0; i < 10; ++i) {
    // Slots are 80 apart and 60 wide, which leaves gaps of 20. The first spans x 82..142 and the
    // last 802..862, so all ten fit on the screen.
    UIImage* slot = MakeImage("slot", *canvas, {-400.0f + 80.0f * static_cast<float>(i), 0}, {60, 60});
    MakeImage("icon", *slot, {0, 0}, {40, 40})->sprite = "red";
  }
  Frames(1);
  // This reference is kept across the next Frames call, and the later checks read the new frame
  // through it. That relies on LastFrame returning the same object each time.
  const CanvasFrame& frame = CanvasRenderer::Of(world).LastFrame();
  ASSERT_EQ(frame.batches.size(), 2u);
  // Every icon is drawn after the background under it.
  EXPECT_EQ(frame.batches[0].texture.id, 0u);
  // Ten quads of 6 vertices. Strict hierarchy order would alternate plain and red and need 20
  // batches; as the slots don't touch, all backgrounds can go first and all icons second.
  EXPECT_EQ(frame.batches[0].count, 60u);
  EXPECT_EQ(frame.batches[1].count, 60u);

  // A plain cover over the first slot must come after its icon: a run of its own.
  MakeImage("cover", *canvas, {-400, 0}, {20, 20});
  Frames(1);
  ASSERT_EQ(frame.batches.size(), 3u);
  EXPECT_EQ(frame.batches[2].texture.id, 0u);
  EXPECT_EQ(frame.batches[2].count, 6u);
}

TEST_F(CanvasRendererTest, ATemplateDeclaresACanvasAndItsWidgets) {
  assets["templates/ui/Hud.json"] = R"({
    "name": "Hud",
    "components": [
      {"type": "RectTransform"},
      {"type": "Canvas", "sortOrder": 2},
      {"type": "CanvasScaler", "referenceResolution": [1024, 576], "followOrientation": true}
    ],
    "children": [
      {"name": "Health", "components": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
         "anchoredPosition": [10, 10], "sizeDelta": [200, 20]},
        {"type": "CanvasGroup", "alpha": 0.5},
        {"type": "Slider", "interactable": false, "maxValue": 100, "value": 40, "fillRect": {"ref": "Health/Fill"}}
      ], "children": [
        {"name": "Fill", "components": [
          {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
          {"type": "UIImage", "color": [1, 0, 0, 1], "imageType": "Filled", "fillAmount": 0.5}
        ]}
      ]},
      {"name": "Label", "components": [
        {"type": "RectTransform", "anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "pivot": [0.5, 1],
         "sizeDelta": [300, 40]},
        {"type": "UIText", "text": "Ready", "fontSize": 24, "alignment": "MiddleCenter", "color": [1, 1, 0, 1]}
      ]}
    ]
  })";


  // The loaded object is a prototype; the components checked below belong to the copy made by
  // Instantiate.
  GameObject* prototype = world.LoadTemplate("templates/ui/Hud.json");
  ASSERT_NE(prototype, nullptr);
  GameObject* hud = world.Instantiate(*prototype);
  Frames(1);
  EXPECT_EQ(CountLogs("", LogLevel::Warning), 0);
  EXPECT_EQ(hud->GetComponent<Canvas>()->sortOrder, 2);
  auto* slider = hud->GetComponentInChildren<Slider>();
  ASSERT_NE(slider, nullptr);
  EXPECT_FLOAT_EQ(slider->NormalizedValue(), 0.4f);
  // The template names the target by path, "Health/Fill", and the copy has to hold a resolved
  // reference before the slider can drive it.
  ASSERT_NE(slider->fillRect.Get(), nullptr);
  // The slider overwrites the template's anchorMax.x of 1 with its normalized value, 40 / 100.
  EXPECT_FLOAT_EQ(slider->fillRect->anchorMax.x, 0.4f);
  const auto* label = ElementWithText("Ready");
  ASSERT_NE(label, nullptr);
  // The screen equals the reference resolution, so the scale is 1. The label hangs from the middle
  // of the top edge: 300 wide puts its left side at 362, 40 high its bottom at 536.
  EXPECT_FLOAT_EQ(label->x, 512 - 150);
  EXPECT_FLOAT_EQ(label->y, 576 - 40);
  EXPECT_EQ(label->color, Color::Yellow());
  // Only the fill image and the label draw; the canvas root and the slider's object have no
  // graphic. The fill comes first and takes its alpha from the group on its parent.
  ASSERT_EQ(Null().CanvasElements().size(), 2u);
  EXPECT_FLOAT_EQ(Null().CanvasElements()[0].color.a, 0.5f);
  EXPECT_FLOAT_EQ(Null().CanvasElements()[0].width, 80);  // 40 % of the 200-unit bar
}

TEST_F(CanvasRendererTest, AWorldWithoutACanvasOrADrawingBackendDoesNoCanvasWork) {
  Frames(1);
  // GetSystem only looks a system up, so null shows that the frame did not create one.
  EXPECT_EQ(world.GetSystem<UiEventSystem>(), nullptr);
  EXPECT_EQ(RenderSystem::Of(world).GetScreenPass(), nullptr);

  Null().record = false;  // a headless world's backend
  Canvas* canvas = MakeCanvas();
  MakeImage("image", *canvas, {0, 0}, {10, 10});
  Frames(1);
  // The canvas and its image exist and a frame has run, yet no geometry was built. Once recording
  // is back on, the next frame produces the image's 6 vertices without the canvas being touched.
  EXPECT_TRUE(CanvasRenderer::Of(world).LastFrame().vertices.empty());
  Null().record = true;
  Frames(1);
  EXPECT_EQ(CanvasRenderer::Of(world).LastFrame().vertices.size(), 6u);
}

}  // namespace
}  // namespace corvel::test
