#pragma once
// A flash that fades: the light's intensity eases towards IntensityTarget every frame.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace corvel {

class Light;

class LightFX : public Component {
public:
  // The light on the same object when not set.
  Ref<Light> lighting;
  float IntensityTarget = 0;
  float Speed = 30;

  void Fields(FieldVisitor& v) override;
  void Start() override;
  void Update() override;
};

}  // namespace corvel
