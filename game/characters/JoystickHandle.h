#pragma once
// A small on-screen stick: the handle follows the finger from where it went down, at most
// MaxRadius away, and the stick reads the unit direction of that offset. Positions are canvas
// pixels; the canvas's pointer events call the three handlers below.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector2.h"

namespace corvel {

class FieldVisitor;
class Transform;

class JoystickHandle : public Component {
public:
  // The knob that is drawn; moved within the stick's own frame.
  Ref<Transform> HandleTransform;
  Vector2 PointDownPos;
  float MaxRadius = 100;
  Vector2 moveInput;

  Vector2 MoveInput() const { return moveInput; }

  void Fields(FieldVisitor& v) override;

  void OnPointerDown(Vector2 position);
  void OnDrag(Vector2 position);
  void OnPointerUp(Vector2 position);

private:
  void PlaceHandle(Vector2 offset);
};

}  // namespace corvel
