// The OpenGL backend drawing into an offscreen window (SDL's offscreen driver: EGL and Mesa's
// software rasteriser, no display needed), read back pixel by pixel: the lighting and fog
// formulas, which way is right and up, outward faces, depth, and cameras drawn over each other.
// Skips when this machine cannot make an OpenGL 3.3 context at all.

#include "support/GlWorldFixture.h"

#include <cstdlib>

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

}  // namespace
}  // namespace corvel::test
