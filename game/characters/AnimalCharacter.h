#pragma once
// An animal: walks or stands by its speed, and bites what is in a cone in front of it, standing
// still for a moment after each bite. The bite lands at the moment the attack clip calls
// "DoAttack".

#include <cstdint>

#include "engine/math/Vector3.h"
#include "game/characters/CharacterSystem.h"

namespace corvel {

// What one bite hurts: everything within `distance` of `origin` whose direction from it is within
// the cone of cosine `dot` around `direction` (whose length is the push of the hit).
class AnimalCharacter : public CharacterSystem {
public:
  // Cosine limit of the bite's cone.
  float DamageDirection = 0.5f;
  // Length of the bite's direction vector: the push of the hit.
  float Force = 70;
  // Seconds the animal stands still after starting a bite.
  float StandAttackDuration = 0.5f;
  float lastBiteTime = -1e9f;

  void Fields(FieldVisitor& v) override;
  static void Messages(MessageTable& t);

  void Update() override;
  void PlayMoveAnimation(float magnitude, float side) override;
  void PlayAttackAnimation(bool attacking, int attacktype) override;
  // On the server the after-death loot drops.
  void OnThisThingDead() override;

  // The bite, at the moment of the attack clip that strikes.
  void DoAttack();
  // The bite from where the animal stands and faces now.
  OverlapParameters Bite() const;
};

}  // namespace corvel
