#include "game/ui/AdBtnAnime.h"

#include "engine/core/FieldVisitor.h"
#include "engine/math/Easing.h"
#include "engine/ui/Tweens.h"

namespace corvel {

void AdBtnAnime::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v("fadeTime", fadeTime);
}

void AdBtnAnime::Start() {
  Tweens::LocalRotate(transform(), {0, 0, kTilt}, fadeTime)
      ->SetEase(Ease::Linear)
      .SetLoops(Tween::kForever, LoopType::Yoyo)
      .SetRealTime();
}

}  // namespace corvel
