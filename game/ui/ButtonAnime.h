#pragma once
// Button feedback: the button grows a little under the pointer and while pressed, and settles
// back when the pointer leaves or lets go (bounce easing, real time).

#include "engine/core/Component.h"
#include "engine/math/Vector3.h"
#include "engine/ui/EventHandlers.h"

namespace corvel {

class ButtonAnime : public Component,
                    public IPointerEnterHandler,
                    public IPointerExitHandler,
                    public IPointerDownHandler,
                    public IPointerUpHandler {
public:
  float Rate = 1.15f;
  float btnTime = 0.25f;
  // The scale it wakes with: before a panel's button pop-in shrinks it to grow it again.
  Vector3 BaseScale = Vector3::One();

  void Fields(FieldVisitor& v) override;
  void Awake() override;
  void OnPointerEnter(PointerEventData& e) override;
  void OnPointerExit(PointerEventData& e) override;
  void OnPointerDown(PointerEventData& e) override;
  void OnPointerUp(PointerEventData& e) override;

private:
  void ScaleTo(const Vector3& scale);
};

}  // namespace corvel
