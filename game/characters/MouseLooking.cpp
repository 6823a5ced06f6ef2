/*
 * Builds the local rotation each frame from pointer motion, optional sway and a fading vertical
 * stun. Input and sway move the temp angles, the shown angles chase those, and the result is
 * composed on the rotation that Start captured, so Start has to run first. The stun joins only the
 * final pitch and leaves the stored aim alone.
 */
#include "game/characters/MouseLooking.h"

#include <cmath>

#include "engine/core/FieldVisitor.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/Rigidbody.h"
#include "game/characters/CameraAngles.h"

namespace corvel {

void MouseLooking::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v("sensitivityX", sensitivityX);
  v("sensitivityY", sensitivityY);
  v("minimumX", minimumX);
  v("maximumX", maximumX);
  v("minimumY", minimumY);
  v("maximumY", maximumY);
  v("delayMouse", delayMouse);
  v("noiseX", noiseX);
  v("noiseY", noiseY);
  v("Noise", Noise);
  v("rotationX", rotationX);
  v("rotationY", rotationY);
  v("rotationXtemp", rotationXtemp);
  v("rotationYtemp", rotationYtemp);
  v("originalRotation", originalRotation);
  v("noisedeltaX", noisedeltaX);
  v("noisedeltaY", noisedeltaY);
  v("stunY", stunY);
  v("breathHolderValtarget", breathHolderValtarget);
  v("breathHolderVal", breathHolderVal);
}

void MouseLooking::Start() {
  // The look owns the rotation; physics must not tumble the object.
  if (auto* body = GetComponent<Rigidbody>()) body->freezeRotation = true;
  originalRotation = transform().LocalRotation();
}

void MouseLooking::Update() {
  sensitivityY = sensitivityX;
  // Each frame removes a twentieth of what is left: 20 becomes 19, then 18.05.
  stunY += (0 - stunY) / 20;

  if (Noise) {
    const float time = world().Time().Time();
    const int r1 = world().Rand().Range(-10, 10);
    const int r2 = world().Rand().Range(-10, 10);
    // The random target jumps every frame, but only a hundredth of the gap is closed each time,
    // which turns the jumps into a slow drift.
    noisedeltaX += (noiseX * std::cos(time) * static_cast<float>(r1) / 5 - noisedeltaX) / 100;
    noisedeltaY += (noiseY * std::sin(time) * static_cast<float>(r2) / 5 - noisedeltaY) / 100;
  } else {
    noisedeltaX = 0;
    noisedeltaY = 0;
  }

  rotationXtemp += Input::GetAxis("Mouse X") * sensitivityX + noisedeltaX * breathHolderVal;
  rotationYtemp += Input::GetAxis("Mouse Y") * sensitivityY + noisedeltaY * breathHolderVal;
  // With a delayMouse of 4, a gap of 20 degrees closes by 5 this frame; 1 would follow at once,
  // and the value must not be zero.
  rotationX += (rotationXtemp - rotationX) / delayMouse;
  rotationY += (rotationYtemp - rotationY) / delayMouse;

  // Both angles restart together; an aim left near 360 would make the view chase it through a
  // whole turn.
  if (rotationX >= 360 || rotationX <= -360) {
    rotationX = 0;
    rotationXtemp = 0;
  }
  rotationX = ClampAngle(rotationX, minimumX, maximumX);
  rotationY = ClampAngle(rotationY, minimumY, maximumY);
  // The aim stops at the limit too, so that turning back responds at once.
  rotationYtemp = ClampAngle(rotationYtemp, minimumY, maximumY);

  const Quaternion yaw = Quaternion::AngleAxis(rotationX, Vector3::Up());
  // Added after the clamp, so a stun can carry the view past the pitch limits.
  const Quaternion pitch = Quaternion::AngleAxis(rotationY + stunY, Vector3::Left());
  transform().SetLocalRotation(originalRotation * yaw * pitch);

  // Eased after its use above, so a new target begins to scale the sway in the next frame.
  breathHolderVal += (breathHolderValtarget - breathHolderVal) / 10;
}

}  // namespace corvel
