/*
 * Works out on each call which image names to hand out: zooming is read from the controller found
 * at start, and the hit marker comes from comparing the clock with the time Hit stored.
 */
#include "game/items/Crosshair.h"

#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "game/characters/FPSController.h"

namespace corvel {

void Crosshair::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v("fpsController", fpsController);
  v("CrosshairImg", CrosshairImg);
  v("CrosshairZoomImg", CrosshairZoomImg);
  v("CrosshairHit", CrosshairHit);
  v("HitDuration", HitDuration);
  v("timeTemp", timeTemp);
}

void Crosshair::Start() {
  if (fpsController) return;
  GameObject& root = transform().Root().gameObject();
  fpsController = root.GetComponent<FPSController>();
  if (!fpsController) fpsController = root.GetComponentInChildren<FPSController>(true);
}

void Crosshair::Hit() { timeTemp = world().Time().Time(); }

bool Crosshair::Zooming() const {
  const FPSController* controller = fpsController.Get();
  return controller && controller->zooming;
}

// Without a scope image the crosshair stays up even while zooming.
std::string Crosshair::CrosshairShown() const {
  if (!CrosshairZoomImg.empty() && Zooming()) return {};
  return CrosshairImg;
}

std::string Crosshair::ScopeShown() const {
  if (CrosshairZoomImg.empty() || !Zooming()) return {};
  return CrosshairZoomImg;
}

// With HitDuration 0.2, a hit at 10.0 shows until 10.2; another hit in between restarts the span.
std::string Crosshair::HitMarkerShown() const {
  return world().Time().Time() - timeTemp <= HitDuration ? CrosshairHit : std::string();
}

}  // namespace corvel
