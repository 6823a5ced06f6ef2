/*
 * Keeps a canvas in the world's CanvasRegistry while it is enabled and derives its scale and size
 * from the screen. Nothing is cached: each call reads the Screen service and the scaler again, so
 * a resized window takes effect at the next call.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>

#include "engine/core/FieldVisitor.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/ui/CanvasRegistry.h"
#include "engine/ui/CanvasRenderer.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/UiEventSystem.h"

namespace corvel {

void Canvas::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v("sortOrder", sortOrder);
}

void Canvas::OnEnable() {
  world().Service<CanvasRegistry>().Add(this);
  // A world pays for the canvas pass and the pointer's events only once it shows a canvas.
  CanvasRenderer::Of(world());
  UiEventSystem::Of(world());
}

void Canvas::OnDisable() { world().Service<CanvasRegistry>().Remove(this); }

float Canvas::ScaleFactor() const {
  const CanvasScaler* scaler = gameObject().GetComponent<CanvasScaler>();
  if (!scaler || !scaler->Enabled()) return 1;
  const Screen& screen = world().Service<Screen>();
  // The scaler is given at least 1 by 1 pixel, even when the screen reports 0.
  return scaler->ScaleFor(static_cast<float>(std::max(screen.width, 1)), static_cast<float>(std::max(screen.height, 1)));
}

Vector2 Canvas::Size() const {
  const Screen& screen = world().Service<Screen>();
  const float scale = ScaleFactor();
  // A screen 1920 pixels wide at a scale of 1.5 is 1280 units wide.
  return {static_cast<float>(screen.width) / scale, static_cast<float>(screen.height) / scale};
}

bool Canvas::IsRoot() const {
  // Starts at the parent, so a canvas does not count itself. A disabled canvas above is passed
  // over and leaves this one a root.
  for (const Transform* t = transform().Parent(); t; t = t->Parent())
    if (const Canvas* c = t->gameObject().GetComponent<Canvas>(); c && c->Enabled()) return false;
  return true;
}

}  // namespace corvel
