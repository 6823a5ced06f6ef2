/*
 * Plays a random clip from FoodSteps once MoveVelocity summed over time reaches Delay and the
 * character is enabled, alive and grounded; Start fills the references left unset.
 */
#include "game/characters/CharacterFootStep.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/World.h"
#include "game/characters/CharacterMotor.h"
#include "game/characters/CharacterSystem.h"

namespace corvel {

void CharacterFootStep::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v("audios", audios);
  v("character", character);
  v("delay", delay);
  v("FoodSteps", FoodSteps);
  v("Delay", Delay);
}

void CharacterFootStep::Start() {
  if (!audios) audios = GetComponent<AudioSource>();
  if (!character) character = GetComponent<CharacterSystem>();
}

void CharacterFootStep::Update() {
  CharacterSystem* c = character.Get();
  if (!c) return;
  // The count also fills in the air and stops once past Delay, so a landing can sound at once.
  // Without a Motor the character counts as grounded.
  if (c->Enabled() && c->IsAlive && (!c->Motor || c->Motor->IsGrounded()) && delay >= Delay) {
    if (audios && !FoodSteps.empty()) {
      const int pick = world().Rand().Range(0, static_cast<int>(FoodSteps.size()));
      audios->PlayOneShot(FoodSteps[static_cast<size_t>(pick)]);
    }
    delay = 0;
  }
  if (delay < Delay) delay += c->MoveVelocity.Magnitude() * world().Time().DeltaTime();
}

}  // namespace corvel
