// The render pass through the null backend: what is drawn (visible renderers inside a camera's
// view, never prototypes), in which order the cameras draw and what they clear, which light is
// the sun, how a draw places its mesh, and what scenes declare.

#include "support/WorldFixture.h"

#include <functional>

#include "engine/core/Screen.h"
#include "engine/math/Mathf.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/NullRenderBackend.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"

namespace corvel::test {
namespace {

// Tests build a scene with the Add helpers, run frames and check what the render system handed to
// the backend, which records the last frame's views with their draws. No camera is added up front,
// because the tests differ in how many they need.
class RenderSystemTest : public WorldFixture {
protected:
  RenderSystemTest() {
    RegisterRenderComponents(world.Registry());
    auto null = std::make_unique<NullRenderBackend>();
    null->record = true;
    backend = null.get();
    RenderSystem::Of(world).SetBackend(std::move(null));
  }

  Camera* AddCamera(const char* name, const Vector3& at, const Vector3& euler = {}, float depth = 0) {
    GameObject* go = world.CreateGameObject(name);
    go->transform().SetPositionAndRotation(at, Quaternion::Euler(euler));
    auto* camera = go->AddComponent<Camera>();
    camera->depth = depth;
    return camera;
  }

  // The position is set after parenting and is in world space; a test that wants a local offset
  // has to set it afterwards.
  MeshRenderer* AddMesh(const char* name, const Vector3& at, MeshKind kind = MeshKind::Box,
                        const Vector3& size = Vector3::One(), Transform* parent = nullptr) {
    GameObject* go = world.CreateGameObject(name, parent);
    go->transform().SetPosition(at);
    auto* r = go->AddComponent<MeshRenderer>();
    r->mesh = kind;
    r->size = size;
    return r;
  }

  Light* AddLight(const char* name, const Vector3& euler, float intensity) {
    GameObject* go = world.CreateGameObject(name);
    go->transform().SetRotation(Quaternion::Euler(euler));
    auto* light = go->AddComponent<Light>();
    light->intensity = intensity;
    return light;
  }

  // Colours of the draws of the last frame's view `i`: a cheap way to tell renderers apart.
  std::vector<float> DrawnReds(size_t i = 0) const {
    std::vector<float> reds;
    // No such view, for instance with no camera, reads as nothing drawn.
    if (i >= backend->Recorded().size()) return reds;
    for (const DrawCall& d : backend->Recorded()[i].draws) reds.push_back(d.color.r);
    return reds;
  }

  NullRenderBackend* backend = nullptr;
};

TEST_F(RenderSystemTest, DrawsVisibleRenderersOnlyAndAgainOnceTheyShow) {
  AddCamera("camera", {0, 0, -10});
  GameObject* parent = world.CreateGameObject("parent");
  MeshRenderer* r = AddMesh("thing", {0, 0, 0}, MeshKind::Box, Vector3::One(), &parent->transform());
  r->color.r = 0.5f;
  Frames(1);
  ASSERT_EQ(DrawnReds(), (std::vector<float>{0.5f}));

  struct Case {
    const char* name;
    std::function<void()> hide, show;
  };
  // Each show undoes its hide, since the cases share one renderer and a parent.
  const Case cases[] = {
      {"renderer disabled", [&] { r->SetEnabled(false); }, [&] { r->SetEnabled(true); }},
      {"object inactive", [&] { r->gameObject().SetActive(false); }, [&] { r->gameObject().SetActive(true); }},
      {"parent inactive", [&] { parent->SetActive(false); }, [&] { parent->SetActive(true); }},
  };
  for (const Case& c : cases) {
    c.hide();
    Frames(1);
    EXPECT_TRUE(DrawnReds().empty()) << c.name;
    c.show();
    Frames(1);
    EXPECT_EQ(DrawnReds(), (std::vector<float>{0.5f})) << c.name << ", shown again";
  }

  // Destroyed: gone in the frame it was destroyed in, the renderer alone or with its object.
  MeshRenderer* other = AddMesh("other", {1, 0, 0});
  other->color.r = 0.25f;
  // Only the component goes here, while its object stays; the second renderer, told apart by its
  // red of 0.25, goes along with its object below.
  world.Destroy(r);
  Frames(1);
  EXPECT_EQ(DrawnReds(), (std::vector<float>{0.25f}));
  world.Destroy(&other->gameObject());
  Frames(1);
  EXPECT_TRUE(DrawnReds().empty());
  // Many frames have run by now, so Views counts the last frame's views, and a camera with nothing
  // to draw still makes one.
  EXPECT_EQ(backend->Views(), 1);
}

TEST_F(RenderSystemTest, CamerasDrawInDepthOrderOverTheFullScreenAndClearAsTheirFlagsSay) {
  RenderSettings& settings = world.Service<RenderSettings>();
  settings.skyColor = {0.1f, 0.2f, 0.3f, 1};
  // Depths are given out of order: 5, -1, 7 and 2, plus 3 on a disabled camera. Sorted, the
  // enabled ones come as solid, nothing, sky, overlay, which is the order of the table below.
  Camera* sky = AddCamera("sky", {}, {}, 5);
  Camera* solid = AddCamera("solid", {}, {}, -1);
  solid->clearFlags = CameraClearFlags::SolidColor;
  solid->backgroundColor = {0.9f, 0.8f, 0.7f, 1};
  Camera* overlay = AddCamera("overlay", {}, {}, 7);
  overlay->clearFlags = CameraClearFlags::Depth;
  Camera* nothing = AddCamera("nothing", {}, {}, 2);
  nothing->clearFlags = CameraClearFlags::Nothing;
  AddCamera("off", {}, {}, 3)->SetEnabled(false);
  world.Service<Screen>() = {800, 400};
  Frames(1);

  struct Expected {
    Camera* camera;
    bool clearColor, clearDepth;
    Color clear;
  };
  const Expected expected[] = {
      {solid, true, true, solid->backgroundColor},
      {nothing, false, false, {}},
      {sky, true, true, settings.skyColor},
      {overlay, false, true, {}},
  };
  ASSERT_EQ(backend->Recorded().size(), std::size(expected));
  EXPECT_EQ(backend->Width(), 800);
  EXPECT_EQ(backend->Height(), 400);
  for (size_t i = 0; i < std::size(expected); ++i) {
    const RenderView& v = backend->Recorded()[i].view;
    const Expected& e = expected[i];
    SCOPED_TRACE(e.camera->gameObject().Name());
    EXPECT_EQ(v.clearColor, e.clearColor);
    EXPECT_EQ(v.clearDepth, e.clearDepth);
    // The colour is compared just where the view clears colour; the table's {} for the others is a
    // filler.
    if (e.clearColor) {
      EXPECT_EQ(v.clear, e.clear);
    }
    EXPECT_EQ(v.worldToCamera, e.camera->WorldToCameraMatrix());
    // The aspect ratio is 800 / 400 = 2; after the resize it is 300 / 600 = 0.5, and view 0 is
    // then still solid, the camera of lowest depth.
    EXPECT_EQ(v.projection, e.camera->ProjectionMatrix(2.0f));
    EXPECT_EQ((std::array<int, 4>{v.x, v.y, v.width, v.height}), (std::array<int, 4>{0, 0, 800, 400}));
  }

  // A resized screen: the next frame fills it.
  world.Service<Screen>() = {300, 600};
  Frames(1);
  EXPECT_EQ(backend->Recorded()[0].view.height, 600);
  EXPECT_EQ(backend->Recorded()[0].view.projection, solid->ProjectionMatrix(0.5f));
}

TEST_F(RenderSystemTest, TheBrightestEnabledLightIsTheSunAndItsForwardTheRaysDirection) {
  AddCamera("camera", {});
  Frames(1);
  EXPECT_EQ(backend->Recorded()[0].view.lighting.sunColor, Color::Black()) << "no light: ambient only";

  Light* dim = AddLight("dim", {90, 0, 0}, 0.5f);
  Light* bright = AddLight("bright", {45, 90, 0}, 2);
  bright->color = {1, 0.5f, 0.25f, 1};
  Frames(1);
  // A reference into the recording, so it is read before the next frame replaces that.
  const RenderLighting& lit = backend->Recorded()[0].view.lighting;
  // The sun's colour is the light's colour times its intensity of 2, with alpha left at 1: (1,
  // 0.5, 0.25) becomes (2, 1, 0.5).
  EXPECT_EQ(lit.sunColor, (Color{2, 1, 0.5f, 1}));
  EXPECT_NEAR(Vector3::Distance(lit.sunDirection, bright->transform().Forward()), 0, 1e-5f);
  EXPECT_LT(lit.sunDirection.y, 0) << "pitched down: the rays fall";

  bright->SetEnabled(false);
  Frames(1);
  // With the brighter light off, the dim one takes over in the next frame: 0.5 in each channel,
  // and its pitch of 90 degrees points straight down.
  EXPECT_EQ(backend->Recorded()[0].view.lighting.sunColor, (Color{0.5f, 0.5f, 0.5f, 1}));
  EXPECT_NEAR(Vector3::Distance(backend->Recorded()[0].view.lighting.sunDirection, Vector3::Down()), 0, 1e-5f);
  world.Destroy(&dim->gameObject());
  Frames(1);
  EXPECT_EQ(backend->Recorded()[0].view.lighting.sunColor, Color::Black());
}

TEST_F(RenderSystemTest, PointLightsNeverTakeTheSunAndEachViewLightsWithTheNearestInItsView) {
  AddCamera("camera", {});
  Light* sun = AddLight("sun", {90, 0, 0}, 0.5f);
  auto point = [&](const char* name, const Vector3& at, float intensity, float range = 4) {
    Light* light = AddLight(name, {}, intensity);
    light->type = LightType::Point;
    light->range = range;
    light->transform().SetPosition(at);
    return light;
  };
  Light* flash = point("flash", {0, 0, 3}, 8);
  flash->color = {1, 0.5f, 0, 1};
  Frames(1);
  // A copy, unlike a reference, stays valid over the frames that follow and is assigned anew
  // below.
  RenderLighting lit = backend->Recorded()[0].view.lighting;
  EXPECT_EQ(lit.sunColor, (Color{0.5f, 0.5f, 0.5f, 1})) << "a brighter point light is still no sun";
  ASSERT_EQ(lit.pointCount, 1);
  EXPECT_EQ(lit.points[0].position, (Vector3{0, 0, 3}));
  EXPECT_EQ(lit.points[0].range, 4);
  // Colour times intensity as for the sun, here by 8: (1, 0.5, 0) gives (8, 4, 0).
  EXPECT_EQ(lit.points[0].color, (Color{8, 4, 0, 1}));

  // Behind the camera beyond its reach, dark, or switched off: nothing to light with.
  point("behind", {0, 0, -10}, 1);
  point("dark", {0, 0, 5}, 0);
  point("off", {0, 0, 5}, 1)->SetEnabled(false);
  Frames(1);
  EXPECT_EQ(backend->Recorded()[0].view.lighting.pointCount, 1);

  // More than a view takes: the nearest win, whichever order they came in.
  for (int i = 12; i >= 1; --i) point("row", {0, 0, 3.0f + 10.0f * static_cast<float>(i)}, 1, 2);
  Frames(1);
  lit = backend->Recorded()[0].view.lighting;
  ASSERT_EQ(lit.pointCount, RenderLighting::kMaxPointLights);
  float farthest = 0;
  for (int i = 0; i < lit.pointCount; ++i) farthest = std::max(farthest, lit.points[static_cast<size_t>(i)].position.z);
  // The row stands at z = 13, 23 and so on to 123, added from far to near. With the flash at 3
  // taking one place, the seventh of the row is at 3 + 70 = 73.
  EXPECT_EQ(farthest, 73) << "the flash and the seven nearest of the row";
  world.Destroy(&sun->gameObject());
}

TEST_F(RenderSystemTest, ADrawPlacesTheMeshAtTheRenderersSizeInTheWorld) {
  AddCamera("camera", {0, 0, -20});
  GameObject* parent = world.CreateGameObject("parent");
  parent->transform().SetPositionAndRotation({1, 2, 3}, Quaternion::Euler(0, 90, 0));
  parent->transform().SetLocalScale({2, 2, 2});
  MeshRenderer* box = AddMesh("box", {0, 0, 0}, MeshKind::Box, {1, 2, 3}, &parent->transform());
  // AddMesh has put the box at the world's origin; this replaces that by an offset within the
  // parent, so the draw has to follow the parent's turn and scale too.
  box->transform().SetLocalPosition({1, 0, 0});
  box->color = {0.1f, 0.2f, 0.3f, 0.4f};
  MeshRenderer* capsule = AddMesh("capsule", {0, 5, 0}, MeshKind::Capsule, {0.2f, 1.1f, 0.2f});
  Frames(1);
  ASSERT_EQ(backend->Recorded().size(), 1u);
  const auto& draws = backend->Recorded()[0].draws;
  ASSERT_EQ(draws.size(), 2u);

  EXPECT_EQ(draws[0].mesh, (MeshKey{MeshKind::Box, 0}));
  EXPECT_EQ(draws[0].color, box->color);
  // Each corner of the unit mesh is scaled by the size and then taken through the transform. For
  // (0.5, 0.5, 0.5) that is (0.5, 1, 1.5) in the box, (3, 2, 3) after the offset and the parent's
  // scale, and (4, 4, 0) in the world.
  for (const Vector3& corner : {Vector3{0.5f, 0.5f, 0.5f}, Vector3{-0.5f, 0.5f, -0.5f}, Vector3{0.5f, -0.5f, -0.5f}})
    EXPECT_NEAR(Vector3::Distance(draws[0].model.MultiplyPoint3x4(corner),
                                  box->transform().TransformPoint(Vector3::Scale(corner, box->size))), 0, 1e-4f);

  // The capsule's mesh is taller than wide; the draw brings its ends to the renderer's size.
  EXPECT_EQ(draws[1].mesh.kind, MeshKind::Capsule);
  // Counts on the capsule's first vertex lying at its top. The draw takes that height to half of
  // 1.1 above the centre: 5 + 0.55 = 5.55.
  const float top = Mesh::Build(draws[1].mesh).vertices.front().position.y;
  EXPECT_NEAR(Vector3::Distance(draws[1].model.MultiplyPoint3x4({0, top, 0}), {0, 5.55f, 0}), 0, 1e-4f);
  EXPECT_NEAR(Vector3::Distance(draws[1].model.MultiplyPoint3x4({0.5f, 0, 0}), {0.1f, 5, 0}), 0, 1e-4f);
  (void)capsule;
}

TEST_F(RenderSystemTest, EachCameraLeavesOutWhatIsOutsideItsView) {
  // Both cameras stand at the origin and face opposite ways; depth 1 makes the second one view 1.
  Camera* ahead = AddCamera("ahead", {0, 0, 0});
  ahead->farClipPlane = 100;
  AddCamera("back", {0, 0, 0}, {0, 180, 0}, 1)->farClipPlane = 100;
  struct Case {
    const char* name;
    Vector3 at, size;
    bool inAhead, inBack;
  };
  // The size decides, not the centre alone. The far box starts at z = 119.5, past the plane at
  // 100; the touching one runs from z = 0 to 20, where the view is wider than at its centre; the
  // wide slab reaches 50 m out in front of both cameras.
  const Case cases[] = {
      {"in front", {0, 0, 10}, {1, 1, 1}, true, false},
      {"behind", {0, 0, -10}, {1, 1, 1}, false, true},
      {"beyond the far plane", {0, 0, 120}, {1, 1, 1}, false, false},
      {"far off to the side", {-40, 0, 10}, {1, 1, 1}, false, false},
      {"just touching the edge", {-20, 0, 10}, {1, 1, 20}, true, false},
      {"around the camera", {0, -1, 0}, {100, 1, 100}, true, true},
  };
  // The index goes into the red channel as the renderer's identity, so the lists of reds can be
  // compared with the expected indices in order.
  for (size_t i = 0; i < std::size(cases); ++i)
    AddMesh(cases[i].name, cases[i].at, MeshKind::Box, cases[i].size)->color.r = static_cast<float>(i);
  Frames(1);
  std::vector<float> inAhead, inBack;
  int culled = 0;
  for (size_t i = 0; i < std::size(cases); ++i) {
    if (cases[i].inAhead) inAhead.push_back(static_cast<float>(i));
    if (cases[i].inBack) inBack.push_back(static_cast<float>(i));
    // Counted per camera and renderer: 6 renderers in 2 views are 12 pairs, of which 5 are drawn
    // and 7 culled.
    culled += !cases[i].inAhead + !cases[i].inBack;
  }
  EXPECT_EQ(DrawnReds(0), inAhead);
  EXPECT_EQ(DrawnReds(1), inBack);
  EXPECT_EQ(RenderSystem::Of(world).LastCulled(), culled);
  EXPECT_EQ(RenderSystem::Of(world).LastDraws(), static_cast<int>(inAhead.size() + inBack.size()));
}

TEST_F(RenderSystemTest, ACameraDrawsOnlyTheLayersOfItsMask) {
  AddCamera("world", {0, 0, 0});
  Camera* firstPerson = AddCamera("first person", {0, 0, 0}, {}, 1);
  // Bit 10 is cleared and the others stay set, so this camera skips the body's layer and still
  // draws the wall.
  firstPerson->cullingMask = ~(1u << 10);
  MeshRenderer* body = AddMesh("body", {0, 0, 2});
  body->gameObject().SetLayer(10);
  body->color.r = 1;
  AddMesh("wall", {0, 0, 5})->color.r = 2;
  Frames(1);
  EXPECT_EQ(DrawnReds(0), (std::vector<float>{1, 2}));
  EXPECT_EQ(DrawnReds(1), (std::vector<float>{2})) << "its own body left out";
  EXPECT_EQ(RenderSystem::Of(world).LastCulled(), 0) << "left out, not culled";
}

TEST_F(RenderSystemTest, ScenesDeclareMeshesTheSunSkyAndFogAndTemplatesDrawOnlyAsCopies) {
  assets["scenes/look.json"] = R"({"objects": [
    {"name": "Environment", "components": [{"type": "RenderEnvironment", "skyColor": [0.5, 0.6, 0.7, 1],
      "ambientLight": [0.3, 0.3, 0.3, 1], "fog": "Exponential", "fogColor": [0.8, 0.8, 0.8, 1], "fogDensity": 0.02}]},
    {"name": "Sun", "rotation": [60, 0, 0], "components": [{"type": "Light", "color": [1, 1, 0.5, 1], "intensity": 0.8}]},
    {"name": "Camera", "position": [0, 2, -10], "components": [{"type": "Camera"}]},
    {"name": "Post", "components": [{"type": "MeshRenderer", "mesh": "Cylinder", "size": [0.5, 3, 0.5],
      "color": [0.2, 0.4, 0.6, 1]}]}]})";
  assets["templates/crate.json"] = R"({"name": "Crate", "components": [{"type": "MeshRenderer", "mesh": "Teapot"}]})";
  ASSERT_TRUE(world.Scenes().LoadScene("look"));
  Frames(1);
  // Comes before the crate is loaded, which logs a warning on purpose.
  EXPECT_EQ(CountLogs("", LogLevel::Warning), 0);
  const RenderSettings& settings = world.Service<RenderSettings>();
  EXPECT_EQ(settings.fog, FogMode::Exponential);
  ASSERT_EQ(backend->Recorded().size(), 1u);
  const RenderView& view = backend->Recorded()[0].view;
  // The scene's camera leaves clearFlags unset, and its view is cleared to the sky colour that the
  // RenderEnvironment component declared.
  EXPECT_EQ(view.clear, (Color{0.5f, 0.6f, 0.7f, 1}));
  EXPECT_EQ(view.lighting.ambient, (Color{0.3f, 0.3f, 0.3f, 1}));
  EXPECT_EQ(view.lighting.fog, FogMode::Exponential);
  EXPECT_EQ(view.lighting.fogColor, (Color{0.8f, 0.8f, 0.8f, 1}));
  EXPECT_FLOAT_EQ(view.lighting.fogDensity, 0.02f);
  // The declared light colour (1, 1, 0.5) times the intensity of 0.8.
  EXPECT_EQ(view.lighting.sunColor, (Color{0.8f, 0.8f, 0.4f, 1}));
  ASSERT_EQ(backend->Recorded()[0].draws.size(), 1u);
  EXPECT_EQ(backend->Recorded()[0].draws[0].mesh.kind, MeshKind::Cylinder);
  EXPECT_EQ(backend->Recorded()[0].draws[0].color, (Color{0.2f, 0.4f, 0.6f, 1}));

  GameObject* crate = world.LoadTemplate("templates/crate.json");
  ASSERT_NE(crate, nullptr);
  EXPECT_EQ(CountLogs("unknown mesh 'Teapot'", LogLevel::Warning), 1);
  EXPECT_EQ(crate->GetComponent<MeshRenderer>()->mesh, MeshKind::Box) << "keeps its default";
  Frames(1);
  EXPECT_EQ(backend->Recorded()[0].draws.size(), 1u) << "a prototype is never drawn";
  // The copy is placed 10 m straight ahead of the camera, so culling cannot hide it; with the post
  // that makes two draws.
  world.Instantiate(*crate, {0, 2, 0}, Quaternion::Identity());
  Frames(1);
  EXPECT_EQ(backend->Recorded()[0].draws.size(), 2u);
}

TEST_F(RenderSystemTest, WithoutCamerasFramesGoOutWithNoViews) {
  // Something to draw is present, so that zero draws follows from the lack of cameras. Frames
  // counts all three, as each still reaches the backend.
  AddMesh("thing", {});
  Frames(3);
  EXPECT_EQ(backend->Frames(), 3);
  EXPECT_EQ(backend->Views(), 0);
  EXPECT_EQ(backend->TotalDraws(), 0);
}

}  // namespace
}  // namespace corvel::test
