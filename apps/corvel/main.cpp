// corvel: the game. Until the window backend exists every run uses the headless main loop.

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "apps/corvel/CommandLine.h"
#include "apps/corvel/SessionDriver.h"
#include "engine/app/Application.h"
#include "engine/app/MainLoop.h"
#include "engine/app/Screen.h"
#include "engine/core/Log.h"
#include "engine/core/PreferenceStore.h"
#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsSystem.h"
#include "game/GameComponents.h"

namespace {

std::string DefaultDataDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/corvel";
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/corvel";
  return ".corvel";
}

void OnSignal(int) { corvel::MainLoop::RequestStop(); }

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

  auto preferences = PreferenceStore::Open(dataDir + "/preferences.db");
  const unsigned seed = cli.seed ? cli.seed : std::random_device{}();
  World world("", seed);
  world.SetAssetReader([&resources](std::string_view path) { return resources.ReadText(path); });
  world.SetPreferences(preferences.get());
  RegisterGameComponents(world.Registry());
  world.Registry().Register<SessionDriver>();

  MainLoopOptions loop;
  if (cli.seconds) loop.seconds = *cli.seconds;
  if (cli.frames) loop.frames = *cli.frames;
  loop.fixedFrameTime = cli.frameTime;
  {
    World::Scope scope(world);
    Screen::Get().width = cli.screenWidth;
    Screen::Get().height = cli.screenHeight;
    PhysicsSystem::Of(world);
    if (cli.session.Any()) {
      GameObject* driver = world.CreateGameObject("SessionDriver");
      driver->AddComponent<SessionDriver>()->options = cli.session;
      world.DontDestroyOnLoad(driver);
    }
    if (!cli.headless) {
      LogInfo("Corvel has no window yet: running the headless main loop through the first scenes");
      if (!cli.seconds && !cli.frames) loop.seconds = 3;
    }
    world.Scenes().sceneLoaded.Subscribe(
        [](Scene& scene, LoadSceneMode) { LogInfo(Str("Scene loaded: ", scene.Name())); });
    if (!world.Scenes().LoadScene(cli.scene)) return 1;
  }
  const int code = MainLoop::Run(world, loop);
  world.Shutdown();
  return code;
}
