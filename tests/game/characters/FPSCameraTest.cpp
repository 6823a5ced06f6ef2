// The first-person rig on this device's character: the over-the-shoulder camera with its wall
// test (walls built in code, physics on), the inside look that a scoped weapon brings back, the
// view change report, and the sway of the item view.

#include "CameraWorld.h"

#include <cmath>

#include "engine/core/World.h"

namespace corvel::test {
namespace {

constexpr float kTolerance = 1e-3f;

void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance = kTolerance) {
  EXPECT_NEAR(actual.x, expected.x, tolerance) << actual << " vs " << expected;
  EXPECT_NEAR(actual.y, expected.y, tolerance) << actual << " vs " << expected;
  EXPECT_NEAR(actual.z, expected.z, tolerance) << actual << " vs " << expected;
}

// This device's character facing +z, in the third-person view with the camera all the way out.
struct ShoulderWorld : CameraWorld {
  ShoulderWorld() {
    Game().GameViewType = GameView::Both;
    SpawnPlayer();
    Show(PlayerViewType::ThirdView, 40);
  }
  Vector3 RigPosition() { return Rig().transform().Position(); }
};

TEST(FPSCameraTest, OverTheShoulderTheCameraEasesOutToTheOffsetOfTheShoulder) {
  const struct {
    int invert;
    float zoomMult;
    Vector3 out;
  } cases[] = {{1, 1, {1, 0, -2}}, {-1, 1, {-1, 0, -2}}, {1, 1.5f, {1, 0, -3}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(Str("shoulder ", c.invert, ", zoom ", c.zoomMult));
    CameraWorld w;
    w.Game().GameViewType = GameView::Both;
    w.SpawnPlayer();
    w.Rig().ThirdViewInvert = c.invert;
    w.Rig().ThirdViewZoomMult = c.zoomMult;
    w.Show(PlayerViewType::ThirdView);
    // From the next frame on 30 × 0.02 of the remaining way each frame.
    Vector3 expected;
    for (int frame = 0; frame < 4; ++frame) {
      w.Frames(1);
      expected = Vector3::Lerp(expected, c.out, 0.6f);
      ExpectNear(w.MainCamera().LocalPosition(), expected);
    }
    w.Frames(30);
    ExpectNear(w.MainCamera().LocalPosition(), c.out);
    EXPECT_EQ(w.ItemView().LocalScale(), Vector3::Zero()) << "no first-person model from behind";

    w.Show(PlayerViewType::FirstVeiw, 2);
    EXPECT_EQ(w.MainCamera().LocalPosition(), Vector3::Zero()) << "back inside at once";
    EXPECT_EQ(w.ItemView().LocalScale(), Vector3::One());
  }
}

TEST(FPSCameraTest, AWallPutsTheCameraOnItAtOnceAndTheCameraEasesBackOutWhenItGoes) {
  ShoulderWorld w;
  const Vector3 rig = w.RigPosition();
  // The wall's near face is 1.2 m behind the rig; the camera's line runs from the right shoulder.
  GameObject* wall = w.Wall(rig + Vector3{0, 0, -1.5f});
  w.Frames(1);
  ExpectNear(w.MainCamera().Position(), rig + Vector3{1, 0, -1.2f});
  w.Frames(10);
  ExpectNear(w.MainCamera().Position(), rig + Vector3{1, 0, -1.2f});  // and stays there

  w.World().Destroy(wall);
  float z = -1.2f;
  for (int frame = 0; frame < 3; ++frame) {
    w.Frames(1);
    z += (-2 - z) * 0.6f;
    ExpectNear(w.MainCamera().LocalPosition(), {1, 0, z});
  }
  w.Frames(30);
  ExpectNear(w.MainCamera().LocalPosition(), {1, 0, -2});
}

TEST(FPSCameraTest, OnlyOtherObjectsStopTheCamera) {
  // What stands behind the right shoulder: the character's own hitbox 0.8 m back, a wall 1.4 m back.
  const struct {
    const char* name;
    bool ownHitbox;
    bool wall;
    float cameraZ;
  } cases[] = {
      {"its own hitbox alone", true, false, -2},
      {"a wall behind its own hitbox", true, true, -1.4f},
      {"a wall alone", false, true, -1.4f},
      {"a wall beyond the camera", false, false, -2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ShoulderWorld w;
    const Vector3 rig = w.RigPosition();
    if (c.ownHitbox) {
      GameObject* part = w.World().CreateGameObject("pack", &w.character->transform());
      part->transform().SetPosition(rig + Vector3{1, 0, -0.8f});
      auto* box = part->AddComponent<BoxCollider>();
      box->size = {0.3f, 0.3f, 0.2f};
      box->isTrigger = true;
    }
    w.Wall(rig + Vector3{0, 0, c.wall ? -1.7f : -2.6f});
    w.Frames(2);
    ExpectNear(w.MainCamera().LocalPosition(), {1, 0, c.cameraZ});
  }
}

TEST(FPSCameraTest, AimingWithAScopeThatHidesTheOutsideViewBringsBackTheInsideLook) {
  const struct {
    bool hideWhenScoping;
    bool zooming;
    bool inside;
  } cases[] = {{false, false, false}, {true, false, false}, {false, true, false}, {true, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(Str("hides when scoping ", c.hideWhenScoping, ", zooming ", c.zooming));
    ShoulderWorld w;
    w.Rig().hideWhenScoping = c.hideWhenScoping;
    if (c.zooming) w.fps->Zoom(20);
    w.Frames(2);
    EXPECT_EQ(w.View().View, PlayerViewType::ThirdView) << "the view itself stays";
    EXPECT_EQ(w.Rig().zooming, c.zooming) << "handed over by the controller";
    EXPECT_EQ(w.MainCamera().LocalPosition() == Vector3::Zero(), c.inside);
    EXPECT_EQ(w.ItemView().LocalScale(), c.inside ? Vector3::One() : Vector3::Zero());
    EXPECT_EQ(w.Body().ActiveSelf(), !c.inside) << "the body goes with the inside look";
  }
}

TEST(FPSCameraTest, HidingTheGunSwitchesTheMainCameraOff) {
  CameraWorld w;
  w.SpawnPlayer();
  const Camera& camera = *w.Rig().MainCamera;
  for (bool hide : {true, false, true}) {
    w.fps->HideGun(hide);
    EXPECT_EQ(camera.Enabled(), !hide);
  }
}

// Counts the view changes its object hears of.
class ViewChangeCounter : public Component {
public:
  static void Messages(MessageTable& t) { t.On("OnViewChanged", &ViewChangeCounter::OnViewChanged); }
  void OnViewChanged() { ++count; }
  int count = 0;
};

TEST(FPSCameraTest, ViewChangesAreReportedOnceFromTheCharactersRoot) {
  CameraWorld w;
  w.SpawnPlayer();
  auto* counter = w.character->gameObject().AddComponent<ViewChangeCounter>();
  const struct {
    GameView match;
    PlayerViewType view;
    int reports;  // in total so far
  } steps[] = {
      {GameView::FPS, PlayerViewType::ThirdView, 0},   // undone within the frame: nothing to report
      {GameView::Both, PlayerViewType::ThirdView, 1},  {GameView::Both, PlayerViewType::ThirdView, 1},
      {GameView::Both, PlayerViewType::FirstVeiw, 2},  {GameView::TPS, PlayerViewType::FirstVeiw, 3},
  };
  for (const auto& s : steps) {
    w.Game().GameViewType = s.match;
    w.Show(s.view, 5);
    EXPECT_EQ(counter->count, s.reports);
  }
}

TEST(FPSCameraTest, TheItemViewSwaysWithTurnsButNotWhileAiming) {
  const Vector3 rest{0.2f, -0.2f, 0.4f};
  const float sin15 = std::sin(15 * Mathf::Deg2Rad);
  const struct {
    const char* name;
    Vector2 look;  // every frame; 15 degrees a unit
    bool aiming;
    Vector3 settled;
  } cases[] = {
      {"turning right", {1, 0}, false, rest + Vector3{0.4f * sin15, 0, 0}},
      {"turning left faster", {-2, 0}, false, rest + Vector3{-0.2f, 0, 0}},
      {"looking up", {0, 0.05f}, false, rest + Vector3{0, 0.4f * std::sin(0.75f * Mathf::Deg2Rad), 0}},
      {"turning while aiming", {1, 0}, true, rest + Vector3{0, 0.05f, 0.1f}},
      {"still", {0, 0}, false, rest},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CameraWorld w;
    w.SpawnPlayer();
    if (c.aiming) w.fps->Zoom(30, {0, 0.05f, 0.1f});
    w.fps->Aim(c.look);
    w.Frames(70);  // short of the pitch limit when looking up
    ExpectNear(w.ItemView().LocalPosition(), c.settled, 2e-3f);
    ExpectNear(w.Rig().positionTmpOffset, rest);
    EXPECT_EQ(w.Rig().aimOffset, c.aiming ? Vector3(0, 0.05f, 0.1f) : Vector3::Zero());
  }
}

}  // namespace
}  // namespace corvel::test
