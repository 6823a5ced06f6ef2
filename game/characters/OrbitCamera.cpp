/*
 * Aim only adds look input to the yaw and pitch that Start took from the transform; LateUpdate
 * limits the pitch and places the camera, so it follows movement done in Update of the same frame.
 */
#include "game/characters/OrbitCamera.h"

#include "engine/core/FieldVisitor.h"
#include "engine/core/World.h"
#include "game/characters/CameraAngles.h"

namespace corvel {

namespace {
// The look input is scaled as if it came at 50 frames a second.
constexpr float kInputStep = 0.02f;
}  // namespace

void OrbitCamera::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v("Target", Target);
  v("distance", distance);
  v("xSpeed", xSpeed);
  v("ySpeed", ySpeed);
  v("yMinLimit", yMinLimit);
  v("yMaxLimit", yMaxLimit);
  v("distanceMin", distanceMin);
  v("distanceMax", distanceMax);
  v("x", x);
  v("y", y);
}

void OrbitCamera::Start() {
  const Vector3 angles = transform().EulerAngles();
  // Yaw is the turn about the y axis, hence the crossed names.
  x = angles.y;
  y = angles.x;
}

void OrbitCamera::LateUpdate() {
  if (!Target) return;
  y = ClampAngle(y, yMinLimit, yMaxLimit);
  const Quaternion rotation = Quaternion::Euler(y, x, 0);
  transform().SetPositionAndRotation(rotation * Vector3(0, 0, -distance) + Target->transform().Position(), rotation);
}

void OrbitCamera::Aim(const Vector2& direction) {
  // At the defaults an input of 1 turns 120 * 5 * 0.02 = 12 degrees sideways, but 2.4 vertically.
  x += direction.x * xSpeed * distance * kInputStep;
  y -= direction.y * ySpeed * kInputStep;
}

}  // namespace corvel
