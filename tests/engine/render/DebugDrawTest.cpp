// The debug draw through the null backend: how long queued lines last (frames, scaled time, a
// redrawn frame, frames without cameras), the bound on the queue, and the collider outlines:
// which colliders show, in which colour, with how many segments, lying on the shape.

#include "support/WorldFixture.h"

#include <algorithm>
#include <functional>

#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/TerrainCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/DebugDraw.h"
#include "engine/render/NullRenderBackend.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/RenderSystem.h"

namespace corvel::test {
namespace {

constexpr int kCircle = DebugDraw::kCircleSegments;

class DebugDrawTest : public WorldFixture {
protected:
  DebugDrawTest() : debug(world.Service<DebugDraw>()) {
    RegisterRenderComponents(world.Registry());
    RegisterPhysicsComponents(world.Registry());
    auto null = std::make_unique<NullRenderBackend>();
    null->record = true;
    backend = null.get();
    RenderSystem::Of(world).SetBackend(std::move(null));
    camera = world.CreateGameObject("camera")->AddComponent<Camera>();
    camera->transform().SetPosition({0, 0, -10});
  }

  // The lines the camera drew in the last frame.
  std::vector<LineDraw> Drawn() const {
    if (backend->Recorded().empty()) return {};
    return backend->Recorded()[0].lines;
  }
  size_t DrawnCount() const { return Drawn().size(); }

  DebugDraw& debug;
  NullRenderBackend* backend = nullptr;
  Camera* camera = nullptr;
};

TEST_F(DebugDrawTest, ALineWithoutDurationShowsInTheNextDrawnFrameOnly) {
  const Color red = Color::Red();
  debug.Line({0, 0, 0}, {1, 2, 3}, red);
  Frames(1);
  ASSERT_EQ(DrawnCount(), 1u);
  EXPECT_EQ(Drawn()[0].from, (Vector3{0, 0, 0}));
  EXPECT_EQ(Drawn()[0].to, (Vector3{1, 2, 3}));
  EXPECT_EQ(Drawn()[0].color, red);
  // A screenshot redraws the frame as it was.
  RenderSystem::Of(world).DrawFrame(world);
  EXPECT_EQ(DrawnCount(), 1u) << "drawn again within the same frame";
  Frames(1);
  EXPECT_EQ(DrawnCount(), 0u);

  // Without a camera the frame still goes out and takes its lines with it, so they neither
  // pile up nor show late.
  camera->SetEnabled(false);
  for (int i = 0; i < 3; ++i) {
    debug.Ray({0, 0, 0}, {0, 0, 5}, red);
    Frames(1);
  }
  camera->SetEnabled(true);
  Frames(1);
  EXPECT_EQ(DrawnCount(), 0u);

  // A ray's direction is its length.
  debug.Ray({1, 1, 1}, {0, 0, 5}, red);
  Frames(1);
  ASSERT_EQ(DrawnCount(), 1u);
  EXPECT_EQ(Drawn()[0].to, (Vector3{1, 1, 6}));
}

TEST_F(DebugDrawTest, ALineWithDurationLastsThatMuchScaledTime) {
  constexpr float kFrameTime = 0.25f;  // exact in binary: the frame where the second ends is exact
  struct Case {
    float timeScale;
    int framesShown;  // of 0.25 s each
  };
  for (const Case c : {Case{1, 4}, Case{0.5f, 8}, Case{2, 2}}) {
    world.Time().SetTimeScale(c.timeScale);
    debug.Line({0, 0, 0}, {0, 1, 0}, Color::Green(), 1);
    int shown = 0;
    for (int i = 0; i < 20; ++i) {
      Frames(1, kFrameTime);
      if (DrawnCount() == 1) ++shown;
      else EXPECT_EQ(DrawnCount(), 0u);
    }
    EXPECT_EQ(shown, c.framesShown) << "time scale " << c.timeScale;
  }

  // Paused, a timed line stays while one without duration still goes with its frame.
  world.Time().SetTimeScale(0);
  debug.Line({0, 0, 0}, {0, 1, 0}, Color::Green(), 1);
  debug.Line({0, 0, 0}, {1, 0, 0}, Color::Blue());
  Frames(1, kFrameTime);
  EXPECT_EQ(DrawnCount(), 2u);
  Frames(50, kFrameTime);
  ASSERT_EQ(DrawnCount(), 1u);
  EXPECT_EQ(Drawn()[0].color, Color::Green());
  world.Time().SetTimeScale(1);
  Frames(4, kFrameTime);
  EXPECT_EQ(DrawnCount(), 0u);
}

TEST_F(DebugDrawTest, TheQueueIsBoundedAndWarnsOnce) {
  debug.maxLines = 30;
  for (int i = 0; i < 20; ++i) debug.Line({0, 0, 0}, {0, 0, static_cast<float>(i)}, Color::White(), 10);
  debug.WireBox({}, Quaternion::Identity(), Vector3::One(), Color::White());  // 12: 10 fit
  for (int i = 0; i < 100; ++i) debug.Line({0, 0, 0}, {1, 0, 0}, Color::White());
  Frames(1);
  EXPECT_EQ(DrawnCount(), 30u);
  EXPECT_EQ(CountLogs("lines are queued", LogLevel::Warning), 1);
  // The timed lines still hold their places; the rest of the room is free again next frame.
  Frames(1);
  EXPECT_EQ(DrawnCount(), 20u);
  for (int i = 0; i < 100; ++i) debug.Line({0, 0, 0}, {1, 0, 0}, Color::White());
  Frames(1);
  EXPECT_EQ(DrawnCount(), 30u);
  EXPECT_EQ(CountLogs("lines are queued", LogLevel::Warning), 1) << "one warning, not one per frame";
}

TEST_F(DebugDrawTest, WireShapesLieOnTheirSurface) {
  const Quaternion turn = Quaternion::Euler(20, 30, 40);
  const Vector3 at{1, 2, 3};
  struct Case {
    const char* name;
    std::function<void()> draw;
    size_t segments;
    std::function<float(const Vector3&)> offSurface;  // of a world point
  };
  auto local = [&](const Vector3& p) { return Quaternion::Inverse(turn) * (p - at); };
  const Case cases[] = {
      {"box", [&] { debug.WireBox(at, turn, {1, 2, 4}, Color::White()); }, 12,
       [&](const Vector3& p) {
         const Vector3 l = local(p);
         return std::abs(std::abs(l.x) - 0.5f) + std::abs(std::abs(l.y) - 1) + std::abs(std::abs(l.z) - 2);
       }},
      {"sphere", [&] { debug.WireSphere(at, 1.5f, Color::White()); }, 3 * kCircle,
       [&](const Vector3& p) { return std::abs(Vector3::Distance(p, at) - 1.5f); }},
      // Height 3, radius 0.5: the end spheres' centres 1 m either side along the turned up.
      {"capsule", [&] { debug.WireCapsule(at, turn, 0.5f, 3, Color::White()); }, 4 * kCircle + 4,
       [&](const Vector3& p) {
         const Vector3 l = local(p);
         const float y = std::clamp(l.y, -1.0f, 1.0f);
         return std::abs(Vector3::Distance(l, {0, y, 0}) - 0.5f);
       }},
      {"capsule between points", [&] { debug.WireCapsule({0, 0, 0}, {4, 0, 0}, 1, Color::White()); },
       4 * kCircle + 4,
       [&](const Vector3& p) {
         return std::abs(Vector3::Distance(p, {std::clamp(p.x, 0.0f, 4.0f), 0, 0}) - 1);
       }},
  };
  for (const Case& c : cases) {
    c.draw();
    Frames(1);
    const std::vector<LineDraw> lines = Drawn();
    EXPECT_EQ(lines.size(), c.segments) << c.name;
    float worst = 0;
    for (const LineDraw& l : lines) worst = std::max({worst, c.offSurface(l.from), c.offSurface(l.to)});
    EXPECT_LT(worst, 1e-4f) << c.name;
  }
}

// Colliders on an object placed, turned and scaled (uniformly by 2), outlined in their own space.
class ColliderOutlineTest : public DebugDrawTest {
protected:
  ColliderOutlineTest() { PhysicsSystem::Of(world); }

  GameObject* Placed(const char* name) {
    GameObject* go = world.CreateGameObject(name);
    go->transform().SetPositionAndRotation(kAt, kTurn);
    go->transform().SetLocalScale({2, 2, 2});
    return go;
  }
  // A world point in the object's space, unscaled.
  static Vector3 Local(const Vector3& p) { return (Quaternion::Inverse(kTurn) * (p - kAt)) / 2.0f; }
  // Distance from `p` to the segment a-b.
  static float ToSegment(const Vector3& p, const Vector3& a, const Vector3& b) {
    const Vector3 ab = b - a;
    const float t = std::clamp(Vector3::Dot(p - a, ab) / Vector3::Dot(ab, ab), 0.0f, 1.0f);
    return Vector3::Distance(p, a + ab * t);
  }

  static constexpr Vector3 kAt{3, 1, -2};
  static inline const Quaternion kTurn = Quaternion::Euler(0, 30, 0);
};

TEST_F(ColliderOutlineTest, EachKindShowsItsShapeInItsColourWhileShown) {
  struct Case {
    const char* name;
    std::function<Collider*(GameObject*)> make;
    size_t segments;
    Color color;
    std::function<float(const Vector3&)> offSurface;  // of a point in the object's unscaled space
  };
  const std::vector<float> heights = {0, 1, 2, 1, 2, 3, 2, 3, 4};  // 3 × 3: height = x + z
  const Case cases[] = {
      {"box", [](GameObject* go) {
         auto* c = go->AddComponent<BoxCollider>();
         c->center = {0, 1, 0};
         c->size = {1, 2, 3};
         return c;
       }, 12, DebugDraw::kStaticColor,
       [](const Vector3& p) {
         return std::abs(std::abs(p.x) - 0.5f) + std::abs(std::abs(p.y - 1) - 1) + std::abs(std::abs(p.z) - 1.5f);
       }},
      {"sphere on a body", [](GameObject* go) {
         go->AddComponent<Rigidbody>()->isKinematic = true;
         auto* c = go->AddComponent<SphereCollider>();
         c->center = {0, 0, 1};
         c->radius = 0.75f;
         return c;
       }, 3 * kCircle, DebugDraw::kMovingColor,
       [](const Vector3& p) { return std::abs(Vector3::Distance(p, {0, 0, 1}) - 0.75f); }},
      {"trigger capsule along z", [](GameObject* go) {
         go->AddComponent<Rigidbody>()->isKinematic = true;  // a trigger is a trigger, on a body or not
         auto* c = go->AddComponent<CapsuleCollider>();
         c->isTrigger = true;
         c->radius = 0.5f;
         c->height = 3;
         c->direction = 2;
         return c;
       }, 4 * kCircle + 4, DebugDraw::kTriggerColor,
       [](const Vector3& p) { return std::abs(ToSegment(p, {0, 0, -1}, {0, 0, 1}) - 0.5f); }},
      {"character collider", [](GameObject* go) {
         auto* c = go->AddComponent<CharacterController>();
         c->center = {0, 0.9f, 0};
         c->height = 1.8f;
         c->radius = 0.3f;
         return c;
       }, 4 * kCircle + 4, DebugDraw::kMovingColor,
       [](const Vector3& p) { return std::abs(ToSegment(p, {0, 0.3f, 0}, {0, 1.5f, 0}) - 0.3f); }},
      // Two triangles and one pointing past the vertices, which the physics drops too.
      {"mesh", [](GameObject* go) {
         auto* c = go->AddComponent<MeshCollider>();
         c->SetMesh({{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}, {0, 2, 1, 0, 3, 2, 0, 1, 9});
         return c;
       }, 6, DebugDraw::kStaticColor,
       [](const Vector3& p) {
         float best = 1e9f;
         for (const Vector3& v : {Vector3{0, 0, 0}, Vector3{1, 0, 0}, Vector3{1, 0, 1}, Vector3{0, 0, 1}})
           best = std::min(best, Vector3::Distance(p, v));
         return best;
       }},
      {"terrain", [&](GameObject* go) {
         auto* c = go->AddComponent<TerrainCollider>();
         c->scale = {2, 0.5f, 3};
         c->SetHeights(3, 3, heights);
         return c;
       }, 3 * 2 + 3 * 2, DebugDraw::kStaticColor,
       [](const Vector3& p) {
         // On a sample: x and z on the grid, the height of that sample.
         const float x = p.x / 2, z = p.z / 3;
         return std::abs(x - std::round(x)) + std::abs(z - std::round(z)) +
                std::abs(p.y - 0.5f * (std::round(x) + std::round(z)));
       }},
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject* go = Placed(c.name);
    Collider* collider = c.make(go);
    debug.showColliders = false;
    Frames(1);
    EXPECT_EQ(DrawnCount(), 0u) << "hidden while off";

    debug.showColliders = true;
    Frames(1);
    const std::vector<LineDraw> lines = Drawn();
    EXPECT_EQ(lines.size(), c.segments);
    float worst = 0;
    for (const LineDraw& l : lines) {
      EXPECT_EQ(l.color, c.color);
      worst = std::max({worst, c.offSurface(Local(l.from)), c.offSurface(Local(l.to))});
    }
    EXPECT_LT(worst, 1e-4f);

    collider->SetEnabled(false);
    Frames(1);
    EXPECT_EQ(DrawnCount(), 0u) << "disabled";
    collider->SetEnabled(true);
    go->SetActive(false);
    Frames(1);
    EXPECT_EQ(DrawnCount(), 0u) << "inactive";
    go->SetActive(true);
    Frames(1);
    EXPECT_EQ(DrawnCount(), c.segments) << "shown again";
    world.Destroy(go);
    Frames(1);
    EXPECT_EQ(DrawnCount(), 0u) << "destroyed";
  }
}

TEST_F(ColliderOutlineTest, ABigTerrainIsOutlinedAsACoarseGrid) {
  debug.showColliders = true;
  auto* terrain = world.CreateGameObject("terrain")->AddComponent<TerrainCollider>();
  terrain->SetHeights(101, 101, std::vector<float>(101 * 101, 0.0f));
  Frames(1);
  // Every 4th sample (100 / 32 cells, rounded up): 26 grid lines each way, 25 segments each.
  EXPECT_EQ(DrawnCount(), 2u * 26 * 25);
}

TEST_F(ColliderOutlineTest, OutlinesGoOnlyToCamerasThatDrawTheirLayer) {
  debug.showColliders = true;
  GameObject* go = world.CreateGameObject("hitbox");
  go->SetLayer(9);
  go->AddComponent<BoxCollider>();
  debug.Line({0, 0, 0}, {1, 0, 0}, Color::Red(), 100);
  camera->depth = 0;
  Camera* overlay = world.CreateGameObject("overlay")->AddComponent<Camera>();
  overlay->depth = 1;
  overlay->cullingMask = 1u << 9;
  Camera* worldOnly = world.CreateGameObject("world only")->AddComponent<Camera>();
  worldOnly->depth = 2;
  worldOnly->cullingMask = 1u << 0;
  Frames(1);
  ASSERT_EQ(backend->Recorded().size(), 3u);
  EXPECT_EQ(backend->Recorded()[0].lines.size(), 13u) << "every layer";
  EXPECT_EQ(backend->Recorded()[1].lines.size(), 12u) << "only the box";
  EXPECT_EQ(backend->Recorded()[2].lines.size(), 1u) << "only the debug line, on Default";
}

TEST_F(DebugDrawTest, AWorldWithoutPhysicsHasNoOutlinesAndGetsNoPhysicsFromAsking) {
  debug.showColliders = true;
  world.CreateGameObject("box")->AddComponent<BoxCollider>();
  Frames(1);
  EXPECT_EQ(DrawnCount(), 0u);
  EXPECT_EQ(world.GetSystem<PhysicsSystem>(), nullptr);
}

}  // namespace
}  // namespace corvel::test
