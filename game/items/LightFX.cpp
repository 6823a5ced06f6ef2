/*
 * Closes part of the gap between a light's intensity and its target each frame, so the change is
 * fast at first and slows near the end.
 */
#include "game/items/LightFX.h"

#include <algorithm>

#include "engine/core/FieldVisitor.h"
#include "engine/core/World.h"
#include "engine/math/Mathf.h"
#include "engine/render/Light.h"

namespace corvel {

void LightFX::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v("lighting", lighting);
  v("IntensityTarget", IntensityTarget);
  v("Speed", Speed);
}

void LightFX::Start() {
  if (!lighting) lighting = GetComponent<Light>();
}

void LightFX::Update() {
  Light* light = lighting.Get();
  if (!light) return;
  // The cap prevents overshoot: at Speed 30, a 0.01 s frame covers 0.3 of the gap, while 0.05 s
  // would give 1.5 and lands on the target.
  const float t = std::min(1.0f, Speed * world().Time().DeltaTime());
  light->intensity = Mathf::Lerp(light->intensity, IntensityTarget, t);
}

}  // namespace corvel
