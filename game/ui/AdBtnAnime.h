#pragma once
// The wobble of an advert button: it tilts to 20° and back, forever, on real time.

#include "engine/core/Component.h"

namespace corvel {

class AdBtnAnime : public Component {
public:
  static constexpr float kTilt = 20.0f;
  float fadeTime = 1.0f;  // one way

  void Fields(FieldVisitor& v) override;
  void Start() override;
};

}  // namespace corvel
