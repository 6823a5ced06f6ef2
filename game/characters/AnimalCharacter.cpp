/*
 * Specialises the shared character for a biting animal. Starting an attack only plays the clip,
 * halts movement and notes the time; the damage comes later, when the clip sends "DoAttack".
 * Update lifts the halt once StandAttackDuration has passed.
 */
#include "game/characters/AnimalCharacter.h"

#include "engine/anim/Animator.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/World.h"
#include "game/items/ItemDropAfterDead.h"

namespace corvel {

namespace {

// Speed above which the animal shows its walk.
constexpr float kWalkThreshold = 0.4f;

}  // namespace

void AnimalCharacter::Fields(FieldVisitor& v) {
  CharacterSystem::Fields(v);
  v("DamageDirection", DamageDirection);
  v("Force", Force);
  v("StandAttackDuration", StandAttackDuration);
}

void AnimalCharacter::Messages(MessageTable& t) {
  CharacterSystem::Messages(t);
  t.On("DoAttack", &AnimalCharacter::DoAttack);
}

void AnimalCharacter::Update() {
  // Restored before the base update, so that update already runs with full movement speed. The far
  // negative initial lastBiteTime lets this pass from the first frame.
  if (world().Time().Time() - lastBiteTime >= StandAttackDuration) spdMovAtkMult = 1;
  CharacterSystem::Update();
}

void AnimalCharacter::PlayMoveAnimation(float magnitude, float) {
  if (animator) animator->SetInteger("StateAnimation", magnitude > kWalkThreshold ? 1 : 0);
}

void AnimalCharacter::PlayAttackAnimation(bool attacking, int) {
  if (!attacking) return;
  if (animator) animator->SetTrigger("Attacking");
  spdMovAtkMult = 0;
  lastBiteTime = world().Time().Time();
}

OverlapParameters AnimalCharacter::Bite() const {
  OverlapParameters bite;
  const Transform& self = transform();
  bite.origin = self.Position() + DamageOffset;
  // Direction carries two things, the facing and, through its length, the push: with Force 70 the
  // vector is 70 long.
  bite.direction = self.Forward() * Force;
  bite.damage = Damage;
  bite.distance = DamageLength;
  // A limit of 0.5 is the cosine of 60 degrees to either side of the facing.
  bite.dot = DamageDirection;
  bite.id = NetID;
  bite.team = Team;
  return bite;
}

void AnimalCharacter::DoAttack() {
  const OverlapParameters bite = Bite();
  DoOverlapDamage(bite.origin, bite.direction, bite.damage, bite.distance, bite.dot, bite.id, bite.team);
}

void AnimalCharacter::OnThisThingDead() {
  CharacterSystem::OnThisThingDead();
  if (!IsServer()) return;
  if (ItemDropAfterDead* loot = GetComponent<ItemDropAfterDead>()) loot->DropItem();
}

}  // namespace corvel
