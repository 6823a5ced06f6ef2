// The window loop's interface: components' labels reach the window through ImGui, F3 shows and
// hides the developer overlay, its Colliders box drives the debug draw, the game's input does not
// get clicks that land on an ImGui window, and the frame statistics over the last frames. Runs in
// an offscreen window (SDL's offscreen driver); skips when this machine cannot make an OpenGL
// context at all.

#include "support/OffscreenWindow.h"
#include "support/WorldFixture.h"

#include <cstdlib>

#include <SDL.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "engine/app/DevOverlay.h"
#include "engine/app/Window.h"
#include "engine/app/WindowLoop.h"
#include "engine/input/Input.h"
#include "engine/render/DebugDraw.h"
#include "engine/render/Image.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Gui.h"
#include "engine/ui/GuiSystem.h"
#include "engine/ui/ImGuiBackend.h"

namespace corvel::test {
namespace {

constexpr const char* kOverlayWindow = "Developer (F3)";

SDL_Event KeyDown(SDL_Scancode code) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.type = SDL_KEYDOWN;
  e.key.state = SDL_PRESSED;
  e.key.keysym.scancode = code;
  e.key.keysym.sym = SDL_GetKeyFromScancode(code);
  return e;
}
SDL_Event Button(Uint32 type, int x, int y) {
  SDL_Event e{};
  e.type = type;
  e.button.type = type;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = 1;
  e.button.x = x;
  e.button.y = y;
  return e;
}

class Labeller : public Component {
public:
  void OnGUI() override { world().Service<Gui>().Label("HELLO OVERLAY"); }
};

class DevOverlayTest : public WorldFixture {
protected:
  void SetUp() override {
    std::string error;
    window = OpenOffscreenWindow(480, 270, error);
    if (!window) GTEST_SKIP() << "no OpenGL context on this machine: " << error;
    loop = std::make_unique<WindowLoop>(world, *window);
    ASSERT_TRUE(loop->Attach(error)) << error;
  }
  void TearDown() override {
    loop.reset();
    world.Shutdown();
    window.reset();
  }

  // One frame as the loop runs it, with these events queued first; the pixels stay readable
  // until the next frame.
  void Frame(std::initializer_list<SDL_Event> events = {}) {
    for (SDL_Event e : events) SDL_PushEvent(&e);
    ASSERT_TRUE(loop->BeforeFrame(world));
    world.Step(kFrame);
  }
  void Present() { loop->AfterFrame(world); }
  // The overlay's ImGui window, when it was drawn in the last frame.
  ImGuiWindow* OverlayWindow() {
    ImGuiWindow* w = ImGui::FindWindowByName(kOverlayWindow);
    return w && w->Active ? w : nullptr;
  }
  // Pixels brighter than any of the scene's (the GL backend clears to the sky colour here).
  int WhitePixels(int x0, int y0, int x1, int y1) {
    Image image;
    EXPECT_TRUE(RenderSystem::Of(world).Backend().ReadPixels(image));
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const uint8_t* p = &image.rgba[(static_cast<size_t>(y) * image.width + x) * 4];
        n += p[0] > 240 && p[1] > 240 && p[2] > 240;
      }
    return n;
  }

  std::unique_ptr<Window> window;
  std::unique_ptr<WindowLoop> loop;
};

TEST_F(DevOverlayTest, AComponentsLabelIsDrawnInTheWindow) {
  ASSERT_NE(dynamic_cast<ImGuiBackend*>(&GuiSystem::Of(world).Backend()), nullptr);
  Labeller* labeller = world.CreateGameObject("labeller")->AddComponent<Labeller>();
  Frame();
  const GuiRect rect = world.Service<Gui>().Labels().at(0).rect;
  EXPECT_GT(WhitePixels(0, 0, static_cast<int>(rect.width), static_cast<int>(rect.height)), 20);
  Present();
  labeller->SetEnabled(false);
  Frame();
  EXPECT_EQ(WhitePixels(0, 0, static_cast<int>(rect.width), static_cast<int>(rect.height)), 0);
  Present();
}

TEST_F(DevOverlayTest, F3ShowsAndHidesTheOverlay) {
  Frame();
  EXPECT_FALSE(loop->Overlay().Visible()) << "hidden at start";
  EXPECT_EQ(OverlayWindow(), nullptr);
  Present();
  Frame({KeyDown(SDL_SCANCODE_F3)});
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::F3)) << "the game hears F3 too";
  EXPECT_NE(OverlayWindow(), nullptr);
  Present();
  Frame();
  EXPECT_NE(OverlayWindow(), nullptr) << "stays until the next F3";
  Present();
  Frame({KeyDown(SDL_SCANCODE_F3)});
  EXPECT_FALSE(loop->Overlay().Visible());
  EXPECT_EQ(OverlayWindow(), nullptr);
  Present();
}

// ImGui reads the pointer only while the window has the mouse's focus, which SDL's offscreen
// driver never gives; under a display (x11 on Xvfb) it does.
TEST_F(DevOverlayTest, TheCollidersBoxSwitchesTheDebugDrawAndClicksOnItAreNotTheGames) {
  Frame({KeyDown(SDL_SCANCODE_F3)});
  Present();
  Frame();  // an auto-sized window takes its size and place in its second frame
  Present();
  ImGuiWindow* overlay = OverlayWindow();
  ASSERT_NE(overlay, nullptr);
  // The Colliders box is the window's last row, at its left; the Nav mesh box follows it.
  const ImGuiStyle& style = ImGui::GetStyle();
  const float row = ImGui::GetFontSize() + 2 * style.FramePadding.y;
  const int x = static_cast<int>(overlay->Pos.x + style.WindowPadding.x + row / 2);
  const int y = static_cast<int>(overlay->Pos.y + overlay->Size.y - style.WindowPadding.y - row / 2);
  const int navX = static_cast<int>(x + row / 2 + style.ItemInnerSpacing.x + ImGui::CalcTextSize("Colliders").x +
                                    style.ItemSpacing.x + row / 2);
  SDL_WarpMouseInWindow(window->Handle(), x, y);
  SDL_PumpEvents();
  if (SDL_GetMouseFocus() != window->Handle()) GTEST_SKIP() << "the window gets no mouse focus on this video driver";

  struct Click {
    const char* where;
    int x, y;
    bool gameGetsIt;
    bool collidersAfter;
    bool navMeshAfter;
  };
  const Click clicks[] = {
      {"on the Colliders box", x, y, false, true, false},
      {"on the box again", x, y, false, false, false},
      {"on the Nav mesh box", navX, y, false, false, true},
      {"on the Nav mesh box again", navX, y, false, false, false},
      {"away from the overlay", 40, 200, true, false, false},
  };
  for (const Click& c : clicks) {
    SCOPED_TRACE(c.where);
    SDL_WarpMouseInWindow(window->Handle(), c.x, c.y);
    Frame();  // ImGui sees where the pointer is
    Present();
    Frame({Button(SDL_MOUSEBUTTONDOWN, c.x, c.y)});
    EXPECT_EQ(Input::GetMouseButtonDown(0), c.gameGetsIt);
    Present();
    Frame({Button(SDL_MOUSEBUTTONUP, c.x, c.y)});
    EXPECT_FALSE(Input::GetMouseButton(0));
    Present();
    EXPECT_EQ(world.Service<DebugDraw>().showColliders, c.collidersAfter);
    EXPECT_EQ(world.Service<DebugDraw>().showNavMesh, c.navMeshAfter);
  }

  // Pressed in the game, released over the overlay: the game still hears the release.
  Frame({Button(SDL_MOUSEBUTTONDOWN, 40, 200)});
  EXPECT_TRUE(Input::GetMouseButton(0));
  Present();
  SDL_WarpMouseInWindow(window->Handle(), x, y);
  Frame();
  Present();
  Frame({Button(SDL_MOUSEBUTTONUP, x, y)});
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  EXPECT_FALSE(Input::GetMouseButton(0)) << "no button stays held";
  Present();
}

TEST_F(DevOverlayTest, TheLoopMeasuresEveryFrameAfterTheFirst) {
  for (int i = 0; i < 5; ++i) {
    Frame();
    Present();
  }
  EXPECT_EQ(loop->Overlay().Stats().frames, 4);
}

TEST(DevOverlayStats, AverageWorstAndRateCoverOnlyTheLastFrames) {
  DevOverlay overlay;
  EXPECT_EQ(overlay.Stats().frames, 0);
  EXPECT_EQ(overlay.Stats().fps, 0) << "no frames, no rate";
  // 1 ms … 130 ms: the ring keeps 11 … 130.
  for (int ms = 1; ms <= DevOverlay::kFrames + 10; ++ms) overlay.AddFrameTime(static_cast<float>(ms) / 1000.0f);
  const DevOverlay::FrameStats stats = overlay.Stats();
  EXPECT_EQ(stats.frames, DevOverlay::kFrames);
  EXPECT_NEAR(stats.averageMs, 70.5f, 1e-3f);
  EXPECT_NEAR(stats.maxMs, 130.0f, 1e-3f);
  EXPECT_NEAR(stats.fps, 1000.0f / 70.5f, 1e-3f);
}

}  // namespace
}  // namespace corvel::test
