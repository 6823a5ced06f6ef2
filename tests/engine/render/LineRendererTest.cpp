// The line renderer through the null backend: its points in the object's space or the world's,
// the closing segment of a loop, visibility, loading from a template, and layers per camera.

#include "support/WorldFixture.h"

#include <functional>

#include "engine/render/Camera.h"
#include "engine/render/DebugDraw.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/NullRenderBackend.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/RenderSystem.h"

namespace corvel::test {
namespace {

::testing::AssertionResult Near(const Vector3& actual, const Vector3& expected) {
  // Compares by distance with a tolerance of 1e-4, since a point turned through a quaternion picks
  // up rounding; a failure prints both points.
  if (Vector3::Distance(actual, expected) < 1e-4f) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << actual << " is not " << expected;
}

// Each test gets one world with a recording backend and one camera. A test sets up lines, runs
// frames and then reads through Drawn what the last frame handed to the backend.
class LineRendererTest : public WorldFixture {
protected:
  LineRendererTest() {
    RegisterRenderComponents(world.Registry());
    auto null = std::make_unique<NullRenderBackend>();
    null->record = true;
    // The raw pointer is taken before the move, which leaves null empty; the render system owns
    // the backend from then on, so the pointer is good while that system keeps it.
    backend = null.get();
    RenderSystem::Of(world).SetBackend(std::move(null));
    // Lines are recorded per camera view, so without a camera Drawn would be empty in each test.
    camera = world.CreateGameObject("camera")->AddComponent<Camera>();
  }

  LineRenderer* AddLine(std::vector<Vector3> positions, Transform* parent = nullptr) {
    auto* r = world.CreateGameObject("line", parent)->AddComponent<LineRenderer>();
    r->positions = std::move(positions);
    return r;
  }
  std::vector<LineDraw> Drawn(size_t view = 0) const {
    // A view that was not recorded gives an empty list instead of an out-of-range read.
    if (view >= backend->Recorded().size()) return {};
    return backend->Recorded()[view].lines;
  }

  NullRenderBackend* backend = nullptr;
  Camera* camera = nullptr;
};

TEST_F(LineRendererTest, PointsFollowTheObjectUnlessInWorldSpace) {
  GameObject* parent = world.CreateGameObject("parent");
  parent->transform().SetPositionAndRotation({1, 2, 3}, Quaternion::Euler(0, 90, 0));
  parent->transform().SetLocalScale({2, 2, 2});
  // Three points make two segments. The third, (0, 1, 1), is scaled to (0, 2, 2), turned to (2, 2,
  // 0) and moved by (1, 2, 3) to (3, 4, 3).
  LineRenderer* line = AddLine({{0, 0, 0}, {0, 0, 1}, {0, 1, 1}}, &parent->transform());
  line->color = {1, 0.9f, 0.5f, 0.25f};
  Frames(1);
  std::vector<LineDraw> lines = Drawn();
  ASSERT_EQ(lines.size(), 2u);
  // Turned a quarter towards +x and doubled: forward is +x, two metres per unit.
  EXPECT_TRUE(Near(lines[0].from, {1, 2, 3}));
  EXPECT_TRUE(Near(lines[0].to, {3, 2, 3}));
  EXPECT_TRUE(Near(lines[1].from, {3, 2, 3}));
  EXPECT_TRUE(Near(lines[1].to, {3, 4, 3}));
  EXPECT_EQ(lines[0].color, line->color);

  // Moving the object moves the line in the next frame.
  parent->transform().SetPosition({0, 0, 0});
  Frames(1);
  EXPECT_TRUE(Near(Drawn().at(0).to, {2, 0, 0}));

  // In world space the points skip the object's transform, so the checks below can compare exactly
  // instead of through Near.
  line->useWorldSpace = true;
  Frames(1);
  lines = Drawn();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].from, (Vector3{0, 0, 0}));
  EXPECT_EQ(lines[0].to, (Vector3{0, 0, 1}));
  EXPECT_EQ(lines[1].to, (Vector3{0, 1, 1}));
}

TEST_F(LineRendererTest, ALoopClosesBackToTheFirstPoint) {
  const Vector3 a{0, 0, 0}, b{1, 0, 0}, c{1, 1, 0};
  struct Case {
    std::vector<Vector3> points;
    bool loop;
    size_t segments;
  };
  // An open line of n points has n - 1 segments. A loop adds one back to the start, but only from
  // three points on: with two it would retrace the single segment, so {a, b} stays at 1.
  const Case cases[] = {
      {{}, false, 0},       {{a}, true, 0},          {{a, b}, false, 1},
      {{a, b}, true, 1},    {{a, b, c}, false, 2},   {{a, b, c}, true, 3},
  };
  LineRenderer* line = AddLine({});
  for (const Case& k : cases) {
    line->positions = k.points;
    line->loop = k.loop;
    Frames(1);
    const std::vector<LineDraw> lines = Drawn();
    ASSERT_EQ(lines.size(), k.segments) << k.points.size() << " points, loop " << k.loop;
    // Of the cases, only the closed triangle has three segments; its last one runs from c back to
    // a.
    if (k.segments == 3) {
      EXPECT_EQ(lines[2].from, c);
      EXPECT_EQ(lines[2].to, a);
    }
  }
}

TEST_F(LineRendererTest, OnlyVisibleRenderersDraw) {
  GameObject* parent = world.CreateGameObject("parent");
  LineRenderer* line = AddLine({{0, 0, 0}, {0, 0, 1}}, &parent->transform());
  Frames(1);
  ASSERT_EQ(Drawn().size(), 1u);

  struct Case {
    const char* name;
    std::function<void()> hide, show;
  };
  // The cases share one line, so each show has to undo its hide before the next case starts.
  const Case cases[] = {
      {"renderer disabled", [&] { line->SetEnabled(false); }, [&] { line->SetEnabled(true); }},
      {"object inactive", [&] { line->gameObject().SetActive(false); }, [&] { line->gameObject().SetActive(true); }},
      {"parent inactive", [&] { parent->SetActive(false); }, [&] { parent->SetActive(true); }},
  };
  for (const Case& c : cases) {
    c.hide();
    Frames(1);
    EXPECT_TRUE(Drawn().empty()) << c.name;
    c.show();
    Frames(1);
    EXPECT_EQ(Drawn().size(), 1u) << c.name << ", shown again";
  }

  // Destroyed: gone in the frame it was destroyed in, and its registration with it.
  world.Destroy(line);
  Frames(1);
  EXPECT_TRUE(Drawn().empty());
  world.Destroy(parent);
  Frames(1);
  EXPECT_TRUE(Drawn().empty());
}

TEST_F(LineRendererTest, ATracerTemplateLoadsItsFieldsAndItsCopiesDraw) {
  assets["templates/tracer.json"] = R"({"name": "Tracer", "components": [{"type": "LineRenderer",
    "positions": [[0, 0, 0], [0, 0, 5]], "color": [1, 0.9, 0.5, 1], "loop": false}]})";
  GameObject* tracer = world.LoadTemplate("templates/tracer.json");
  ASSERT_NE(tracer, nullptr);
  EXPECT_EQ(CountLogs("", LogLevel::Warning), 0);
  const LineRenderer* proto = tracer->GetComponent<LineRenderer>();
  ASSERT_NE(proto, nullptr);
  EXPECT_EQ(proto->positions, (std::vector<Vector3>{{0, 0, 0}, {0, 0, 5}}));
  EXPECT_FALSE(proto->useWorldSpace);
  Frames(1);
  EXPECT_TRUE(Drawn().empty()) << "a prototype is never drawn";

  // A turn of -90 degrees about y takes +z to -x, so the template's end point (0, 0, 5) lands at
  // (-5, 0, 0), and the offset of (0, 1, 0) makes it (-5, 1, 0).
  world.Instantiate(*tracer, {0, 1, 0}, Quaternion::Euler(0, -90, 0));
  Frames(1);
  const std::vector<LineDraw> lines = Drawn();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(Near(lines[0].from, {0, 1, 0}));
  EXPECT_TRUE(Near(lines[0].to, {-5, 1, 0}));
  EXPECT_EQ(lines[0].color, (Color{1, 0.9f, 0.5f, 1}));
}

TEST_F(LineRendererTest, EachCameraDrawsTheLinesOnItsLayers) {
  LineRenderer* onDefault = AddLine({{0, 0, 0}, {1, 0, 0}});
  LineRenderer* onEight = AddLine({{0, 0, 0}, {0, 1, 0}});
  onEight->gameObject().SetLayer(8);
  onEight->color = Color::Red();
  // The debug line has to outlast the first frame, because the last check, one frame later, still
  // expects it.
  world.Service<DebugDraw>().Line({0, 0, 0}, {0, 0, 1}, Color::Blue(), 10);
  camera->cullingMask = ~(1u << 8);
  Camera* second = world.CreateGameObject("second")->AddComponent<Camera>();
  // The greater depth puts this camera after the first, which makes its lines view 1.
  second->depth = 1;
  second->cullingMask = 1u << 8;
  Frames(1);

  auto colours = [&](size_t view) {
    std::vector<Color> out;
    for (const LineDraw& l : Drawn(view)) out.push_back(l.color);
    return out;
  };
  EXPECT_EQ(colours(0), (std::vector<Color>{Color::Blue(), onDefault->color})) << "the debug line is on Default";
  EXPECT_EQ(colours(1), (std::vector<Color>{Color::Red()}));
  // With all mask bits set the second camera takes both layers; the expected order is the debug
  // line first, then the renderers in order of creation.
  second->cullingMask = ~0u;
  Frames(1);
  EXPECT_EQ(colours(1), (std::vector<Color>{Color::Blue(), onDefault->color, Color::Red()}));
}

}  // namespace
}  // namespace corvel::test
