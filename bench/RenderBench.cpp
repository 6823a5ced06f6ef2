// Frame cost with 50 characters in view (the Survivor's six body parts and a name tag each, 300
// mesh renderers and 450 glyphs, on a ground box, under a sun with fog), through the null backend and through the OpenGL one in
// an offscreen window (Mesa's software rasteriser here: a GPU makes the GL figure smaller). A GL
// frame includes the present and a finish, so that the rasteriser's threads are done before the
// next frame is timed. The last benchmark alternates the two on identical worlds and reports
// gl_over_null, the ratio of their frame times.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <epoxy/gl.h>
#include <nlohmann/json.hpp>

#include "engine/core/Screen.h"
#include "engine/app/Window.h"
#include "BenchWindow.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/GlRenderBackend.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"

namespace corvel {
namespace {

constexpr int kCharacters = 50;
constexpr int kWidth = bench::kWindowWidth;
constexpr int kHeight = bench::kWindowHeight;

// Only what draws of a template's tree: positions and mesh renderers, children kept.
nlohmann::json Drawn(const nlohmann::json& node) {
  nlohmann::json out = {{"name", node.value("name", "")},
                        {"position", node.value("position", nlohmann::json::array({0, 0, 0}))},
                        {"components", nlohmann::json::array()},
                        {"children", nlohmann::json::array()}};
  for (const auto& c : node.value("components", nlohmann::json::array()))
    if (c.value("type", "") == "MeshRenderer") out["components"].push_back(c);
  for (const auto& child : node.value("children", nlohmann::json::array())) out["children"].push_back(Drawn(child));
  return out;
}

// The Survivor's body as the game ships it, without its game components, and a name tag above it
// as the other players' characters wear one.
std::string BodyTemplate() {
  std::ifstream in(std::string(CORVEL_SOURCE_ASSETS) + "/templates/characters/Survivor.json");
  nlohmann::json body = Drawn(nlohmann::json::parse(in));
  body["name"] = "Body";
  body["children"].push_back({{"name", "NameTag"},
                              {"position", {0, 2.1, 0}},
                              {"components", {{{"type", "TextMesh"}, {"text", "Player 12"}, {"size", 0.22}}}}});
  return body.dump();
}

// Fifty characters in ten columns and five rows in front of a camera that sees them all.
class Crowd {
public:
  Crowd() {
    LogSinks::SetStderrEnabled(false);
    RegisterRenderComponents(world.Registry());
    const std::string body = BodyTemplate();
    world.SetAssetReader([body](std::string_view path) -> std::optional<std::string> {
      if (path == "templates/body.json") return body;
      return std::nullopt;
    });
    World::Scope scope(world);
    world.Service<Screen>() = {kWidth, kHeight};
    RenderSettings& settings = world.Service<RenderSettings>();
    settings.fog = FogMode::Linear;
    settings.fogStart = 30;
    settings.fogEnd = 140;

    GameObject* camera = world.CreateGameObject("Camera");
    camera->transform().SetPositionAndRotation({0, 6, -12}, Quaternion::Euler(20, 0, 0));
    camera->AddComponent<Camera>();
    GameObject* sun = world.CreateGameObject("Sun");
    sun->transform().SetRotation(Quaternion::Euler(50, 30, 0));
    sun->AddComponent<Light>();
    GameObject* ground = world.CreateGameObject("Ground");
    ground->transform().SetPosition({0, -0.5f, 0});
    auto* groundMesh = ground->AddComponent<MeshRenderer>();
    groundMesh->size = {100, 1, 100};
    groundMesh->color = {0.36f, 0.52f, 0.28f, 1};

    GameObject* prototype = world.LoadTemplate("templates/body.json");
    for (int i = 0; i < kCharacters; ++i) {
      const Vector3 at{(static_cast<float>(i % 10) - 4.5f) * 1.5f, 0, static_cast<float>(i / 10) * 2.0f};
      world.Instantiate(*prototype, at, Quaternion::Euler(0, static_cast<float>(i * 37 % 360), 0));
    }
    RenderSystem::Of(world);
  }

  void Frame() { world.Step(1.0f / 60.0f); }
  int Draws() { return RenderSystem::Of(world).LastDraws(); }
  int Sprites() { return RenderSystem::Of(world).LastSprites(); }

  World world;
};

using bench::GlWindow;

bool UseGl(Crowd& crowd, benchmark::State& state) {
  std::string error;
  if (!GlWindow(error)) {
    state.SkipWithError(("no OpenGL context: " + error).c_str());
    return false;
  }
  auto backend = GlRenderBackend::Create(error);
  if (!backend) {
    state.SkipWithError(error.c_str());
    return false;
  }
  RenderSystem::Of(crowd.world).SetBackend(std::move(backend));
  return true;
}

void BM_Frame50CharactersNull(benchmark::State& state) {
  Crowd crowd;
  crowd.Frame();
  for (auto _ : state) crowd.Frame();
  state.counters["draws"] = crowd.Draws();
  state.counters["sprites"] = crowd.Sprites();
}
BENCHMARK(BM_Frame50CharactersNull)->Unit(benchmark::kMicrosecond);

// The argument is the height drawn (16:9): 720 fills the window; a small one leaves mostly the
// per-draw work, which shows how much of the figure is the software rasteriser's filling.
void BM_Frame50CharactersGl(benchmark::State& state) {
  Crowd crowd;
  if (!UseGl(crowd, state)) return;
  const int height = static_cast<int>(state.range(0));
  crowd.world.Service<Screen>() = {height * 16 / 9, height};
  std::string error;
  Window* window = GlWindow(error);
  crowd.Frame();  // builds the meshes
  window->Present();
  for (auto _ : state) {
    crowd.Frame();
    window->Present();
    glFinish();
  }
  state.counters["draws"] = crowd.Draws();
  state.counters["sprites"] = crowd.Sprites();
}
BENCHMARK(BM_Frame50CharactersGl)->Arg(kHeight)->Arg(180)->Unit(benchmark::kMicrosecond);

// Both backends frame by frame on twin worlds; the reported time is the GL frame's.
void BM_Frame50CharactersGlOverNull(benchmark::State& state) {
  Crowd null, gl;
  if (!UseGl(gl, state)) return;
  std::string error;
  Window* window = GlWindow(error);
  null.Frame();
  gl.Frame();
  window->Present();
  glFinish();
  using Clock = std::chrono::steady_clock;
  double nullSeconds = 0, glSeconds = 0;
  for (auto _ : state) {
    const auto a = Clock::now();
    null.Frame();
    const auto b = Clock::now();
    gl.Frame();
    window->Present();
    glFinish();
    const auto c = Clock::now();
    nullSeconds += std::chrono::duration<double>(b - a).count();
    const double glFrame = std::chrono::duration<double>(c - b).count();
    glSeconds += glFrame;
    state.SetIterationTime(glFrame);
  }
  const double frames = static_cast<double>(state.iterations());
  if (frames > 0 && nullSeconds > 0) {
    state.counters["null_us"] = nullSeconds / frames * 1e6;
    state.counters["gl_us"] = glSeconds / frames * 1e6;
    state.counters["gl_over_null"] = glSeconds / nullSeconds;
  }
  state.counters["draws"] = gl.Draws();
  state.counters["sprites"] = gl.Sprites();
}
BENCHMARK(BM_Frame50CharactersGlOverNull)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace corvel
