/*
 * Turns pointer positions into a handle offset and a unit direction, both measured from the point
 * OnPointerDown stored, so a press has to come before its drags. Letting go centres both.
 */
#include "game/characters/JoystickHandle.h"

#include "engine/core/FieldVisitor.h"
#include "engine/core/Transform.h"

namespace corvel {

void JoystickHandle::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v("HandleTransform", HandleTransform);
  v("PointDownPos", PointDownPos);
  v("MaxRadius", MaxRadius);
  v("moveInput", moveInput);
}

void JoystickHandle::OnPointerDown(Vector2 position) { PointDownPos = position; }

void JoystickHandle::OnDrag(Vector2 position) {
  const Vector2 offset(position.x - PointDownPos.x, position.y - PointDownPos.y);
  // With MaxRadius 100, an offset of (300, 400) puts the handle at (60, 80), while moveInput reads
  // (0.6, 0.8), the same as for an offset of (30, 40).
  PlaceHandle(Vector2::ClampMagnitude(offset, MaxRadius));
  moveInput = offset.Normalized();
}

void JoystickHandle::OnPointerUp(Vector2) {
  PlaceHandle(Vector2::Zero());
  moveInput = Vector2::Zero();
}

void JoystickHandle::PlaceHandle(Vector2 offset) {
  if (HandleTransform) HandleTransform->SetLocalPosition({offset.x, offset.y, 0});
}

}  // namespace corvel
