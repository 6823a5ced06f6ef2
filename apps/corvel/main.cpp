// corvel: the game. In a window with OpenGL, or with --headless without window, GPU or sound
// (every backend null) for dedicated servers and scripted matches.

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <random>

#include <SDL_error.h>
#include <SDL_misc.h>

#include "apps/corvel/CommandLine.h"
#include "apps/corvel/DebugCamera.h"
#include "apps/corvel/KeyPresses.h"
#include "apps/corvel/MatchReport.h"
#include "apps/corvel/PointerScript.h"
#include "apps/corvel/SessionDriver.h"
#include "apps/corvel/SessionSettings.h"
#include "engine/app/Application.h"
#include "engine/app/MainLoop.h"
#include "engine/core/Screen.h"
#include "engine/app/Window.h"
#include "engine/app/WindowLoop.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/PreferenceStore.h"
#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/platform/ContentPackages.h"
#include "engine/platform/HostBridgeSystem.h"
#include "engine/platform/PipeHostBridge.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "game/GameComponents.h"
#include "game/core/DebugRenderer.h"
#include "game/items/LinkActive.h"
#include "game/locale/LanguageManager.h"
#include "game/platform/ADCanvasIconInfo.h"
#include "game/platform/ADCanvasInfo.h"
#include "game/platform/ClientIdeMessage.h"
#include "game/platform/DesktopHost.h"
#include "game/platform/DesktopHostView.h"
#include "game/ui/UIManager.h"

namespace {

std::string DefaultDataDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/corvel";
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/corvel";
  return ".corvel";
}

void OnSignal(int) { corvel::MainLoop::RequestStop(); }

// Drawn over whatever cameras the game has, so the view is the one asked for.
constexpr float kDebugCameraDepth = 100;

void AddDebugCamera(corvel::World& world, const corvel::CommandLine& cli) {
  using namespace corvel;
  // Untagged: the game's own main camera stays the one its code aims and points with.
  GameObject* go = world.CreateGameObject("DebugCamera");
  go->AddComponent<Camera>()->depth = kDebugCameraDepth;
  auto* rig = go->AddComponent<DebugCamera>();
  rig->offset = {cli.cameraAt->x, cli.cameraAt->y, cli.cameraAt->z};
  rig->yaw = cli.cameraAt->yaw;
  rig->pitch = cli.cameraAt->pitch;
  rig->followTag = cli.cameraFollow;
  rig->Place();
  world.DontDestroyOnLoad(go);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace corvel;
  CommandLine cli;
  if (auto code = ParseCommandLine(argc, argv, cli)) return *code;

  LogLevel level = LogLevel::Info;
  ParseLogLevel(cli.logLevel, level);
  LogSinks::SetLevel(level);

  const std::string dataDir = cli.dataDir.empty() ? DefaultDataDir() : cli.dataDir;
  std::error_code ec;
  std::filesystem::create_directories(dataDir, ec);
  if (!LogSinks::SetFile(dataDir + "/corvel.log"))
    LogWarning(Str("Cannot write the log file in ", dataDir, "; logging to stderr only"));

  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);

  Resources resources;
  const std::string assets = cli.assetsDir.empty() ? Resources::DefaultAssetDirectory() : cli.assetsDir;
  if (!resources.MountDirectory(assets)) {
    LogError(Str("Cannot open the assets folder ", assets));
    return 1;
  }

  // Before the world, so that the world (and the renderer's hold on the GL context) goes first.
  std::unique_ptr<Window> window;
  if (!cli.headless) {
    WindowSettings settings;
    settings.width = cli.screenWidth;
    settings.height = cli.screenHeight;
    settings.fullscreen = cli.fullscreen;
    settings.vsync = cli.vsync;
    std::string error;
    window = Window::Open(settings, error);
    if (!window) {
      LogError("Cannot open the game window: " + error);
      return 1;
    }
  }

  auto preferences = PreferenceStore::Open(dataDir + "/preferences.db");
  const unsigned seed = cli.seed ? cli.seed : std::random_device{}();
  World world("", seed);
  world.SetAssetReader([&resources](std::string_view path) { return resources.ReadText(path); });
  world.SetPreferences(preferences.get());
  RegisterGameComponents(world.Registry());
  world.Registry().Register<SessionDriver>();
  world.Registry().Register<SessionSettings>();
  world.Registry().Register<DebugCamera>();
  world.Registry().Register<KeyPresses>();
  world.Registry().Register<PointerScript>();
  world.Registry().Register<HostCommands>();
  std::unique_ptr<WindowLoop> windowLoop;
  Ref<SessionDriver> driver;

  MainLoopOptions loop;
  if (cli.seconds) loop.seconds = *cli.seconds;
  if (cli.frames) loop.frames = *cli.frames;
  loop.fixedFrameTime = cli.frameTime;
  if (!cli.screenshot.empty() && !cli.seconds && !cli.frames) {
    loop.seconds = kScreenshotSeconds;
    LogInfo(Str("The screenshot is taken after ", kScreenshotSeconds, " s (--seconds or --frames chooses when)"));
  }
  if (cli.headless && !cli.session.Any() && cli.scene == "title")
    LogInfo("Nothing to host or join: waiting in the main menu. Host a match with --host --level N (3 is the test "
            "level), join one with --join HOST:PORT; --help lists the rest");
  {
    World::Scope scope(world);
    Screen::Get().width = cli.screenWidth;
    Screen::Get().height = cli.screenHeight;
    // Nobody watches a headless run: its effects cost nothing.
    world.SetPresents(!cli.headless);
    PhysicsSystem::Of(world);
    // Baked from each level's static colliders as it loads, or read from the data folder's cache.
    NavMesh::Of(world);
    RenderSystem::Of(world);  // the null backend, unless the window replaces it
    // Sound only with a window; the mixer falls back to the dummy driver without a sound card.
    if (!cli.headless) AudioSystem::UseMixerBackend(world, &resources);
    if (!cli.language.empty() && !LanguageManager::SetLanguageOverride(world, cli.language)) {
      LogError("--language takes zh or en");
      return 2;
    }
    if (window) {
      windowLoop = std::make_unique<WindowLoop>(world, *window);
      std::string error;
      if (!windowLoop->Attach(error)) {
        LogError("Cannot draw in the game window: " + error);
        return 1;
      }
    }
    // Link items open their page in the browser only when a person plays at this window; a
    // scripted or timed run (tests, screenshots) just logs the address.
    if (window && !cli.seconds && !cli.frames && cli.screenshot.empty() && cli.presses.empty() && cli.pointer.empty())
      LinkActive::SetOpener([](const std::string& address) {
        if (SDL_OpenURL(address.c_str()) != 0) LogWarning(Str("Cannot open ", address, ": ", SDL_GetError()));
      });
    // The host application: an external one on a socket, or the desktop stand-in. Its receiver is
    // there before the first scene, so that scene's requests find their answers.
    std::unique_ptr<HostBridge> host;
    bool nativeAdverts = true;
    if (!cli.hostBridge.empty()) {
      std::string error;
      host = PipeHostBridge::Connect(cli.hostBridge, error);
      if (!host) {
        LogError("--host-bridge: " + error);
        return 1;
      }
      LogInfo("Host bridge connected to " + cli.hostBridge);
    } else {
      auto desktop = std::make_unique<DesktopHost>(
          [&resources](std::string_view path) { return resources.ReadText(path); }, [] { Application::Get().Quit(); });
      nativeAdverts = desktop->GetSettings().nativeAdverts;
      host = std::move(desktop);
    }
    HostBridgeSystem::Of(world).Install(std::move(host));
    ContentPackages::Of(world).SetResources(&resources);
    ClientIdeMessage::Create(world);
    // The screens of the host: the desktop host's cards (drawn only with that host) and the
    // canvases native adverts are shown on. A headless run draws neither.
    if (window) {
      DesktopHostView::Create(world);
      if (nativeAdverts) {
        ADCanvasInfo::Create(world);
        ADCanvasIconInfo::Create(world);
      }
    }
    if (cli.cameraAt) AddDebugCamera(world, cli);
    if (!cli.presses.empty()) {
      GameObject* go = world.CreateGameObject("KeyPresses");
      go->AddComponent<KeyPresses>()->presses = cli.presses;
      world.DontDestroyOnLoad(go);
    }
    if (!cli.hostCommands.empty()) {
      GameObject* go = world.CreateGameObject("HostCommands");
      go->AddComponent<HostCommands>()->commands = cli.hostCommands;
      world.DontDestroyOnLoad(go);
    }
    if (!cli.pointer.empty()) {
      GameObject* go = world.CreateGameObject("PointerScript");
      go->AddComponent<PointerScript>()->gestures = cli.pointer;
      world.DontDestroyOnLoad(go);
    }
    // The screens are for a person at the window; a scripted session plays without them unless
    // asked to show them.
    UIManager::SetScreensShown(world, window && (!cli.session.Any() || cli.screens));
    if (cli.logOverlay) {
      GameObject* log = world.CreateGameObject("DebugRenderer");
      log->AddComponent<DebugRenderer>();
      world.DontDestroyOnLoad(log);
    }
    if (cli.session.Any()) {
      GameObject* go = world.CreateGameObject("SessionDriver");
      driver = go->AddComponent<SessionDriver>();
      driver->options = cli.session;
      world.DontDestroyOnLoad(go);
    } else if (cli.session.port || !cli.session.matchmaker.empty()) {
      GameObject* go = world.CreateGameObject("SessionSettings");
      auto* settings = go->AddComponent<SessionSettings>();
      settings->port = cli.session.port;
      int port = 0;
      if (SplitHostPort(cli.session.matchmaker, settings->matchMakerAddress, port)) settings->matchMakerPort = port;
      world.DontDestroyOnLoad(go);
    }
    world.Scenes().sceneLoaded.Subscribe(
        [](Scene& scene, LoadSceneMode) { LogInfo(Str("Scene loaded: ", scene.Name())); });
    if (!world.Scenes().LoadScene(cli.scene)) return 1;
  }
  MatchReport report;
  int code = windowLoop ? windowLoop->Run(loop) : MainLoop::Run(world, loop, cli.report.empty() ? nullptr : &report);
  if (!cli.report.empty()) {
    std::string error;
    if (report.Write(world, cli.report, error)) {
      LogInfo("Match report written to " + cli.report);
    } else {
      LogError(Str("Cannot write the match report to ", cli.report, ": ", error));
      if (code == 0) code = 1;
    }
  }
  // Stopped by --seconds or --frames (not a quit, not a signal): a session still waiting for an
  // answer has failed.
  if (code == 0 && driver && !MainLoop::StopRequested()) {
    World::Scope scope(world);
    if (const std::string why = Application::Get().quitRequested ? "" : driver->Unfinished(); !why.empty()) {
      LogError(why);
      code = 1;
    }
  }
  if (windowLoop && !cli.screenshot.empty()) {
    std::string error;
    if (windowLoop->SaveScreenshot(cli.screenshot, cli.screenshotInterface, error)) {
      LogInfo("Screenshot saved to " + cli.screenshot);
    } else {
      LogError(Str("Cannot save the screenshot to ", cli.screenshot, ": ", error));
      if (code == 0) code = 1;
    }
  }
  windowLoop.reset();
  world.Shutdown();
  return code;
}
