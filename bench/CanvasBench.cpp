// The canvas pass with 500 widgets on a 1280 × 720 screen: 167 inventory-like slots of a plain
// background, an icon picture and a label (a third of the widgets are texts, with Chinese and
// Latin glyphs), under a scaler, a group and a mask, in a world without cameras. Through the null
// backend (recording, so the pass builds its frame) and through the OpenGL one in an offscreen
// window (Mesa's software rasteriser here), with the present and a finish. Each reports the
// canvas's draw calls and quads; the last alternates a world with the canvas and one without and
// reports canvas_over_empty, the ratio of their frame times through the null backend.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include <epoxy/gl.h>

#include "BenchWindow.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/core/World.h"
#include "engine/render/GlRenderBackend.h"
#include "engine/render/Image.h"
#include "engine/render/NullRenderBackend.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasComponents.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasRenderer.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIText.h"
#include "engine/ui/UiTextures.h"

namespace corvel {
namespace {

constexpr int kSlots = 167;  // three widgets each

struct Panel {
  explicit Panel(bool withCanvas = true) : world("canvas bench") {
    World::Scope scope(world);
    world.SetAssetReader([](std::string_view) { return std::nullopt; });
    RegisterCanvasComponents(world.Registry());
    world.Service<Screen>() = {bench::kWindowWidth, bench::kWindowHeight};
    dynamic_cast<NullRenderBackend&>(RenderSystem::Of(world).Backend()).record = true;
    if (!withCanvas) return;

    Image icon;
    icon.width = icon.height = 16;
    icon.rgba.assign(16 * 16 * 4, 200);
    world.Service<UiTextures>().Put("UI/Icon", icon);

    GameObject* root = world.CreateGameObject("Canvas");
    root->AddComponent<RectTransform>();
    root->AddComponent<Canvas>();
    auto* scaler = root->AddComponent<CanvasScaler>();
    scaler->referenceResolution = {1024, 576};
    scaler->followOrientation = true;
    GameObject* grid = world.CreateGameObject("Grid", &root->transform());
    auto* gridRect = grid->AddComponent<RectTransform>();
    gridRect->anchorMin = {0, 0};
    gridRect->anchorMax = {1, 1};
    gridRect->sizeDelta = {-20, -20};
    grid->AddComponent<CanvasGroup>()->alpha = 0.9f;
    grid->AddComponent<RectMask>();
    for (int i = 0; i < kSlots; ++i) {
      GameObject* slot = world.CreateGameObject("Slot", &grid->transform());
      auto* rt = slot->AddComponent<RectTransform>();
      rt->anchorMin = rt->anchorMax = rt->pivot = {0, 1};
      rt->anchoredPosition = {5.0f + 72.0f * static_cast<float>(i % 14), -5.0f - 46.0f * static_cast<float>(i / 14)};
      rt->sizeDelta = {68, 42};
      slot->AddComponent<UIImage>()->color = {0.2f, 0.2f, 0.25f, 1};
      GameObject* iconObject = world.CreateGameObject("Icon", &slot->transform());
      auto* iconRect = iconObject->AddComponent<RectTransform>();
      iconRect->anchorMin = iconRect->anchorMax = iconRect->pivot = {0, 0.5f};
      iconRect->anchoredPosition = {2, 0};
      iconRect->sizeDelta = {24, 24};
      iconObject->AddComponent<UIImage>()->sprite = "UI/Icon";
      GameObject* label = world.CreateGameObject("Label", &slot->transform());
      auto* labelRect = label->AddComponent<RectTransform>();
      labelRect->anchorMin = {0, 0};
      labelRect->anchorMax = {1, 1};
      labelRect->sizeDelta = {-28, 0};
      labelRect->anchoredPosition = {14, 0};
      auto* text = label->AddComponent<UIText>();
      text->text = i % 2 ? Str("弹药 ", i) : Str("<color=yellow>Ammo</color> ", i);
      text->fontSize = 12;
      text->alignment = TextAnchor::MiddleLeft;
    }
  }

  void Frame() {
    World::Scope scope(world);
    world.Step(1.0f / 60.0f);
  }
  void Report(benchmark::State& state) {
    World::Scope scope(world);
    const CanvasFrame& frame = CanvasRenderer::Of(world).LastFrame();
    state.counters["widgets"] = static_cast<double>(frame.elements.size());
    state.counters["draw_calls"] = static_cast<double>(frame.batches.size());
    state.counters["quads"] = static_cast<double>(frame.vertices.size() / 6);
  }

  World world;
};

void BM_Canvas500WidgetsNull(benchmark::State& state) {
  Panel panel;
  panel.Frame();
  for (auto _ : state) panel.Frame();
  panel.Report(state);
}
BENCHMARK(BM_Canvas500WidgetsNull)->Unit(benchmark::kMicrosecond);

void BM_Canvas500WidgetsGl(benchmark::State& state) {
  std::string error;
  Window* window = bench::GlWindow(error);
  if (!window) {
    state.SkipWithError(("no OpenGL context: " + error).c_str());
    return;
  }
  Panel panel;
  {
    World::Scope scope(panel.world);
    auto backend = GlRenderBackend::Create(error);
    if (!backend) {
      state.SkipWithError(error.c_str());
      return;
    }
    RenderSystem::Of(panel.world).SetBackend(std::move(backend));
  }
  panel.Frame();
  window->Present();
  glFinish();
  for (auto _ : state) {
    panel.Frame();
    window->Present();
    glFinish();
  }
  panel.Report(state);
  World::Scope scope(panel.world);
  state.counters["gl_draw_calls"] =
      dynamic_cast<GlRenderBackend&>(RenderSystem::Of(panel.world).Backend()).CanvasDrawCalls();
  // The backend goes while the window's context is current.
  RenderSystem::Of(panel.world).SetBackend(nullptr);
}
BENCHMARK(BM_Canvas500WidgetsGl)->Unit(benchmark::kMicrosecond);

// Twin worlds frame by frame, with and without the canvas; the reported time is the canvas's.
void BM_Canvas500WidgetsOverEmpty(benchmark::State& state) {
  Panel panel, empty(false);
  panel.Frame();
  empty.Frame();
  using Clock = std::chrono::steady_clock;
  double panelSeconds = 0, emptySeconds = 0;
  for (auto _ : state) {
    const auto a = Clock::now();
    empty.Frame();
    const auto b = Clock::now();
    panel.Frame();
    const auto c = Clock::now();
    emptySeconds += std::chrono::duration<double>(b - a).count();
    const double frame = std::chrono::duration<double>(c - b).count();
    panelSeconds += frame;
    state.SetIterationTime(frame);
  }
  const double frames = static_cast<double>(state.iterations());
  if (frames > 0 && emptySeconds > 0) {
    state.counters["canvas_us"] = panelSeconds / frames * 1e6;
    state.counters["empty_us"] = emptySeconds / frames * 1e6;
    state.counters["canvas_over_empty"] = panelSeconds / emptySeconds;
  }
  panel.Report(state);
}
BENCHMARK(BM_Canvas500WidgetsOverEmpty)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace corvel
