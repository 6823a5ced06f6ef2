#pragma once
// Test support: a world with the canvas's components, a scripted pointer and the null backend
// recording the canvas it is given, on a 1024 × 576 screen; helpers that build rects and widgets.

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Screen.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/render/NullRenderBackend.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/CanvasComponents.h"
#include "support/WorldFixture.h"

namespace corvel::test {

class CanvasFixture : public WorldFixture {
protected:
  CanvasFixture() {
    RegisterCanvasComponents(world.Registry());
    world.Service<Screen>() = {1024, 576};
    script = &InputSystem::Of(world).AddSource(std::make_unique<ScriptedInputSource>());
    Null().record = true;
  }

  NullRenderBackend& Null() { return dynamic_cast<NullRenderBackend&>(RenderSystem::Of(world).Backend()); }

  // A root canvas, one pixel per unit unless a scaler is added.
  Canvas* MakeCanvas(std::string name = "Canvas", int sortOrder = 0) {
    GameObject* go = world.CreateGameObject(std::move(name));
    go->AddComponent<RectTransform>();
    Canvas* canvas = go->AddComponent<Canvas>();
    canvas->sortOrder = sortOrder;
    return canvas;
  }

  RectTransform* MakeRect(std::string name, Component& parent, Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot,
                          Vector2 position, Vector2 sizeDelta) {
    GameObject* go = world.CreateGameObject(std::move(name), &parent.transform());
    auto* rt = go->AddComponent<RectTransform>();
    rt->anchorMin = anchorMin;
    rt->anchorMax = anchorMax;
    rt->pivot = pivot;
    rt->anchoredPosition = position;
    rt->sizeDelta = sizeDelta;
    return rt;
  }
  // A centred box of `size` at `position` from the parent's centre, with a white image.
  UIImage* MakeImage(std::string name, Component& parent, Vector2 position, Vector2 size) {
    RectTransform* rt = MakeRect(std::move(name), parent, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, position, size);
    return rt->gameObject().AddComponent<UIImage>();
  }

  // The last frame's canvas element whose text, or whose object's draw, is `text` (first match).
  const NullRenderBackend::RecordedCanvasElement* ElementWithText(std::string_view text) {
    for (const auto& e : Null().CanvasElements())
      if (e.text == text) return &e;
    return nullptr;
  }

  ScriptedInputSource* script = nullptr;
};

}  // namespace corvel::test
