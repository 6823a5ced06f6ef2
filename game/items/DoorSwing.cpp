/*
 * Turns the animator's open flag into a rotation: a stored angle moves a step each frame and is
 * applied on top of the rotation saved at start.
 */
#include "game/items/DoorSwing.h"

#include "engine/anim/Animator.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/math/Mathf.h"

namespace corvel {

void DoorSwing::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v("animator", animator);
  v("OpenAngle", OpenAngle);
  v("Speed", Speed);
}

void DoorSwing::Start() {
  if (!animator) animator = gameObject().GetComponentInParent<Animator>();
  closed_ = transform().LocalRotation();
}

void DoorSwing::Update() {
  const Animator* a = animator.Get();
  if (!a) return;
  const float target = a->GetBool("IsOpen") ? OpenAngle : 0;
  // At Speed 240 a swing of 90 degrees takes 0.375 seconds; a flag changed midway turns the leaf
  // back from its current angle.
  angle_ = Mathf::MoveTowards(angle_, target, Speed * world().Time().DeltaTime());
  transform().SetLocalRotation(closed_ * Quaternion::Euler(0, angle_, 0));
}

}  // namespace corvel
