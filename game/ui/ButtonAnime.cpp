#include "game/ui/ButtonAnime.h"

#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/math/Easing.h"
#include "engine/ui/TweenSystem.h"
#include "engine/ui/Tweens.h"

namespace corvel {

void ButtonAnime::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v("Rate", Rate);
  v("btnTime", btnTime);
}

void ButtonAnime::Awake() {
  const Vector3 scale = transform().LocalScale();
  // Added when a pop-in ends, or to a button still at its rest scale.
  BaseScale = scale.x > 0 ? scale : Vector3::One();
}

void ButtonAnime::OnPointerEnter(PointerEventData&) { ScaleTo(BaseScale * Rate); }
void ButtonAnime::OnPointerDown(PointerEventData&) { ScaleTo(BaseScale * Rate); }
void ButtonAnime::OnPointerExit(PointerEventData&) { ScaleTo(BaseScale); }
void ButtonAnime::OnPointerUp(PointerEventData&) { ScaleTo(BaseScale); }

void ButtonAnime::ScaleTo(const Vector3& scale) {
  // The last event wins: a grow still playing must not end after a shrink began.
  TweenSystem::Of(world()).KillTweensOf(&transform());
  Tweens::Scale(transform(), scale, btnTime)->SetEase(Ease::OutBounce).SetRealTime();
}

}  // namespace corvel
