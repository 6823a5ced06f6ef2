/*
 * Turns each frame's input axes into a position step and an absolute local rotation. Update moves
 * first, along the orientation left by the previous frame, and only then adds the pointer motion
 * to the stored yaw and pitch, so a turn bends the flight from the next frame on.
 */
#include "game/characters/FPSFlyCamera.h"

#include "engine/core/FieldVisitor.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "game/characters/CameraAngles.h"

namespace corvel {

void FPSFlyCamera::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v("Speed", Speed);
  v("sensitivityX", sensitivityX);
  v("sensitivityY", sensitivityY);
  v("minimumX", minimumX);
  v("maximumX", maximumX);
  v("minimumY", minimumY);
  v("maximumY", maximumY);
  v("rotationX", rotationX);
  v("rotationY", rotationY);
  v("speedmult", speedmult);
}

void FPSFlyCamera::Update() {
  Transform& t = transform();
  // Scaling by the frame time makes Speed a rate per second: 10 with a multiplier of 2 over 0.02 s
  // gives a step of 0.4.
  const float step = Speed * speedmult * world().Time().DeltaTime();
  t.SetPosition(t.Position() + t.Forward() * (Input::GetAxis("Vertical") * step));
  t.SetPosition(t.Position() + t.Right() * (Input::GetAxis("Horizontal") * step));

  rotationX += Input::GetAxis("Mouse X") * sensitivityX;
  rotationY += Input::GetAxis("Mouse Y") * sensitivityY;
  // Read after this frame's move, so a press speeds up the next one.
  speedmult = Input::GetKey(KeyCode::LeftShift) ? 2 : 1;

  if (rotationX >= 360 || rotationX <= -360) rotationX = 0;
  rotationX = ClampAngle(rotationX, minimumX, maximumX);
  rotationY = ClampAngle(rotationY, minimumY, maximumY);
  // Rebuilt from the two angles instead of turned further, with yaw outside pitch, so no roll
  // builds up.
  t.SetLocalRotation(Quaternion::AngleAxis(rotationX, Vector3::Up()) * Quaternion::AngleAxis(rotationY, Vector3::Left()));
}

}  // namespace corvel
