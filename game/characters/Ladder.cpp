#include "game/characters/Ladder.h"

#include "engine/core/FieldVisitor.h"
#include "engine/physics/Collider.h"
#include "game/characters/CharacterMotor.h"

namespace corvel {

void Ladder::Messages(MessageTable& t) {
  // The entering step counts too: the trigger reports Enter, not Stay, for the first step.
  t.On("OnTriggerEnter", &Ladder::OnTriggerEnter);
  t.On("OnTriggerStay", &Ladder::OnTriggerStay);
}

void Ladder::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v("ClimbSpeed", ClimbSpeed);
}

void Ladder::OnTriggerEnter(Collider* other) { ClimbWith(other); }
void Ladder::OnTriggerStay(Collider* other) { ClimbWith(other); }

void Ladder::ClimbWith(Collider* other) {
  // Messages reach disabled components as well.
  if (!Enabled() || !other) return;
  CharacterMotor* motor = other->GetComponent<CharacterMotor>();
  if (!motor || !motor->isEnabled || !motor->IsActiveAndEnabled()) return;
  // One rise per step where two ladders overlap: the motor clears the flag in its own step.
  if (motor->climb) return;
  // A climber is off the ground: otherwise the motor's push towards the ground in its next step
  // would undo each rise, and nobody could start climbing from the foot of the ladder.
  motor->grounded = false;
  motor->Climb(ClimbSpeed);
}

}  // namespace corvel
