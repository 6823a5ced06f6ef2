// 3-D text laid out into glyph sprites and drawn through the null backend: one sprite per visible
// glyph of English and Chinese text, where the block sits around its anchor, lines and
// alignment, which way it reads, scale, bytes that are not UTF-8, what is drawn at all, and when
// the atlas changes. Skips when this machine has no CJK font.

#include "support/WorldFixture.h"

#include <algorithm>

#include "engine/core/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/GlyphAtlas.h"
#include "engine/render/NullRenderBackend.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteCollector.h"
#include "engine/render/TextMesh.h"

namespace corvel::test {
namespace {

struct Box {
  float left, right, bottom, top;
};

// The sprites' extent in the world's x and y (for text facing +z or -z).
Box Bounds(const std::vector<SpriteDraw>& sprites) {
  Box b{1e9f, -1e9f, 1e9f, -1e9f};
  for (const SpriteDraw& s : sprites) {
    const float hx = std::abs(s.right.x) + std::abs(s.up.x), hy = std::abs(s.right.y) + std::abs(s.up.y);
    b.left = std::min(b.left, s.centre.x - hx);
    b.right = std::max(b.right, s.centre.x + hx);
    b.bottom = std::min(b.bottom, s.centre.y - hy);
    b.top = std::max(b.top, s.centre.y + hy);
  }
  return b;
}

class TextMeshTest : public WorldFixture {
protected:
  TextMeshTest() {
    RegisterRenderComponents(world.Registry());
    auto null = std::make_unique<NullRenderBackend>();
    null->record = true;
    backend = null.get();
    RenderSystem::Of(world).SetBackend(std::move(null));
    world.Service<Screen>() = {160, 90};
    GameObject* go = world.CreateGameObject("camera");
    go->transform().SetPosition({0, 0, -10});
    camera = go->AddComponent<Camera>();
  }

  void SetUp() override {
    if (!GlyphAtlas().HasFont()) GTEST_SKIP() << "no CJK font on this machine";
  }

  TextMesh* AddText(const std::string& text, const Vector3& at = {}, float size = 1) {
    GameObject* go = world.CreateGameObject("text");
    go->transform().SetPosition(at);
    auto* t = go->AddComponent<TextMesh>();
    t->text = text;
    t->size = size;
    return t;
  }
  // The sprites of one frame, alone in the world with the camera.
  const std::vector<SpriteDraw>& Draw() {
    Frames(1);
    return backend->Recorded().back().sprites;
  }

  NullRenderBackend* backend = nullptr;
  Camera* camera = nullptr;
};

TEST_F(TextMeshTest, OneSpritePerVisibleGlyph) {
  struct Case {
    const char* text;
    size_t sprites;
  };
  const Case cases[] = {
      {"HI", 2},
      {"Hello, world", 11},
      {"中文", 2},
      {"玩家 Player 1", 9},
      {"a b  c", 3},
      {"   ", 0},
      {"up\ndown", 6},
      {"\n\n", 0},
      {"", 0},
      {"tab\there", 7},
  };
  TextMesh* t = AddText("");
  for (const Case& c : cases) {
    t->text = c.text;
    const std::vector<SpriteDraw>& sprites = Draw();
    EXPECT_EQ(sprites.size(), c.sprites) << c.text;
    for (const SpriteDraw& s : sprites) {
      EXPECT_GT(s.right.Magnitude(), 0) << c.text;
      EXPECT_GT(s.up.Magnitude(), 0) << c.text;
      EXPECT_LT(s.u0, s.u1);
      EXPECT_LT(s.v0, s.v1);
      EXPECT_EQ(s.color, t->color);
    }
  }
}

TEST_F(TextMeshTest, TheBlockSitsAroundItsAnchor) {
  const Vector3 at{3, 2, 0};
  TextMesh* t = AddText("HIH 中", at, 0.5f);
  // Centred by default: the glyphs' middle is the object's position.
  std::vector<SpriteDraw> sprites = Draw();
  ASSERT_EQ(sprites.size(), 4u);
  float meanX = 0;
  for (const SpriteDraw& s : sprites) meanX += s.centre.x / 4;
  Box b = Bounds(sprites);
  EXPECT_NEAR((b.left + b.right) / 2, at.x, 0.05f);
  EXPECT_NEAR(meanX, at.x, 0.15f);
  EXPECT_NEAR((b.bottom + b.top) / 2, at.y, 0.1f);
  EXPECT_LT(b.top - b.bottom, 0.5f + 1e-3f) << "within one line";
  EXPECT_GT(b.top - b.bottom, 0.3f);

  struct Case {
    TextAnchor anchor;
    int side;   // -1: the text lies left of the position, 1: right, 0: around it
    int level;  // -1: below, 1: above, 0: around
  };
  const Case cases[] = {{TextAnchor::UpperLeft, 1, -1}, {TextAnchor::UpperCenter, 0, -1},
                        {TextAnchor::MiddleRight, -1, 0}, {TextAnchor::LowerLeft, 1, 1},
                        {TextAnchor::LowerRight, -1, 1}, {TextAnchor::MiddleLeft, 1, 0}};
  for (const Case& c : cases) {
    t->anchor = c.anchor;
    b = Bounds(Draw());
    const char* name = ToString(c.anchor).data();
    if (c.side > 0) {
      EXPECT_GE(b.left, at.x - 0.05f) << name;
    } else if (c.side < 0) {
      EXPECT_LE(b.right, at.x + 0.05f) << name;
    } else {
      EXPECT_NEAR((b.left + b.right) / 2, at.x, 0.05f) << name;
    }
    if (c.level > 0) {
      EXPECT_GE(b.bottom, at.y - 1e-3f) << name;
    } else if (c.level < 0) {
      EXPECT_LE(b.top, at.y + 1e-3f) << name;
    } else {
      EXPECT_NEAR((b.bottom + b.top) / 2, at.y, 0.1f) << name;
    }
  }
}

TEST_F(TextMeshTest, LinesGoDownOneSizeApartAndAlignInTheirBlock) {
  TextMesh* t = AddText("I\nIIIII", {}, 1);
  struct Case {
    TextAlignment alignment;
    float shift;  // of the short line's glyph against the long line's middle, in long-line halves
  };
  for (const Case& c : {Case{TextAlignment::Left, -1}, Case{TextAlignment::Center, 0}, Case{TextAlignment::Right, 1}}) {
    t->alignment = c.alignment;
    const std::vector<SpriteDraw> sprites = Draw();
    ASSERT_EQ(sprites.size(), 6u);
    // The single glyph of the first line is the one highest up.
    const auto top = std::max_element(sprites.begin(), sprites.end(),
                                      [](const SpriteDraw& a, const SpriteDraw& b) { return a.centre.y < b.centre.y; });
    float lowY = 0;
    for (const SpriteDraw& s : sprites)
      if (&s != &*top) lowY += s.centre.y / 5;
    EXPECT_NEAR(top->centre.y - lowY, 1, 1e-3f) << "one line apart";
    std::vector<SpriteDraw> longLine;
    for (const SpriteDraw& s : sprites)
      if (&s != &*top) longLine.push_back(s);
    const Box line = Bounds(longLine);
    const float middle = (line.left + line.right) / 2, half = (line.right - line.left) / 2;
    // Shifted by less than a glyph's width from the named side.
    EXPECT_NEAR(top->centre.x, middle + c.shift * half, 0.25f) << ToString(c.alignment);
  }
}

TEST_F(TextMeshTest, ItReadsAlongTheObjectsRightAndTakesItsScale) {
  TextMesh* t = AddText("AV", {0, 0, 0}, 1);
  // Laid out straight into a list of its own: in the order of the text.
  GlyphAtlas atlas;
  auto layout = [&] {
    std::vector<SpriteDraw> out;
    atlas.BeginFrame();
    t->RequireGlyphs(atlas);
    t->AppendSprites(atlas, out);
    return out;
  };
  std::vector<SpriteDraw> sprites = layout();
  ASSERT_EQ(sprites.size(), 2u);
  EXPECT_LT(sprites[0].centre.x, sprites[1].centre.x) << "facing away from the camera, it reads left to right";
  EXPECT_GT(sprites[0].right.x, 0);
  EXPECT_GT(sprites[0].up.y, 0);
  const float width = Bounds(sprites).right - Bounds(sprites).left;

  t->transform().SetLocalScale({2, 2, 2});
  sprites = layout();
  ASSERT_EQ(sprites.size(), 2u);
  EXPECT_NEAR(Bounds(sprites).right - Bounds(sprites).left, 2 * width, 1e-3f);

  // Turned round (forward -z) the glyphs run along -x: seen from behind, it reads backwards.
  t->transform().SetLocalScale(Vector3::One());
  t->transform().SetRotation(Quaternion::Euler(0, 180, 0));
  sprites = layout();
  ASSERT_EQ(sprites.size(), 2u);
  EXPECT_LT(sprites[0].right.x, 0);
  EXPECT_GT(sprites[0].centre.x, sprites[1].centre.x);

  for (const Vector3& flat : {Vector3::Zero(), Vector3{0, 1, 1}, Vector3{1, 0, 1}}) {
    t->transform().SetLocalScale(flat);
    EXPECT_TRUE(layout().empty()) << "scale " << flat;
    EXPECT_TRUE(Draw().empty()) << "scale " << flat;
  }
}

TEST_F(TextMeshTest, BytesThatAreNotUtf8DrawAsReplacementsAndNeverCrash) {
  TextMesh* t = AddText("");
  const char* texts[] = {"\xff",     "A\xc3", "\xe4\xb8", "\xed\xa0\x80", "\xf4\x90\x80\x80",
                         "\xc0\xaf", "\x80\x80\x80\x80"};
  for (const char* text : texts) {
    t->text = text;
    std::u32string decoded;
    DecodeUtf8(text, decoded);
    EXPECT_EQ(Draw().size(), decoded.size()) << "every replacement is drawn";
  }
  // Every byte value, and cut sequences at every length.
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  for (size_t cut = 0; cut < 8; ++cut) {
    t->text = all.substr(0, 128 + cut * 16) + "\xf0\x9f" + all.substr(cut);
    EXPECT_NO_FATAL_FAILURE(Draw());
  }
}

TEST_F(TextMeshTest, OnlyEnabledTextsOnActiveObjectsOnTheCamerasLayersAreDrawn) {
  TextMesh* t = AddText("HI");
  EXPECT_EQ(Draw().size(), 2u);
  t->SetEnabled(false);
  EXPECT_TRUE(Draw().empty()) << "disabled";
  t->SetEnabled(true);
  t->gameObject().SetActive(false);
  EXPECT_TRUE(Draw().empty()) << "inactive";
  t->gameObject().SetActive(true);
  t->gameObject().SetLayer(6);
  camera->cullingMask = ~(1u << 6);
  EXPECT_TRUE(Draw().empty()) << "on a layer the camera leaves out";
  camera->cullingMask = ~0u;

  // A template's text is a prototype: never drawn, its copies are.
  assets["templates/tag.json"] = R"({"name": "tag", "components": [{"type": "TextMesh", "text": "名字", "size": 0.3,
      "anchor": "LowerCenter", "alignment": "Left"}]})";
  GameObject* proto = world.LoadTemplate("templates/tag.json");
  ASSERT_TRUE(proto);
  EXPECT_EQ(Draw().size(), 2u);
  const TextMesh* copy = world.Instantiate(*proto)->GetComponent<TextMesh>();
  EXPECT_EQ(copy->anchor, TextAnchor::LowerCenter);
  EXPECT_EQ(copy->alignment, TextAlignment::Left);
  EXPECT_EQ(Draw().size(), 4u);
}

TEST_F(TextMeshTest, TheAtlasChangesOnlyWhenNewGlyphsAreBaked) {
  TextMesh* t = AddText("HI");
  SpriteCollector collector;
  auto version = [&] {
    collector.Collect(world);
    return collector.Atlas().version;
  };
  const uint64_t first = version();
  ASSERT_TRUE(collector.Atlas().image);
  EXPECT_EQ(version(), first) << "nothing new";
  t->text = "I H";
  EXPECT_EQ(version(), first) << "the same glyphs and a space";
  t->text = "HI 你好";
  const uint64_t second = version();
  EXPECT_NE(second, first);
  t->text = "你";
  EXPECT_EQ(version(), second);
  t->transform().SetLocalScale(Vector3::Zero());
  t->text = "新";
  EXPECT_EQ(version(), second) << "a text scaled to nothing bakes nothing";
  t->transform().SetLocalScale(Vector3::One());
  t->SetEnabled(false);
  EXPECT_EQ(version(), second) << "a text that is not drawn bakes nothing";
  t->SetEnabled(true);
  EXPECT_NE(version(), second);
}

}  // namespace
}  // namespace corvel::test
