// The window's side of a frame, in an offscreen window (SDL's offscreen driver): the screen takes
// the window's size, SDL's events reach the input, F11 and Alt+Enter toggle fullscreen, closing
// ends the loop with a quit, a screenshot has the interface when asked. Skips when this machine
// cannot make an OpenGL context at all.

#include "support/OffscreenWindow.h"
#include "support/WorldFixture.h"

#include <cstdlib>
#include <filesystem>

#include <SDL.h>

#include "engine/app/Application.h"
#include "engine/core/Screen.h"
#include "engine/app/Window.h"
#include "engine/app/WindowLoop.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/GlRenderBackend.h"
#include "engine/render/Image.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Gui.h"

namespace corvel::test {
namespace {

// Events travel through SDL's own queue: Key builds one, Frame pushes it, and
// WindowLoop::BeforeFrame decides whether the world is stepped and AfterFrame runs. The fixture
// attaches a loop to a fresh 160 by 90 window before each test. The tests then read the effect
// from Input, Screen, the window, the Application service or a saved picture. State such as
// fullscreen or a requested quit lasts from one Frame to the next within a test.
SDL_Event Key(Uint32 type, SDL_Scancode code, Uint16 mod = KMOD_NONE, Uint8 repeat = 0) {
  SDL_Event e{};
  e.type = type;
  e.key.type = type;
  e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.key.repeat = repeat;
  e.key.keysym.scancode = code;
  e.key.keysym.sym = SDL_GetKeyFromScancode(code);
  e.key.keysym.mod = mod;
  return e;
}

// One line of text in the interface pass.
class Caption : public Component {
public:
  void OnGUI() override { world().Service<Gui>().Label("MMMMMMMM MMMMMMMM"); }
};

// Pixels of the labels' white.
int WhitePixels(const Image& image) {
  int count = 0;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const Color32 p = image.At(x, y);
      // The comparison adds 1 or 0. All three channels must pass 240, so the dimmer edge pixels of
      // a glyph are not counted.
      count += p.r > 240 && p.g > 240 && p.b > 240;
    }
  return count;
}

class WindowLoopTest : public WorldFixture {
protected:
  void SetUp() override {
    std::string error;
    window = OpenOffscreenWindow(160, 90, error);
    // A skip leaves SetUp with loop still null; GoogleTest then passes over the test body but
    // still calls TearDown, which therefore has to cope with empty pointers.
    if (!window) GTEST_SKIP() << "no OpenGL context on this machine: " << error;
    loop = std::make_unique<WindowLoop>(world, *window);
    ASSERT_TRUE(loop->Attach(error)) << error;
  }
  void TearDown() override {
    // The renderer lets go of the context before the window goes.
    loop.reset();
    // The world comes from the base fixture, whose members are destroyed after this class's own,
    // so it is shut down by hand while the window still exists.
    world.Shutdown();
    window.reset();
  }

  // One frame as the loop runs it, with these events queued first.
  bool Frame(std::initializer_list<SDL_Event> events = {}) {
    // The elements of an initializer_list are const and SDL_PushEvent takes a non-const pointer,
    // so each is copied first; SDL copies the event into its queue, so the local may go.
    for (SDL_Event e : events) SDL_PushEvent(&e);
    const bool go = loop->BeforeFrame(world);
    if (go) {
      world.Step(kFrame);
      loop->AfterFrame(world);
    }
    return go;
  }

  // Declared before loop, which is built on it, so that default destruction in reverse order also
  // drops the loop first.
  std::unique_ptr<Window> window;
  std::unique_ptr<WindowLoop> loop;
};

TEST_F(WindowLoopTest, TheWorldDrawsWithOpenGLOnTheWindowsSize) {
  EXPECT_NE(dynamic_cast<GlRenderBackend*>(&RenderSystem::Of(world).Backend()), nullptr);
  int width = 0, height = 0;
  window->DrawableSize(width, height);
  EXPECT_EQ(world.Service<Screen>().width, width);
  EXPECT_EQ(world.Service<Screen>().height, height);
  EXPECT_EQ(width, 160);

  // The size is changed between frames, and Screen is checked after the next Frame, which carries
  // the new size over.
  SDL_SetWindowSize(window->Handle(), 200, 120);
  Frame();
  window->DrawableSize(width, height);
  EXPECT_EQ(world.Service<Screen>().width, 200) << "a resize reaches the screen";
  EXPECT_EQ(world.Service<Screen>().height, 120);
  EXPECT_EQ(width, 200);
}

TEST_F(WindowLoopTest, KeysReachTheInputAndF11OrAltEnterToggleFullscreen) {
  Frame({Key(SDL_KEYDOWN, SDL_SCANCODE_SPACE)});
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::Space));
  Frame({Key(SDL_KEYUP, SDL_SCANCODE_SPACE)});
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::Space));

  ASSERT_FALSE(window->Fullscreen());
  struct Case {
    const char* name;
    SDL_Event press;
    bool toggles;
  };
  const Case cases[] = {
      {"F11", Key(SDL_KEYDOWN, SDL_SCANCODE_F11), true},
      {"F11 held (repeat)", Key(SDL_KEYDOWN, SDL_SCANCODE_F11, KMOD_NONE, 1), false},
      {"Alt+Enter", Key(SDL_KEYDOWN, SDL_SCANCODE_RETURN, KMOD_LALT), true},
      {"Enter alone", Key(SDL_KEYDOWN, SDL_SCANCODE_RETURN), false},
  };
  for (const Case& c : cases) {
    // Each case compares with the state just before its own press because toggles carry over: F11
    // turns fullscreen on, the repeat leaves it on, Alt+Enter turns it off and Enter alone leaves
    // it off.
    const bool before = window->Fullscreen();
    Frame({c.press});
    EXPECT_EQ(window->Fullscreen(), c.toggles ? !before : before) << c.name;
    // Lets go of the key, so that no case starts with the previous one's key still held.
    Frame({Key(SDL_KEYUP, c.press.key.keysym.scancode)});
  }
}

TEST_F(WindowLoopTest, ClosingTheWindowEndsTheLoopWithAQuit) {
  MainLoopOptions options;
  options.frames = 3;
  options.fixedFrameTime = kFrame;
  EXPECT_EQ(loop->Run(options), 0);
  EXPECT_EQ(world.Time().FrameCount(), 3);

  SDL_Event quit{};
  quit.type = SDL_QUIT;
  EXPECT_FALSE(Frame({quit}));
  EXPECT_TRUE(world.Service<Application>().quitRequested);
  options.frames = 10;
  // The quit request stays in the world, so a run allowed ten frames adds none to the three
  // already counted.
  loop->Run(options);
  EXPECT_EQ(world.Time().FrameCount(), 3) << "a quit world steps no more";
}

TEST_F(WindowLoopTest, AScreenshotHasTheInterfaceOnlyWhenAskedFor) {
  GameObject* go = world.CreateGameObject("Camera");
  auto* camera = go->AddComponent<Camera>();
  // A black clear leaves nothing bright in the scene, so white pixels can come from the caption
  // alone.
  camera->clearFlags = CameraClearFlags::SolidColor;
  camera->backgroundColor = Color::Black();
  go->AddComponent<Caption>();
  Frame();
  Frame();
  const std::string dir = std::string(CORVEL_TEST_BINARY_DIR) + "/window-loop";
  std::filesystem::create_directories(dir);
  struct Case {
    const char* file;
    bool withInterface;
  };
  // No frame is stepped between the two pictures, so they show the same moment and differ by the
  // interface.
  for (const Case c : {Case{"world.png", false}, Case{"interface.png", true}}) {
    const std::string path = dir + "/" + c.file;
    std::string error;
    ASSERT_TRUE(loop->SaveScreenshot(path, c.withInterface, error)) << error;
    Image image;
    ASSERT_TRUE(Image::LoadPng(path, image, error)) << error;
    if (c.withInterface) EXPECT_GT(WhitePixels(image), 50) << "the caption's text";
    else EXPECT_EQ(WhitePixels(image), 0) << "the world alone";
  }
}

}  // namespace
}  // namespace corvel::test
