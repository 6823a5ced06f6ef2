// Keyboard, mouse and touch to this device's character: the keyboard table through scripted
// input, the on-screen controls, and the on-screen stick widget.

#include "PlayerControlWorld.h"

#include <cmath>
#include <functional>

#include "engine/input/Cursor.h"
#include "engine/input/OnScreenControls.h"
#include "engine/input/TextInput.h"
#include "game/characters/JoystickHandle.h"
#include "game/characters/MobileController.h"
#include "game/characters/PlayerInputController.h"

namespace corvel::test {
namespace {

using Calls = std::vector<std::string>;

// This device's character on the ground with the keyboard and mouse controller.
struct KeyboardWorld : PlayerControlWorld {
  KeyboardWorld() {
    // The controller exists before the character and nothing here links the two, so it has to find
    // the character by itself once that has spawned.
    World().CreateGameObject("input")->AddComponent<PlayerInputController>();
    SpawnPlayer();
  }
};

TEST(PlayerInputControllerTest, MovementKeysWalkAndShiftRuns) {
  // The key axes ramp up within a third of a second; a second later the body moves at the
  // full-stick speed, 15 m/s, or 25 m/s at the top speed.
  const float d = 15 * std::sqrt(0.5f);
  const struct {
    std::vector<KeyCode> keys;
    Vector3 velocity;
    bool sprint;
  } cases[] = {
      {{KeyCode::W}, {0, 0, 15}, false},
      {{KeyCode::A}, {-15, 0, 0}, false},
      {{KeyCode::S, KeyCode::D}, {d, 0, -d}, false},
      {{KeyCode::W, KeyCode::LeftShift}, {0, 0, 25}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "velocity " << c.velocity);
    KeyboardWorld w;
    const int start = w.NextFrame();
    // Released in frame start + 50, the first one after the fifty run below, so the velocity is
    // read with the keys still down.
    for (KeyCode key : c.keys) w.script->PressKey(start, key).ReleaseKey(start + 50, key);
    w.Frames(50);
    const Vector3 v = w.Velocity();
    // Only the ground plane is compared. For S and D together the speed stays 15 m/s in total,
    // about 10.6 on each axis, so two keys are no faster than one.
    EXPECT_NEAR(v.x, c.velocity.x, 0.05f);
    EXPECT_NEAR(v.z, c.velocity.z, 0.05f);
    EXPECT_EQ(w.character->Sprint, c.sprint);
    w.Frames(50);
    EXPECT_LT(w.Velocity().Magnitude(), 0.05f) << "stops once the keys are up";
    EXPECT_FALSE(w.character->Sprint);
  }
}

TEST(PlayerInputControllerTest, SpaceJumpsAndCrouchingStepsOnlyOnTheGround) {
  KeyboardWorld w;
  w.script->TapKey(w.NextFrame(), KeyCode::C);
  w.Frames(2);
  EXPECT_EQ(w.character->MovementIndex, 1);

  w.script->PressKey(w.NextFrame(), KeyCode::Space).ReleaseKey(w.NextFrame() + 1, KeyCode::Space);
  w.Frames(5);
  // Both are required before going on: with the body still on the ground the next tap would lower
  // the stance and the check would mean nothing.
  ASSERT_TRUE(w.motor->IsJumping());
  ASSERT_FALSE(w.motor->IsGrounded());
  w.script->TapKey(w.NextFrame(), KeyCode::C);
  w.Frames(2);
  EXPECT_EQ(w.character->MovementIndex, 1) << "no crouching in the air";
  // The refusal therefore lies behind the request: the input controller passes the key on in the
  // air, and the stance is what does not change.
  EXPECT_EQ(w.fps->Calls("Sit"), (Calls{"Sit", "Sit"})) << "asked all the same";

  // Waits for the landing itself rather than a fixed number of frames. The stance then goes from 1
  // to 2 and not further, so the tap made in the air was not saved up.
  ASSERT_TRUE(w.net.Until([&] { return w.motor->IsGrounded(); }));
  w.script->TapKey(w.NextFrame(), KeyCode::C);
  w.Frames(2);
  EXPECT_EQ(w.character->MovementIndex, 2);
}

TEST(PlayerInputControllerTest, ActionKeysAskTheirActionsOnceAndCheckingRunsEveryFrame) {
  // F asks for two actions, and their order is part of the expectation. The number keys map to a
  // shortcut one lower, from Alpha1 for 0 to Alpha5 for 4, and Alpha6 has none. A free pointer
  // stops none of these keys, while a text field that is typing stops them with the pointer free
  // or locked.
  const struct {
    KeyCode key;
    Calls actions;
    bool pointerFree = false;
    bool typing = false;  // a text field has the keys
  } cases[] = {
      {KeyCode::F, {"OutVehicle", "Interactive"}},
      {KeyCode::V, {"SwithView"}},
      {KeyCode::B, {"SwithSideView"}},
      {KeyCode::R, {"Reload"}},
      {KeyCode::C, {"Sit"}},
      // The item keys act with the pointer free too, as the others do.
      {KeyCode::Alpha1, {"UseShortcut 0"}},
      {KeyCode::Alpha3, {"UseShortcut 2"}, true},
      {KeyCode::Alpha5, {"UseShortcut 4"}},
      {KeyCode::Alpha6, {}},
      {KeyCode::G, {"DropHeld"}, true},
      {KeyCode::E, {"PickUpNearest"}},
      {KeyCode::R, {"Reload"}, true},
      // The panels and the in-game menu are not here yet: nothing reaches the character (Escape
      // frees the pointer, below).
      {KeyCode::Tab, {}},
      {KeyCode::M, {}},
      {KeyCode::Escape, {}},
      {KeyCode::F, {}, false, true},
      {KeyCode::E, {}, true, true},
      {KeyCode::Alpha1, {}, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(KeyCodeName(c.key));
    KeyboardWorld w;
    if (c.pointerFree) MouseLock::SetMouseLocked(false);
    if (c.typing) {
      World::Scope scope(w.World());
      TextInput::Get().active = true;
    }
    // Held for three frames: the action comes with the press only.
    w.script->PressKey(w.NextFrame(), c.key).ReleaseKey(w.NextFrame() + 3, c.key);
    // Six frames span the three held ones and the release, so an action repeated while the key is
    // held would appear three times in the list.
    w.Frames(6);
    EXPECT_EQ(w.fps->Actions(), c.actions);
    // Holds for every row, also while typing or with the pointer free: this call does not depend
    // on the keys.
    EXPECT_EQ(w.fps->Calls("Checking").size(), 6u);
  }
}

TEST(PlayerInputControllerTest, EscapeFreesThePointerAndLocksItAgainOnlyWhilePlaying) {
  KeyboardWorld w;
  ASSERT_TRUE(MouseLock::MouseLocked()) << "the spawned character locked it";
  // The first tap frees the locked pointer and the second locks it again; the cursor's lock state
  // and visibility have to follow each time.
  for (bool locked : {false, true}) {
    w.script->TapKey(w.NextFrame(), KeyCode::Escape);
    w.Frames(2);
    EXPECT_EQ(MouseLock::MouseLocked(), locked);
    EXPECT_EQ(Cursor::Get().lockState, locked ? CursorLockMode::Locked : CursorLockMode::None);
    EXPECT_EQ(Cursor::Get().visible, !locked);
  }
  // The loop leaves the pointer locked, so a toggle that still worked would show up as a free
  // pointer.
  w.World().FindObjectOfType<GameManager>()->IsPlaying = false;
  w.script->TapKey(w.NextFrame(), KeyCode::Escape);
  w.Frames(2);
  EXPECT_TRUE(MouseLock::MouseLocked()) << "no level, no toggle";
}

TEST(PlayerInputControllerTest, FireButtonsReportTheHoldAndThePressEveryFrame) {
  // Fire1 (left mouse) and Fire2 (right mouse) held in frames 1 and 2 of four.
  KeyboardWorld w;
  const int start = w.NextFrame();
  w.script->PressKey(start, KeyCode::Mouse0).ReleaseKey(start + 2, KeyCode::Mouse0);
  w.script->PressKey(start, KeyCode::Mouse1).ReleaseKey(start + 2, KeyCode::Mouse1);
  w.Frames(4);
  // The first button reports down for as long as it is held, the second only in the frame of its
  // press. Both report up in the remaining frames, so there is one call a frame even with nothing
  // pressed.
  EXPECT_EQ(w.fps->Calls("Trigger1"), (Calls{"Trigger1 down", "Trigger1 down", "Trigger1 up", "Trigger1 up"}));
  EXPECT_EQ(w.fps->Calls("Trigger2"), (Calls{"Trigger2 down", "Trigger2 up", "Trigger2 up", "Trigger2 up"}));
}

TEST(PlayerInputControllerTest, PointerMotionAndFireCountOnlyWhileThePointerIsLocked) {
  // Pointer motion is 0.1 look units per pixel, 15 degrees per unit.
  KeyboardWorld w;
  // 20 pixels make 2 units and 30 degrees to the right; -10 pixels make -1 unit and 15 degrees
  // down. The second frame brings no motion and must not turn the look any further.
  w.script->MovePointerBy(w.NextFrame(), {20, -10});
  w.Frames(2);
  EXPECT_NEAR(PlayerControlWorld::Heading(w.character->transform()), 30, 0.01f);
  EXPECT_NEAR(PlayerControlWorld::Pitch(*w.camera), -15, 0.01f);

  MouseLock::SetMouseLocked(false);
  // Drops the calls made while the pointer was locked, so the empty lists below speak for the free
  // pointer alone.
  w.fps->calls.clear();
  const int start = w.NextFrame();
  w.script->MovePointerBy(start, {20, 0}).PressKey(start, KeyCode::Mouse0).PressKey(start, KeyCode::W);
  w.Frames(30);
  // Not even an empty aim or a report of a released trigger is passed on.
  EXPECT_TRUE(w.fps->Calls("Aim").empty());
  EXPECT_TRUE(w.fps->Calls("Trigger").empty());
  // The body still faces 30 degrees to the right, so part of its speed goes along x; 5 is well
  // below what remains along z at full speed.
  EXPECT_GT(w.Velocity().z, 5) << "walking goes on";
}

TEST(PlayerInputControllerTest, OnlyTheLocalPlayersFirstPersonControllerIsDriven) {
  const struct {
    const char* name;
    std::function<void(KeyboardWorld&)> setup;
  } cases[] = {
      {"no character to play",
       [](KeyboardWorld& w) {
         w.World().FindObjectOfType<GameManager>()->IsPlaying = false;
         w.Players().PlayingCharacter = nullptr;
       }},
      {"the playing character is not the local player",
       [](KeyboardWorld& w) { w.Players().PlayingCharacter = w.SpawnOther(); }},
      {"no first-person controller", [](KeyboardWorld& w) { w.World().Destroy(w.fps); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KeyboardWorld w;
    // Taken before the setup, since one row destroys the controller. The reference then tests as
    // false, and the check at the end is skipped.
    const Ref<WatchedFPS> own = w.fps;
    c.setup(w);
    // Lets the setup take effect first; calls from before or during this frame are then cleared
    // for every controller in the world.
    w.Frames(1);
    for (WatchedFPS* watched : w.World().FindObjectsOfType<WatchedFPS>()) watched->calls.clear();
    const int start = w.NextFrame();
    w.script->PressKey(start, KeyCode::W).TapKey(start, KeyCode::C).PressKey(start, KeyCode::Mouse0);
    w.Frames(30);
    EXPECT_LT(w.Velocity().Magnitude(), 0.05f);
    EXPECT_EQ(w.character->MovementIndex, 0);
    // This includes the controller of the other character, which must not be driven either
    // although it is the playing one.
    for (WatchedFPS* watched : w.World().FindObjectsOfType<WatchedFPS>()) EXPECT_TRUE(watched->calls.empty());
    if (own) {
      EXPECT_TRUE(own->calls.empty());
    }
  }
}

// The touch controller with two control objects below it, before this device has a character.
struct TouchWorld : PlayerControlWorld {
  TouchWorld() {
    MouseLock::SetMouseLocked(false);
    GameObject* go = World().CreateGameObject("touch");
    // Both children are in place before the controller is added. It gets no list of controls, and
    // the tests expect it to switch these two.
    stickObject = World().CreateGameObject("stick", &go->transform());
    buttonObject = World().CreateGameObject("buttons", &go->transform());
    touch = go->AddComponent<MobileController>();
    // The input side is separate from the objects above: tests press and push these controls, and
    // look at the objects only to see what is shown.
    OnScreenControls& screen = InputSystem::Of(World()).OnScreen();
    move = &screen.AddStick("Horizontal", "Vertical");
    look = &screen.AddStick("Touch X", "Touch Y");
    fire = &screen.AddButton("Touch Fire1");
    jump = &screen.AddButton("Jump");
  }

  MobileController* touch = nullptr;
  GameObject* stickObject = nullptr;
  GameObject* buttonObject = nullptr;
  OnScreenStick* move = nullptr;
  OnScreenStick* look = nullptr;
  OnScreenButton* fire = nullptr;
  OnScreenButton* jump = nullptr;
};

TEST(MobileControllerTest, ControlsShowOnlyWhileThereIsACharacterToPlay) {
  TouchWorld w;
  // A second kit naming one of its two children: only that one is switched.
  GameObject* kit = w.World().CreateGameObject("kit");
  GameObject* listed = w.World().CreateGameObject("listed", &kit->transform());
  GameObject* other = w.World().CreateGameObject("other", &kit->transform());
  kit->AddComponent<MobileController>()->controls = {listed};

  w.Frames(2);
  EXPECT_FALSE(w.stickObject->ActiveSelf());
  EXPECT_FALSE(w.buttonObject->ActiveSelf());
  EXPECT_FALSE(listed->ActiveSelf());
  EXPECT_TRUE(other->ActiveSelf());
  EXPECT_FALSE(MouseLock::IsMobileControl()) << "nothing to control yet";

  w.SpawnPlayer();
  // No frame is run in between, so the controls must already be showing when SpawnPlayer returns.
  EXPECT_TRUE(w.stickObject->ActiveSelf());
  EXPECT_TRUE(w.buttonObject->ActiveSelf());
  EXPECT_TRUE(listed->ActiveSelf());
  EXPECT_TRUE(MouseLock::IsMobileControl());

  // Losing the character hides the controls again, and the child left out of the list stays
  // visible throughout.
  w.World().Destroy(&w.character->gameObject());
  w.Frames(2);
  EXPECT_FALSE(w.stickObject->ActiveSelf());
  EXPECT_FALSE(listed->ActiveSelf());
  EXPECT_TRUE(other->ActiveSelf());
}

TEST(MobileControllerTest, TheSticksMoveAndTurnWithoutAPointerLock) {
  TouchWorld w;
  w.SpawnPlayer();
  ASSERT_FALSE(MouseLock::MouseLocked());
  w.move->SetDirection({0.5f, 0});
  w.look->SetDirection({0.8f, -0.4f});
  w.Frames(50);
  const Vector3 v = w.Velocity();
  // 15 m/s × 0.5² = 3.75.
  EXPECT_NEAR(v.Magnitude(), 3.75f, 0.05f) << "the soft response: half stick, quarter speed";
  // Aim sensitivity 0.1: 1.2 degrees a frame to the right, 0.6 down, from the first frame on;
  // the body walks along its heading as it turns.
  const float heading = PlayerControlWorld::Heading(w.character->transform());
  // 50 × 1.2 = 60 degrees and 50 × 0.6 = 30 down; each tolerance is just over one frame's turn.
  EXPECT_NEAR(heading, 60, 1.3f);
  EXPECT_NEAR(PlayerControlWorld::Pitch(*w.camera), -30, 0.7f);
  // The direction of travel as a heading, about 150 degrees here and so short of the wrap at 180.
  // The 5 degrees leave room for a velocity that trails the turning body.
  EXPECT_NEAR(std::atan2(v.x, v.z) * Mathf::Rad2Deg, heading + 90, 5) << "the stick's right is the body's right";
}

TEST(MobileControllerTest, TheFireAndJumpButtonsAndTheScreenButtons) {
  TouchWorld w;
  w.SpawnPlayer();
  w.fire->Press();
  w.Frames(2);
  w.fire->Release();
  w.Frames(1);
  EXPECT_EQ(w.fps->Calls("Trigger1"), (Calls{"Trigger1 down", "Trigger1 down", "Trigger1 up"}));
  EXPECT_EQ(w.fps->Calls("Checking").size(), 3u);

  w.jump->Press();
  w.Frames(3);
  w.jump->Release();
  EXPECT_TRUE(w.motor->IsJumping());

  // The buttons are called directly with no frame in between, so the calls made every frame stay
  // out of the lists. Interactive asks for the same two actions as the F key, and the map and
  // inventory buttons ask the character for nothing.
  const struct {
    const char* name;
    void (MobileController::*press)();
    Calls calls;
  } buttons[] = {
      {"Zoom", &MobileController::Zoom, {"Trigger2 down"}},
      {"Interactive", &MobileController::Interactive, {"OutVehicle", "Interactive"}},
      {"Reload", &MobileController::Reload, {"Reload"}},
      {"SwithView", &MobileController::SwithView, {"SwithView"}},
      {"SwithSideView", &MobileController::SwithSideView, {"SwithSideView"}},
      {"OpenMap", &MobileController::OpenMap, {}},
      {"OpenInventory", &MobileController::OpenInventory, {}},
  };
  for (const auto& b : buttons) {
    SCOPED_TRACE(b.name);
    w.fps->calls.clear();
    (w.touch->*b.press)();
    EXPECT_EQ(w.fps->Calls(""), b.calls);
  }
}

TEST(JoystickHandleTest, TheHandleFollowsWithinItsRadiusAndTheStickReadsTheDirection) {
  struct Drag {
    Vector2 to;
    Vector2 handle;
    Vector2 input;
  };
  // Pressed at (100, 100), radius 40.
  const Drag drags[] = {
      {{130, 140}, {24, 32}, {0.6f, 0.8f}},  // beyond the radius: cut to it
      {{110, 100}, {10, 0}, {1, 0}},         // within it: the offset itself, full input all the same
      {{100, 70}, {0, -30}, {0, -1}},
      {{100, 100}, {0, 0}, {0, 0}},          // back over the press point
  };
  PlayerControlWorld w;
  GameObject* stick = w.World().CreateGameObject("stick");
  GameObject* knob = w.World().CreateGameObject("knob", &stick->transform());
  auto* joystick = stick->AddComponent<JoystickHandle>();
  joystick->HandleTransform = &knob->transform();
  joystick->MaxRadius = 40;
  joystick->OnPointerDown({100, 100});
  EXPECT_EQ(joystick->PointDownPos, (Vector2{100, 100}));
  for (const Drag& d : drags) {
    SCOPED_TRACE(testing::Message() << d.to.x << ", " << d.to.y);
    // All drags belong to one press, and each is measured from the press point, not from the
    // previous position of the handle.
    joystick->OnDrag(d.to);
    EXPECT_NEAR(knob->transform().LocalPosition().x, d.handle.x, 1e-4f);
    EXPECT_NEAR(knob->transform().LocalPosition().y, d.handle.y, 1e-4f);
    EXPECT_NEAR(joystick->MoveInput().x, d.input.x, 1e-5f);
    EXPECT_NEAR(joystick->MoveInput().y, d.input.y, 1e-5f);
  }
  // Moves the handle away first, so that the release has something to undo; letting go at the same
  // spot must still recentre it.
  joystick->OnDrag({60, 100});
  joystick->OnPointerUp({60, 100});
  EXPECT_EQ(knob->transform().LocalPosition(), Vector3::Zero()) << "recentred";
  EXPECT_EQ(joystick->MoveInput(), Vector2::Zero());
}

}  // namespace
}  // namespace corvel::test
