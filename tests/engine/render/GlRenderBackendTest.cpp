// The OpenGL backend drawing into an offscreen window (SDL's offscreen driver: EGL and Mesa's
// software rasteriser, no display needed), read back pixel by pixel: the lighting and fog
// formulas, which way is right and up, outward faces, depth, and cameras drawn over each other.
// Skips when this machine cannot make an OpenGL 3.3 context at all.

#include "support/GlWorldFixture.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "engine/render/Camera.h"
#include "engine/render/GlRenderBackend.h"
#include "engine/render/Image.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"

namespace corvel::test {
namespace {

constexpr int kWidth = 96;
constexpr int kHeight = 64;

::testing::AssertionResult Near(Color32 actual, Color expected, int tolerance = 2) {
  const Color32 e = expected.ToColor32();
  if (std::abs(actual.r - e.r) <= tolerance && std::abs(actual.g - e.g) <= tolerance && std::abs(actual.b - e.b) <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "pixel " << actual << " is not within " << tolerance << " of " << e;
}

class GlRenderBackendTest : public GlWorldFixture<kWidth, kHeight> {
protected:
  void SetUp() override {
    GlWorldFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    RenderSettings& settings = world.Service<RenderSettings>();
    settings.skyColor = {0.1f, 0.3f, 0.9f, 1};
    settings.ambientLight = {0.2f, 0.2f, 0.2f, 1};
  }

  Camera* AddCamera(const Vector3& at, const Vector3& euler = {}, float depth = 0) {
    GameObject* go = world.CreateGameObject("camera");
    go->transform().SetPositionAndRotation(at, Quaternion::Euler(euler));
    auto* camera = go->AddComponent<Camera>();
    camera->depth = depth;
    return camera;
  }
  MeshRenderer* AddMesh(const Vector3& at, const Color& color, MeshKind kind = MeshKind::Box,
                        const Vector3& size = Vector3::One()) {
    GameObject* go = world.CreateGameObject("mesh");
    go->transform().SetPosition(at);
    auto* r = go->AddComponent<MeshRenderer>();
    r->mesh = kind;
    r->size = size;
    r->color = color;
    return r;
  }
  Light* AddSun(const Vector3& euler, float intensity) {
    GameObject* go = world.CreateGameObject("sun");
    go->transform().SetRotation(Quaternion::Euler(euler));
    auto* light = go->AddComponent<Light>();
    light->intensity = intensity;
    return light;
  }
  Image Shot() {
    RenderSystem::Of(world).DrawFrame(world);
    Image image;
    EXPECT_TRUE(gl->ReadPixels(image));
    EXPECT_EQ(image.width, kWidth);
    EXPECT_EQ(image.height, kHeight);
    return image;
  }
  static Color32 Centre(const Image& image) { return image.At(image.width / 2, image.height / 2); }
  static Color32 Corner(const Image& image) { return image.At(0, 0); }

  // Straight into the backend: with the identity for view and projection the world is clip space,
  // an orthographic view along +z, so a draw lands where its model puts it.
  static RenderView FlatView(const Color& clear, const Color& ambient) {
    RenderView view;
    view.width = kWidth;
    view.height = kHeight;
    view.clear = clear;
    view.lighting.ambient = ambient;
    return view;
  }
  Image Read() {
    Image image;
    EXPECT_TRUE(gl->ReadPixels(image));
    return image;
  }
};

TEST_F(GlRenderBackendTest, SurfacesTakeAmbientPlusTheSunByTheCosineOfItsAngle) {
  const Color albedo{0.5f, 0.25f, 1, 1};
  AddCamera({0, 0, 0});
  MeshRenderer* wall = AddMesh({0, 0, 5}, albedo, MeshKind::Box, {4, 4, 0.2f});
  struct Case {
    Vector3 sun;   // Euler angles; the face towards the camera looks along -z
    float facing;  // cosine between the face and the light
  };
  const Case cases[] = {{{0, 0, 0}, 1}, {{60, 0, 0}, 0.5f}, {{0, 90, 0}, 0}, {{0, 180, 0}, 0}};
  for (const Case& c : cases) {
    Light* sun = AddSun(c.sun, 0.6f);
    const Image image = Shot();
    EXPECT_TRUE(Near(Centre(image), albedo * (0.2f + 0.6f * c.facing))) << c.sun.x << "," << c.sun.y;
    EXPECT_TRUE(Near(Corner(image), world.Service<RenderSettings>().skyColor)) << "the sky around it";
    world.Destroy(&sun->gameObject());
    Frames(1);
  }
  (void)wall;
}

TEST_F(GlRenderBackendTest, FogBlendsTowardsItsColourWithDistance) {
  RenderSettings& settings = world.Service<RenderSettings>();
  settings.ambientLight = {0.6f, 0.2f, 0.2f, 1};
  settings.fogColor = {0, 0, 1, 1};
  settings.fogStart = 0;
  settings.fogEnd = 20;
  settings.fogDensity = 0.0693147f;  // half left at 10 m
  AddCamera({0, 0, 0});
  AddMesh({0, 0, 10.1f}, Color::White(), MeshKind::Box, {8, 8, 0.2f});  // its face 10 m ahead
  const Color lit{0.6f, 0.2f, 0.2f, 1}, halfway{0.3f, 0.1f, 0.6f, 1};
  struct Case {
    FogMode mode;
    Color expected;
  };
  for (const Case& c : {Case{FogMode::Off, lit}, Case{FogMode::Linear, halfway}, Case{FogMode::Exponential, halfway}}) {
    settings.fog = c.mode;
    EXPECT_TRUE(Near(Centre(Shot()), c.expected)) << ToString(c.mode);
  }
  // Linear fog before its start leaves the colour alone.
  settings.fog = FogMode::Linear;
  settings.fogStart = 12;
  EXPECT_TRUE(Near(Centre(Shot()), lit));
}

TEST_F(GlRenderBackendTest, RightIsRightAndUpIsUpFromAnyCamera) {
  world.Service<RenderSettings>().ambientLight = Color::White();
  AddMesh({3, 0, 10}, Color::Red());
  AddMesh({0, 3, 10}, Color::Green());
  Camera* camera = AddCamera({0, 0, 0});
  // Where the pure red and green pixels are, on average (rows from the top).
  auto mean = [](const Image& image, Color32 want, float& x, float& y) {
    double sx = 0, sy = 0;
    int n = 0;
    for (int py = 0; py < image.height; ++py)
      for (int px = 0; px < image.width; ++px) {
        const Color32 c = image.At(px, py);
        const bool red = c.r > 20, green = c.g > 20;
        if (red == (want.r > 0) && green == (want.g > 0) && c.b < 60) {
          sx += px;
          sy += py;
          ++n;
        }
      }
    x = n ? static_cast<float>(sx / n) : -1;
    y = n ? static_cast<float>(sy / n) : -1;
    return n;
  };
  Image image = Shot();
  float x = 0, y = 0;
  ASSERT_GT(mean(image, {255, 0, 0}, x, y), 0);
  EXPECT_GT(x, kWidth * 0.6f) << "a box at +x is on the right";
  EXPECT_NEAR(y, kHeight / 2.0f, 3);
  ASSERT_GT(mean(image, {0, 255, 0}, x, y), 0);
  EXPECT_LT(y, kHeight * 0.4f) << "a box at +y is at the top";
  EXPECT_NEAR(x, kWidth / 2.0f, 3);

  // Turned to face the red box (yaw towards +x), it is in the middle.
  camera->transform().SetRotation(Quaternion::LookRotation(Vector3{3, 0, 10}));
  image = Shot();
  ASSERT_GT(mean(image, {255, 0, 0}, x, y), 0);
  EXPECT_NEAR(x, kWidth / 2.0f, 3);
  EXPECT_NEAR(y, kHeight / 2.0f, 3);
}

TEST_F(GlRenderBackendTest, EveryMeshShowsItsOutsideAndAPlaneOnlyItsTop) {
  // The sun shines from behind the camera: an outer face towards it is lit, and an inner one,
  // were the front faces culled instead of the back ones, would be unlit.
  AddSun({0, 0, 0}, 0.6f);
  AddCamera({0, 0, -3});
  for (MeshKind kind : {MeshKind::Box, MeshKind::Sphere, MeshKind::Capsule, MeshKind::Cylinder, MeshKind::Cone}) {
    MeshRenderer* r = AddMesh({0, 0, 0}, Color::White(), kind, {1, 1.2f, 1});
    const Color32 centre = Centre(Shot());
    EXPECT_GT(centre.r, 150) << ToString(kind) << ": " << centre;
    world.Destroy(&r->gameObject());
    Frames(1);
  }

  AddMesh({0, 0, 0}, Color::White(), MeshKind::Plane, {4, 1, 4});
  Camera* camera = world.FindObjectOfType<Camera>();
  camera->transform().SetPositionAndRotation({0, 3, 0}, Quaternion::Euler(90, 0, 0));
  EXPECT_FALSE(Near(Centre(Shot()), world.Service<RenderSettings>().skyColor)) << "from above";
  camera->transform().SetPositionAndRotation({0, -3, 0}, Quaternion::Euler(-90, 0, 0));
  EXPECT_TRUE(Near(Centre(Shot()), world.Service<RenderSettings>().skyColor)) << "from below: nothing";
}

TEST_F(GlRenderBackendTest, NearerSurfacesWinAndLaterCamerasDrawOverEarlierOnes) {
  AddMesh({0, 0, 5}, Color::Blue(), MeshKind::Box, {1, 1, 0.2f});
  AddMesh({0, 0, 8}, Color::Red(), MeshKind::Box, {3, 3, 0.2f});  // behind, drawn after
  world.Service<RenderSettings>().ambientLight = Color::White();
  Camera* back = AddCamera({0, 0, 0}, {}, 0);
  back->clearFlags = CameraClearFlags::SolidColor;
  back->backgroundColor = Color::Green();
  Camera* front = AddCamera({0, 0, 0}, {0, 180, 0}, 1);  // looks away: draws nothing over the picture
  front->clearFlags = CameraClearFlags::Depth;
  Image image = Shot();
  EXPECT_TRUE(Near(Centre(image), Color::Blue()));
  EXPECT_TRUE(Near(image.At(kWidth / 2 + 10, kHeight / 2), Color::Red()));
  EXPECT_TRUE(Near(Corner(image), Color::Green()));

  front->clearFlags = CameraClearFlags::SolidColor;
  front->backgroundColor = Color::Yellow();
  image = Shot();
  EXPECT_TRUE(Near(Centre(image), Color::Yellow())) << "the later camera clears over the earlier one";
  EXPECT_EQ(gl->CachedMeshes(), 1u) << "one box mesh for every box";
}

// Draws of one mesh go out together, each with its own model and colour; the mesh kinds are
// interleaved so that their runs start part-way through the instances, some draws are flattened
// (skipped, their neighbours unmoved), and there are more draws than the first instance buffer.
TEST_F(GlRenderBackendTest, EveryDrawKeepsItsOwnPlaceAndColourWhenDrawsOfAMeshGoTogether) {
  constexpr int kCell = 4, kColumns = kWidth / kCell, kRows = kHeight / kCell;
  static_assert(kColumns * kRows > static_cast<int>(GlRenderBackend::kFirstInstances));
  const MeshKind kinds[] = {MeshKind::Box, MeshKind::Sphere, MeshKind::Cylinder};
  const Color clear{0, 0, 1, 1};
  struct Cell {
    DrawCall draw;
    bool flat;
    int x, y;  // the pixel checked, rows from the top
  };
  // Cell i is 2.4 pixels across, turned and skewed its own way about its centre; no two colours
  // are alike and none is the clear colour. Translucent ones show unblended.
  auto cell = [&](int i, bool inverted) {
    const int c = i % kColumns, r = i / kColumns;
    const Vector3 centre{-1 + static_cast<float>(2 * c + 1) / kColumns, -1 + static_cast<float>(2 * r + 1) / kRows, 0};
    const Vector3 pixel{2.0f / kWidth, 2.0f / kHeight, 1};
    const bool flat = i % 7 == 3;
    Cell out;
    out.draw.mesh = MeshKey{kinds[i % 3]};
    out.draw.model = Matrix4x4::Translate(centre) * Matrix4x4::Scale(pixel) *
                     Matrix4x4::Rotate(Quaternion::Euler(0, 0, static_cast<float>(i * 23 % 90))) *
                     Matrix4x4::Scale({2.4f, 2.4f, flat ? 0.0f : 0.1f});
    const float red = static_cast<float>(c) / (kColumns - 1);
    const float green = static_cast<float>(r) / (kRows - 1), blue = 0.25f * static_cast<float>(i % 3 + 1);
    out.draw.color = {inverted ? 1 - red : red, green, blue, i % 2 ? 0.4f : 1.0f};
    out.flat = flat;
    out.x = c * kCell + 1;
    out.y = kHeight - 1 - (r * kCell + 1);
    return out;
  };
  auto check = [&](const Image& image, const std::vector<Cell>& cells, const char* frame) {
    for (size_t i = 0; i < cells.size(); ++i) {
      const Cell& c = cells[i];
      const Color want = c.flat ? clear : c.draw.color;
      EXPECT_TRUE(Near(image.At(c.x, c.y), want)) << frame << ", draw " << i << (c.flat ? " (flattened)" : "");
    }
  };
  auto draws = [](const std::vector<Cell>& cells, auto keep) {
    std::vector<DrawCall> out;
    for (size_t i = 0; i < cells.size(); ++i)
      if (keep(i)) out.push_back(cells[i].draw);
    return out;
  };

  std::vector<Cell> cells, inverted;
  for (int i = 0; i < kColumns * kRows; ++i) {
    cells.push_back(cell(i, false));
    inverted.push_back(cell(i, true));
  }
  const RenderView view = FlatView(clear, Color::White());

  // A few draws first, so that the buffer has to grow under the full set.
  gl->BeginFrame(kWidth, kHeight);
  gl->DrawView(view, draws(cells, [](size_t i) { return i < 10; }));
  gl->EndFrame();
  gl->BeginFrame(kWidth, kHeight);
  gl->DrawView(view, draws(cells, [](size_t) { return true; }));
  gl->EndFrame();
  check(Read(), cells, "every cell");

  // Two views in one frame, each rewriting the instances: the even cells in the first, the odd
  // ones, recoloured, in the second, drawn over it without a colour clear.
  RenderView over = view;
  over.clearColor = false;
  std::vector<Cell> both = cells;
  for (size_t i = 1; i < both.size(); i += 2) both[i] = inverted[i];
  gl->BeginFrame(kWidth, kHeight);
  gl->DrawView(view, draws(cells, [](size_t i) { return i % 2 == 0; }));
  gl->DrawView(over, draws(inverted, [](size_t i) { return i % 2 == 1; }));
  gl->EndFrame();
  check(Read(), both, "two views");
}

// A point light adds its colour by the square of how much of its range is left and by the cosine
// towards it; beyond its range it adds nothing.
TEST_F(GlRenderBackendTest, APointLightFadesOutAtItsRange) {
  const Color albedo{0.8f, 0.8f, 0.8f, 1};
  RenderView view = FlatView(Color::Black(), {0.1f, 0.1f, 0.1f, 1});
  DrawCall wall;
  wall.model = Matrix4x4::Scale({2, 2, 0.02f});
  wall.color = albedo;
  struct Case {
    float distance;  // straight in front of the wall's face (-z)
    float range;
    float lit;       // light added at the centre
  };
  const Case cases[] = {{0.5f, 1, 0.25f}, {0.25f, 1, 0.5625f}, {2, 1, 0}, {0.5f, 2, 0.5625f}};
  for (const Case& c : cases) {
    view.lighting.pointCount = 1;
    view.lighting.points[0] = {{0, 0, -0.01f - c.distance}, c.range, {1, 1, 1, 1}};
    gl->BeginFrame(kWidth, kHeight);
    gl->DrawView(view, std::span<const DrawCall>(&wall, 1));
    gl->EndFrame();
    EXPECT_TRUE(Near(Centre(Read()), albedo * (0.1f + c.lit))) << "at " << c.distance << " of " << c.range;
  }
}

// Each draw's normals go through its own normal matrix: walls turned their own ways, some under
// a non-uniform scale applied after the turn (a skew), under a sun from the side.
TEST_F(GlRenderBackendTest, EveryDrawIsLitThroughItsOwnNormalMatrix) {
  const Color albedo{0.9f, 0.6f, 0.3f, 1};
  RenderView view = FlatView(Color::Black(), {0.2f, 0.2f, 0.2f, 1});
  view.lighting.sunDirection = Vector3{0.4f, -0.5f, 0.75f}.Normalized();
  view.lighting.sunColor = {0.6f, 0.6f, 0.6f, 1};
  struct Case {
    Vector3 euler;
    Vector3 skew;  // scales the world after the turn
  };
  const Case cases[] = {
      {{0, 0, 0}, {1, 1, 1}},      {{0, 40, 0}, {1, 1, 1}},     {{0, -40, 0}, {1, 1, 1}},    {{30, 0, 0}, {1, 1, 1}},
      {{0, 35, 0}, {1.6f, 1, 1}}, {{-25, 20, 0}, {1, 0.5f, 1}}, {{20, -30, 0}, {0.6f, 1, 1}}, {{0, 0, 0}, {2, 0.5f, 1}},
  };
  constexpr int kColumns = 4;
  std::vector<DrawCall> draws;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const int column = static_cast<int>(i) % kColumns, row = static_cast<int>(i) / kColumns;
    DrawCall d;
    d.model = Matrix4x4::Translate({-0.75f + 0.5f * column, 0.5f - row * 1.0f, 0}) * Matrix4x4::Scale(c.skew) *
              Matrix4x4::Rotate(Quaternion::Euler(c.euler)) * Matrix4x4::Scale({0.25f, 0.4f, 0.02f});
    d.color = albedo;
    draws.push_back(d);
  }
  gl->BeginFrame(kWidth, kHeight);
  gl->DrawView(view, draws);
  gl->EndFrame();
  const Image image = Read();
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    // The face towards the viewer looks along -z before the turn; a scale k of the world takes
    // normals by 1/k.
    const Vector3 turned = Quaternion::Euler(c.euler) * Vector3{0, 0, -1};
    const Vector3 normal = Vector3{turned.x / c.skew.x, turned.y / c.skew.y, turned.z / c.skew.z}.Normalized();
    const float facing = std::max(Vector3::Dot(normal, -view.lighting.sunDirection), 0.0f);
    const int column = static_cast<int>(i) % kColumns, row = static_cast<int>(i) / kColumns;
    const Color32 pixel =
        image.At(column * kWidth / kColumns + kWidth / (2 * kColumns), row * kHeight / 2 + kHeight / 4);
    EXPECT_TRUE(Near(pixel, albedo * (0.2f + 0.6f * facing))) << "wall " << i << ", facing " << facing;
  }
}

}  // namespace
}  // namespace corvel::test
