#pragma once
// What a first-person weapon asks the HUD to show: its crosshair, the scope image while aiming
// and, for a short while after a hit the local player landed, the hit marker. The HUD reads the
// three images below each interface pass; an empty name shows nothing.

#include <string>

#include "engine/core/Ref.h"
#include "engine/core/Component.h"

namespace corvel {

class FPSController;

class Crosshair : public Component {
public:
  Ref<FPSController> fpsController;
  std::string CrosshairImg;
  std::string CrosshairZoomImg;
  std::string CrosshairHit;
  float HitDuration = 0.2f;
  // When the last hit landed.
  float timeTemp = -1e9f;

  void Fields(FieldVisitor& v) override;
  void Start() override;

  // A hit by the local player landed.
  void Hit();
  // The images to show now: the crosshair (hidden while a scope image shows), the scope image
  // while aiming, the hit marker within HitDuration of the last hit.
  std::string CrosshairShown() const;
  std::string ScopeShown() const;
  std::string HitMarkerShown() const;

private:
  bool Zooming() const;
};

}  // namespace corvel
