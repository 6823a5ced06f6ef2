// The OpenGL sprite pass drawing particles and 3-D text into an offscreen window, read back pixel
// by pixel: the soft dot, fog, glyphs the right way round, depth against the meshes, the state it
// leaves to the mesh pass, and the atlas uploaded only when it changes. Skips when this machine
// cannot make an OpenGL 3.3 context at all.

#include "support/GlWorldFixture.h"

#include <cstdlib>

#include "engine/render/Camera.h"
#include "engine/render/GlRenderBackend.h"
#include "engine/render/GlSpritePass.h"
#include "engine/render/GlyphAtlas.h"
#include "engine/render/Image.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/TextMesh.h"

namespace corvel::test {
namespace {

constexpr int kWidth = 96;
constexpr int kHeight = 64;

::testing::AssertionResult Near(Color32 actual, Color expected, int tolerance) {
  const Color32 e = expected.ToColor32();
  if (std::abs(actual.r - e.r) <= tolerance && std::abs(actual.g - e.g) <= tolerance &&
      std::abs(actual.b - e.b) <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "pixel " << actual << " is not within " << tolerance << " of " << e;
}

int Brightness(Color32 c) { return std::max({c.r, c.g, c.b}); }

class GlSpritePassTest : public GlWorldFixture<kWidth, kHeight> {
protected:
  void SetUp() override {
    GlWorldFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    world.Service<RenderSettings>().ambientLight = Color::White();
    GameObject* go = world.CreateGameObject("camera");
    go->transform().SetPosition({0, 0, -3});
    camera = go->AddComponent<Camera>();
    camera->clearFlags = CameraClearFlags::SolidColor;
    camera->backgroundColor = Color::Black();
  }

  ParticleSystem* AddDot(const Vector3& at, float size, const Color& color = Color::White()) {
    GameObject* go = world.CreateGameObject("dot");
    go->SetActive(false);
    go->transform().SetPosition(at);
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->burst = 1;
    ps->emissionRate = 0;
    ps->startSpeed = 0;
    ps->startLifetime = 100;
    ps->startSize = ps->endSize = size;
    ps->startColor = ps->endColor = color;
    go->SetActive(true);
    return ps;
  }
  MeshRenderer* AddBox(const Vector3& at, const Color& color, const Vector3& size = Vector3::One()) {
    GameObject* go = world.CreateGameObject("box");
    go->transform().SetPosition(at);
    auto* r = go->AddComponent<MeshRenderer>();
    r->size = size;
    r->color = color;
    return r;
  }
  // Steps a frame (the particles are born in it), then reads what it drew.
  Image Shot() {
    Frames(1);
    Image image;
    EXPECT_TRUE(gl->ReadPixels(image));
    return image;
  }
  static Color32 Centre(const Image& image) { return image.At(kWidth / 2, kHeight / 2); }

  Camera* camera = nullptr;
};

TEST_F(GlSpritePassTest, AWhiteDotBrightensTheMiddleOfABlackViewAndFadesToItsRim) {
  AddDot({0, 0, 0}, 1.5f);
  const Image image = Shot();
  EXPECT_GT(Brightness(Centre(image)), 235) << Centre(image);
  EXPECT_LT(Brightness(image.At(0, 0)), 3) << "the background around it";
  // The view is 3.46 m high at the dot: its 0.75 m radius is some 14 pixels.
  const int near = Brightness(image.At(kWidth / 2 + 5, kHeight / 2));
  const int rim = Brightness(image.At(kWidth / 2 + 12, kHeight / 2));
  EXPECT_LT(near, Brightness(Centre(image)));
  EXPECT_GT(near, rim);
  EXPECT_LT(rim, 60);
  EXPECT_LT(Brightness(image.At(kWidth / 2 + 16, kHeight / 2)), 3) << "outside its square";
  // Pixel centres sit half a pixel right of and below the middle: 6 pixels left is as far.
  EXPECT_NEAR(Brightness(image.At(kWidth / 2 - 6, kHeight / 2)), near, 3) << "round";
  EXPECT_NEAR(Brightness(image.At(kWidth / 2, kHeight / 2 - 6)), near, 3) << "round";
}

TEST_F(GlSpritePassTest, TintAndAlphaBlendOverWhatIsBehind) {
  AddBox({0, 0, 4}, Color::Blue(), {20, 20, 0.1f});
  AddDot({0, 0, 0}, 3, {1, 0, 0, 0.5f});
  EXPECT_TRUE(Near(Centre(Shot()), {0.5f, 0, 0.5f}, 6)) << "half red over the blue wall";
}

TEST_F(GlSpritePassTest, DistantSpritesFadeIntoTheFogLikeMeshes) {
  RenderSettings& settings = world.Service<RenderSettings>();
  settings.fog = FogMode::Linear;
  settings.fogColor = {0, 0, 1, 1};
  settings.fogStart = 0;
  settings.fogEnd = 20;
  AddDot({0, 0, 7}, 8);  // 10 m from the camera: half fogged
  EXPECT_TRUE(Near(Centre(Shot()), {0.5f, 0.5f, 1}, 8));
}

TEST_F(GlSpritePassTest, TextShowsInItsAreaTheRightWayRound) {
  if (!GlyphAtlas().HasFont()) GTEST_SKIP() << "no CJK font on this machine";
  TextMesh* text = world.CreateGameObject("text")->AddComponent<TextMesh>();
  text->text = "HI";
  text->size = 1;
  Image image = Shot();
  // "HI" a metre high, 3 m away: about 18 pixels high and wider than high, in the middle.
  int lit = 0, outside = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const bool inArea = std::abs(x - kWidth / 2) < 20 && std::abs(y - kHeight / 2) < 14;
      if (Brightness(image.At(x, y)) < 100) continue;
      (inArea ? lit : outside) += 1;
    }
  EXPECT_GT(lit, 30);
  EXPECT_EQ(outside, 0);

  // An "L": its long stroke is its leftmost column, its short one its lowest row. Mirrored or
  // upside down, it would be the other way.
  text->text = "L";
  text->size = 2;
  image = Shot();
  auto bright = [&](int x, int y) { return Brightness(image.At(x, y)) >= 128; };
  int minX = kWidth, maxX = 0, minY = kHeight, maxY = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      if (bright(x, y)) {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
      }
  ASSERT_GT(maxX - minX, 5);
  ASSERT_GT(maxY - minY, 10);
  int leftColumn = 0, rightColumn = 0, topRow = 0, bottomRow = 0;
  for (int y = minY; y <= maxY; ++y) {
    leftColumn += bright(minX, y);
    rightColumn += bright(maxX, y);
  }
  for (int x = minX; x <= maxX; ++x) {
    topRow += bright(x, minY);
    bottomRow += bright(x, maxY);
  }
  EXPECT_GT(leftColumn, 3 * rightColumn);
  EXPECT_GT(bottomRow, 3 * topRow);
}

TEST_F(GlSpritePassTest, ABoxHidesASpriteBehindItAndASpriteInFrontShowsOverIt) {
  AddBox({0, 0, 0}, Color::Red());
  ParticleSystem* behind = AddDot({0, 0, 2}, 6);
  Image image = Shot();
  EXPECT_TRUE(Near(Centre(image), Color::Red(), 2)) << "the box in front";
  EXPECT_GT(Brightness(image.At(kWidth / 2 + 20, kHeight / 2)), 40) << "the dot around the box";
  EXPECT_GT(image.At(kWidth / 2 + 20, kHeight / 2).g, 40);

  world.Destroy(&behind->gameObject());
  AddDot({0, 0, -1}, 1);
  image = Shot();
  EXPECT_GT(Centre(image).g, 200) << "a white dot over the box: " << Centre(image);
}

TEST_F(GlSpritePassTest, TheMeshPassFindsItsStateAfterTheSprites) {
  // A first camera draws a near box and a dot; a second one over it clears only the depth and
  // draws a far wall and a see-through box. The wall shows only if the depth was cleared (depth
  // writes back on), the see-through box is opaque only if blending is off again.
  constexpr int kFirstOnly = 8;
  camera->cullingMask = 1u << kFirstOnly;
  AddBox({0, 0, 0}, Color::Red())->gameObject().SetLayer(kFirstOnly);
  AddDot({0, 0, -1}, 1)->gameObject().SetLayer(kFirstOnly);
  GameObject* go = world.CreateGameObject("second camera");
  go->transform().SetPosition({0, 0, -3});
  Camera* second = go->AddComponent<Camera>();
  second->depth = 1;
  second->clearFlags = CameraClearFlags::Depth;
  second->cullingMask = ~(1u << kFirstOnly);
  AddBox({0, 0, 6}, Color::Green(), {20, 20, 0.1f});
  AddBox({1, 0, 0}, {0, 0, 1, 0.2f});
  const Image image = Shot();
  EXPECT_TRUE(Near(Centre(image), Color::Green(), 2));
  const Color32 glass = image.At(kWidth / 2 + 20, kHeight / 2);
  EXPECT_LT(glass.g, 10) << "the mesh pass does not blend: " << glass;
  EXPECT_GT(glass.b, 240);
}

TEST_F(GlSpritePassTest, TheAtlasIsUploadedOnlyWhenItChangesAndTheBufferGrows) {
  GlSpritePass pass;
  GlyphAtlas glyphs;
  glyphs.Dot();
  RenderView view;
  view.width = kWidth;
  view.height = kHeight;
  std::vector<SpriteDraw> sprites(10);
  for (SpriteDraw& s : sprites) s.centre = {0, 0, 0.5f};
  SpriteAtlas atlas{&glyphs.Pixels(), glyphs.Version()};
  pass.Draw(view, sprites, atlas);
  pass.Draw(view, sprites, atlas);
  EXPECT_EQ(pass.Uploads(), 1);
  EXPECT_EQ(pass.Capacity(), 60u);

  if (glyphs.HasFont()) {
    glyphs.BeginFrame();
    glyphs.Require(U'字');
    atlas.version = glyphs.Version();
    pass.Draw(view, std::span(sprites).first(5), atlas);
    EXPECT_EQ(pass.Uploads(), 2) << "a glyph was baked";
    EXPECT_EQ(pass.Capacity(), 60u) << "kept";
  }
  sprites.resize(100);
  pass.Draw(view, sprites, atlas);
  EXPECT_EQ(pass.Capacity(), 600u) << "grown";
  pass.Draw(view, {}, atlas);
  pass.Draw(view, sprites, {});
  EXPECT_EQ(pass.Uploads(), glyphs.HasFont() ? 2 : 1);
}

}  // namespace
}  // namespace corvel::test
