// A player's first minute, through the real window: a single-player match on the test level in an
// offscreen window, driven by SDL events as a keyboard and mouse send them. The player looks
// around, walks, runs, jumps, crouches, switches first and third person and shoulder, and frees
// the pointer with Escape. Skips when this machine cannot make an OpenGL context at all.

#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <string>

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/app/Window.h"
#include "engine/app/WindowLoop.h"
#include "engine/input/Cursor.h"
#include "engine/math/Mathf.h"
#include "engine/net/NetworkLobbyPlayer.h"
#include "game/characters/CharacterMotor.h"
#include "game/characters/CharacterSystem.h"
#include "game/characters/FPSCamera.h"
#include "game/characters/PlayerView.h"
#include "game/match/GameLobby.h"
#include "game/match/PlayerManager.h"
#include "support/SessionWorlds.h"

namespace corvel::test {
namespace {

constexpr int kTestLevel = 3;

SDL_Event Key(Uint32 type, SDL_Scancode code) {
  SDL_Event e{};
  e.type = type;
  e.key.type = type;
  e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.scancode = code;
  e.key.keysym.sym = SDL_GetKeyFromScancode(code);
  return e;
}
SDL_Event Down(SDL_Scancode code) { return Key(SDL_KEYDOWN, code); }
SDL_Event Up(SDL_Scancode code) { return Key(SDL_KEYUP, code); }
SDL_Event MouseBy(int dx, int dy) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.type = SDL_MOUSEMOTION;
  e.motion.xrel = dx;
  e.motion.yrel = dy;
  return e;
}

float Heading(const Transform& t) {
  const Vector3 f = t.Forward();
  return std::atan2(f.x, f.z) * Mathf::Rad2Deg;
}
float Flat(const Vector3& v) { return std::sqrt(v.x * v.x + v.z * v.z); }

class WalkThroughTest : public ::testing::Test {
protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    WindowSettings settings;
    settings.width = 320;
    settings.height = 180;
    settings.vsync = false;
    std::string error;
    window = Window::Open(settings, error);
    if (!window) GTEST_SKIP() << "no OpenGL context on this machine: " << error;
    device = &sessions.Add("player", "u-walker", "Walker");
    loop = std::make_unique<WindowLoop>(*device->world, *window);
    ASSERT_TRUE(device->In([&] { return loop->Attach(error); })) << error;
    device->Game().GameViewType = GameView::Both;
    device->In([&] {
      device->Session().HostGame(kTestLevel, false);
      return 0;
    });
    // Alone in the lobby: ready at once, and the host starts.
    ASSERT_TRUE(Until([&] {
      return device->In([&] {
        for (const auto& slot : device->Session().lobbySlots)
          if (slot && slot->readyToBegin.Get()) return GameLobby::instance() != nullptr;
        return false;
      });
    })) << "the host's own lobby row is ready";
    device->In([] {
      GameLobby::instance()->StartMatch();
      return 0;
    });
    ASSERT_TRUE(Until([&] { return Own() && Own()->HasAuthority(); })) << "the own character was spawned";
    Frames(30);  // landed on the spawn point
  }

  CharacterSystem* Own() const {
    return device->In([&] {
      PlayerManager* players = device->Registry().playerManager.Get();
      return players ? players->PlayingCharacter.Get() : nullptr;
    });
  }
  Transform& Body() const { return Own()->transform(); }
  CharacterMotor& Motor() const { return *Own()->GetComponent<CharacterMotor>(); }
  PlayerView& View() const { return *Own()->GetComponent<PlayerView>(); }
  Cursor& Pointer() const { return device->world->Service<Cursor>(); }

  // One frame as the window loop runs it, with these events queued first.
  void Frame(std::initializer_list<SDL_Event> events = {}) {
    for (SDL_Event e : events) SDL_PushEvent(&e);
    World& world = *device->world;
    ASSERT_TRUE(loop->BeforeFrame(world));
    world.Step(SessionWorlds::kFrame);
    loop->AfterFrame(world);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  bool Until(const std::function<bool()>& done, int maxFrames = 600) {
    for (int i = 0; i < maxFrames && !done(); ++i) Frame();
    return done();
  }
  // Horizontal speed over the last frames of holding `keys` for `frames`, then lets go and waits
  // for the character to stop.
  float HoldAndMeasure(std::initializer_list<SDL_Scancode> keys, int frames) {
    for (SDL_Scancode k : keys) Frame({Down(k)});
    Frames(frames - 10);
    const Vector3 from = Body().Position();
    Frames(10);
    const float speed = Flat(Body().Position() - from) / (10 * SessionWorlds::kFrame);
    for (SDL_Scancode k : keys) Frame({Up(k)});
    Frames(40);
    return speed;
  }

  // Destroyed in this order: the loop, the worlds (the renderer still has its context), the window.
  std::unique_ptr<Window> window;
  SessionWorlds sessions{Wire::Enet};
  std::unique_ptr<WindowLoop> loop;
  Device* device = nullptr;
};

TEST_F(WalkThroughTest, LookWalkRunJumpCrouchSwitchViewsAndFreeThePointer) {
  EXPECT_EQ(Pointer().lockState, CursorLockMode::Locked) << "playing takes the pointer";
  EXPECT_EQ(View().View, PlayerViewType::FirstVeiw);

  // Looking: 1.5 degrees per pixel; half a turn puts the open ground ahead.
  const float before = Heading(Body());
  Frame({MouseBy(120, 0)});
  Frames(2);
  EXPECT_NEAR(std::abs(Mathf::DeltaAngle(before, Heading(Body()))), 180, 1);

  // Walking goes along the view, running is faster.
  const Vector3 start = Body().Position();
  const float walk = HoldAndMeasure({SDL_SCANCODE_W}, 60);
  EXPECT_GT(walk, 2) << "walking";
  EXPECT_LT(Vector3::Dot(Body().Position() - start, Vector3(0, 0, 1)), -1) << "walked the way it looks";
  const float run = HoldAndMeasure({SDL_SCANCODE_LSHIFT, SDL_SCANCODE_W}, 60);
  EXPECT_GT(run, walk * 1.3f) << "running";

  // Jumping leaves the ground and comes back to it.
  const float ground = Body().Position().y;
  float highest = ground;
  Frame({Down(SDL_SCANCODE_SPACE)});
  Frame({Up(SDL_SCANCODE_SPACE)});
  for (int i = 0; i < 90; ++i) {
    Frame();
    highest = std::max(highest, Body().Position().y);
  }
  EXPECT_GT(highest - ground, 0.3f) << "jumped";
  EXPECT_TRUE(Motor().IsGrounded()) << "landed";

  // C steps through crouching and lying down back to standing.
  for (int state : {1, 2, 0}) {
    Frame({Down(SDL_SCANCODE_C)});
    Frame({Up(SDL_SCANCODE_C)});
    Frames(5);
    EXPECT_EQ(Own()->MovementIndex.Get(), state);
  }

  // V switches to third person and back; B moves the camera to the other shoulder.
  FPSCamera* rig = View().FPSCamera.Get();
  ASSERT_NE(rig, nullptr);
  Frame({Down(SDL_SCANCODE_V)});
  Frame({Up(SDL_SCANCODE_V)});
  EXPECT_EQ(View().View, PlayerViewType::ThirdView);
  Frames(2);
  EXPECT_TRUE(rig->IsThirdView);
  const int side = rig->ThirdViewInvert;
  Frame({Down(SDL_SCANCODE_B)});
  Frame({Up(SDL_SCANCODE_B)});
  EXPECT_EQ(rig->ThirdViewInvert, -side);
  Frame({Down(SDL_SCANCODE_V)});
  Frame({Up(SDL_SCANCODE_V)});
  EXPECT_EQ(View().View, PlayerViewType::FirstVeiw);

  // Escape frees the pointer: shown, unlocked, and the view no longer follows the mouse.
  Frame({Down(SDL_SCANCODE_ESCAPE)});
  Frame({Up(SDL_SCANCODE_ESCAPE)});
  EXPECT_EQ(Pointer().lockState, CursorLockMode::None);
  EXPECT_TRUE(Pointer().visible);
  EXPECT_FALSE(SDL_GetRelativeMouseMode()) << "the window let go of the pointer";
  const float freed = Heading(Body());
  Frame({MouseBy(60, 0)});
  Frames(2);
  EXPECT_NEAR(Heading(Body()), freed, 0.01f);
}

}  // namespace
}  // namespace corvel::test
