// corvel-navbake: bakes the navigation meshes of scenes ahead of time into the data directory's
// cache, where the game finds them when it loads those scenes. One line per scene: whether its
// mesh was baked or already cached, its polygons, the cache file and the time it took. Exits with
// 1 when a scene cannot be loaded or has nothing to walk on.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshCache.h"
#include "engine/physics/PhysicsSystem.h"
#include "game/GameComponents.h"

namespace {

// The game's own default (apps/corvel), so that what is baked here is what it reads.
std::string DefaultDataDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/corvel";
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/corvel";
  return ".corvel";
}

const char* SourceName(corvel::NavMesh::Source source) {
  switch (source) {
    case corvel::NavMesh::Source::Baked:
      return "baked";
    case corvel::NavMesh::Source::Cache:
    case corvel::NavMesh::Source::Unchanged:
      return "cached";
    case corvel::NavMesh::Source::None:
      break;
  }
  return "none";
}

}  // namespace

int main(int argc, char** argv) {
  using namespace corvel;
  std::vector<std::string> scenes;
  std::string assets;
  std::string dataDir;
  CLI::App app{"corvel-navbake: bakes the navigation meshes of scenes into the game's cache"};
  app.add_option("scenes", scenes, "scene names under assets/scenes (testlevel, battleroyale, ...)")->required();
  app.add_option("--assets", assets, "the assets folder (default: the game's)");
  app.add_option("--data-dir", dataDir, "the game's data folder (default $XDG_DATA_HOME/corvel)");
  CLI11_PARSE(app, argc, argv);

  LogSinks::SetLevel(LogLevel::Warning);
  Resources resources;
  if (assets.empty()) assets = Resources::DefaultAssetDirectory();
  if (!resources.MountDirectory(assets)) {
    std::fprintf(stderr, "Cannot open the assets folder %s\n", assets.c_str());
    return 1;
  }
  if (dataDir.empty()) dataDir = DefaultDataDir();

  int failures = 0;
  for (const std::string& scene : scenes) {
    World world("navbake");
    world.SetAssetReader([&resources](std::string_view path) { return resources.ReadText(path); });
    RegisterGameComponents(world.Registry());
    World::Scope scope(world);
    PhysicsSystem::Of(world);
    NavMesh& nav = NavMesh::Of(world);
    nav.Settings().cacheDirectory = dataDir + "/navmesh";
    nav.Settings().buildOnSceneLoad = false;
    if (!world.Scenes().LoadScene(scene)) {
      std::fprintf(stderr, "%s: cannot load the scene\n", scene.c_str());
      ++failures;
      continue;
    }
    const auto start = std::chrono::steady_clock::now();
    const bool built = nav.Build();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (!built) {
      std::fprintf(stderr, "%s: no navigation mesh (nothing static to walk on, or the bake failed)\n", scene.c_str());
      ++failures;
      continue;
    }
    std::printf("%s: %s, %d polygons, %s, %.1f ms\n", scene.c_str(), SourceName(nav.LastSource()), nav.PolygonCount(),
                NavMeshCache(nav.CacheDirectory()).PathFor(nav.Key()).c_str(), ms);
    world.Shutdown();
  }
  return failures ? 1 : 0;
}
