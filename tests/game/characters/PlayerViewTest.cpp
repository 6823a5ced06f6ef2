// The player view on this device's character and on others: the match's view type forcing the
// view within the frame, the V and B keys, the cameras and body parts each view switches, the
// free view camera and the controller's look and walk in it, and the rig's height per body state.

#include "CameraWorld.h"

#include <vector>

#include "game/characters/PlayerInputController.h"

namespace corvel::test {
namespace {

using V = PlayerViewType;

const char* Name(V view) {
  switch (view) {
    case V::FirstVeiw: return "first person";
    case V::ThirdView: return "third person";
    case V::FreeView: return "free view";
    case V::None: return "none";
  }
  return "?";
}

TEST(PlayerViewTest, TheMatchViewTypeOverridesTheChosenViewInTheSameFrame) {
  const struct {
    GameView match;
    V chosen;
    V shown;
  } cases[] = {
      {GameView::FPS, V::ThirdView, V::FirstVeiw}, {GameView::FPS, V::FirstVeiw, V::FirstVeiw},
      {GameView::TPS, V::FirstVeiw, V::ThirdView}, {GameView::TPS, V::ThirdView, V::ThirdView},
      {GameView::Both, V::ThirdView, V::ThirdView}, {GameView::Both, V::FirstVeiw, V::FirstVeiw},
      {GameView::FPS, V::FreeView, V::FreeView},    {GameView::TPS, V::None, V::None},
  };
  CameraWorld w;
  w.SpawnPlayer();
  for (const auto& c : cases) {
    SCOPED_TRACE(Str("match view ", static_cast<int>(c.match), ", chosen ", Name(c.chosen)));
    w.Game().GameViewType = c.match;
    w.Show(c.chosen);
    EXPECT_EQ(w.View().View, c.shown);
    EXPECT_EQ(w.Rig().IsThirdView, c.shown == V::ThirdView) << "the rig sees the forced view in the same frame";
  }
}

TEST(PlayerViewTest, VSwapsFirstAndThirdPersonAndBChangesTheShoulder) {
  // Each row: the match's view type, then the view after each press of V.
  const struct {
    GameView match;
    std::vector<V> afterEachV;
  } cases[] = {
      {GameView::Both, {V::ThirdView, V::FirstVeiw, V::ThirdView}},
      {GameView::FPS, {V::FirstVeiw, V::FirstVeiw}},
      {GameView::TPS, {V::ThirdView, V::ThirdView}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Str("match view ", static_cast<int>(c.match)));
    CameraWorld w;
    w.World().CreateGameObject("input")->AddComponent<PlayerInputController>();
    w.Game().GameViewType = c.match;
    w.SpawnPlayer();
    for (V expected : c.afterEachV) {
      w.script->TapKey(w.NextFrame(), KeyCode::V);
      w.Frames(1);
      EXPECT_EQ(w.View().View, expected);
    }
    EXPECT_EQ(w.fps->Calls("SwithView").size(), c.afterEachV.size());

    for (int shoulder : {-1, 1, -1}) {
      w.script->TapKey(w.NextFrame(), KeyCode::B);
      w.Frames(1);
      EXPECT_EQ(w.Rig().ThirdViewInvert, shoulder);
    }
  }
}

TEST(PlayerViewTest, SwitchingLeavesTheFreeViewAndNoneAlone) {
  const struct {
    V from, to;
  } cases[] = {{V::FirstVeiw, V::ThirdView}, {V::ThirdView, V::FirstVeiw}, {V::FreeView, V::FreeView}, {V::None, V::None}};
  CameraWorld w;
  w.SpawnPlayer();
  for (const auto& c : cases) {
    SCOPED_TRACE(Name(c.from));
    w.View().View = c.from;
    w.fps->SwithView();
    EXPECT_EQ(w.View().View, c.to);
  }
}

TEST(PlayerViewTest, EachViewSwitchesTheRigTheFreeCameraAndTheBody) {
  CameraWorld w;
  w.Game().GameViewType = GameView::Both;
  w.SpawnPlayer();
  w.View().OrbitDistance = 7;
  w.character->gameObject().SendMessage("OnPlayerAuthorized");
  OrbitCamera* free = w.View().freeCamera.Get();
  ASSERT_NE(free, nullptr);

  // In order: the third-person and none views leave the rig as the view before left it.
  const struct {
    V view;
    bool rig, freeCamera, body;
  } steps[] = {
      {V::FirstVeiw, true, false, false}, {V::ThirdView, true, false, true}, {V::FreeView, false, true, true},
      {V::ThirdView, false, false, true}, {V::None, false, false, true},     {V::FirstVeiw, true, false, false},
      {V::None, true, false, false},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(Name(s.view));
    w.Show(s.view, 2);
    EXPECT_EQ(w.Rig().gameObject().ActiveSelf(), s.rig);
    EXPECT_EQ(free->gameObject().ActiveSelf(), s.freeCamera);
    EXPECT_EQ(w.Body().ActiveSelf(), s.body);
    if (s.freeCamera) {
      EXPECT_EQ(free->distance, 7);
      EXPECT_NEAR(Vector3::Distance(free->transform().Position(), w.character->transform().Position()), 7, 1e-3f)
          << "circles the character at the view's distance";
    }
  }
}

TEST(PlayerViewTest, TheFreeCameraIsMadeOnceAndOnlyWithATemplate) {
  CameraWorld w;
  w.SpawnPlayer();
  for (int i = 0; i < 3; ++i) {
    w.character->gameObject().SendMessage("OnPlayerAuthorized");
    w.Frames(1);
  }
  EXPECT_EQ(w.World().FindObjectsOfType<OrbitCamera>(true).size(), 1u);
  ASSERT_TRUE(w.View().freeCamera);
  EXPECT_EQ(w.View().freeCamera->Target.Get(), &w.character->gameObject());
  EXPECT_FALSE(w.View().freeCamera->transform().IsChildOf(w.character->transform()));

  // The free camera goes with the view that made it.
  Ref<GameObject> free = &w.View().freeCamera->gameObject();
  w.World().Destroy(&w.View());
  w.Frames(1);
  EXPECT_FALSE(free);

  CameraWorld bare;
  bare.SpawnPlayer();
  bare.View().FreeCamera = nullptr;
  bare.character->gameObject().SendMessage("OnPlayerAuthorized");
  bare.Show(V::FreeView);
  EXPECT_FALSE(bare.View().freeCamera);
  EXPECT_FALSE(bare.Rig().gameObject().ActiveSelf()) << "the free view without its camera still leaves first person";
}

TEST(PlayerViewTest, OtherCharactersShowTheirBodyAndHaveNoCamera) {
  for (V view : {V::FirstVeiw, V::ThirdView, V::FreeView, V::None}) {
    SCOPED_TRACE(Name(view));
    CameraWorld w;
    w.Game().GameViewType = GameView::FPS;
    w.SpawnPlayer();
    w.character->gameObject().SendMessage("OnPlayerAuthorized");
    w.character->UserID = "someone else";
    w.Show(view, 2);
    ASSERT_FALSE(w.character->IsMine);
    EXPECT_FALSE(w.Rig().gameObject().ActiveSelf());
    EXPECT_FALSE(w.View().freeCamera->gameObject().ActiveSelf());
    EXPECT_TRUE(w.Body().ActiveSelf());
    EXPECT_EQ(w.View().View, view) << "nothing forces another device's character";
  }
}

TEST(PlayerViewTest, TheRigTakesTheCameraHeightOfTheBodyStateInTheSameFrame) {
  CameraWorld w;
  w.SpawnPlayer();
  // Two shapes for three body states: the third keeps the height it had.
  w.motor->MotorPreset = {MotorPreset{}, MotorPreset{{0, 0.6f, 0}, 1.2f, 0.3f, {0.1f, 1.0f, 0.2f}}};
  const Vector3 heights[] = {{0.1f, 1.0f, 0.2f}, {0.1f, 1.0f, 0.2f}, {0, 1.5f, 0}};
  for (const Vector3& height : heights) {
    w.fps->Sit();
    w.Frames(1);
    SCOPED_TRACE(Str("body state ", static_cast<int>(w.character->MovementIndex.Get())));
    EXPECT_EQ(w.Rig().transform().LocalPosition(), height);
    w.Frames(10);  // settles in the new shape before the next step
  }
  EXPECT_EQ(w.character->MovementIndex.Get(), 0) << "round all three";
}

TEST(PlayerViewTest, InTheFreeViewTheLookTurnsTheOrbitAndTheCharacterWalksAlongIt) {
  CameraWorld w;
  w.SpawnPlayer();
  w.character->gameObject().SendMessage("OnPlayerAuthorized");
  w.Show(V::FreeView, 2);  // the free camera starts once it is first shown
  OrbitCamera& free = *w.View().freeCamera;
  free.Target = nullptr;

  // Sideways by 120 × distance × 0.02 per unit, up by 120 × 0.02 (downwards for positive input).
  w.fps->Aim({3.75f, -2});
  EXPECT_NEAR(free.x, 90, 1e-3f);
  EXPECT_NEAR(free.y, 4.8f, 1e-3f);
  EXPECT_EQ(free.Target.Get(), &w.character->gameObject()) << "aiming targets the character";
  EXPECT_EQ(w.fps->mouseDirection, Vector2::Zero()) << "the character's own look is left alone";

  for (int i = 0; i < 50; ++i) {
    w.fps->MoveCommand({0, 0, 1}, false);
    w.Frames(1);
  }
  EXPECT_NEAR(PlayerControlWorld::Heading(w.character->transform()), 90, 0.01f) << "faces the free camera's way";
  EXPECT_NEAR(w.fps->rotationX, 90, 0.01f);
  EXPECT_NEAR(w.Velocity().x, 15, 0.05f);
  EXPECT_NEAR(w.Velocity().z, 0, 0.05f);

  // With no view at all the look goes nowhere.
  w.Show(V::None);
  const float x = free.x;
  w.fps->Aim({1, 1});
  EXPECT_EQ(free.x, x);
  EXPECT_EQ(w.fps->mouseDirection, Vector2::Zero());
}

}  // namespace
}  // namespace corvel::test
