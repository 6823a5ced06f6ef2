/*
 * Plays one random clip from Sounds on a collision, through an AudioSource that is assigned or
 * found on the same object in Start.
 */
#include "game/items/BoundFX.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/MessageTable.h"
#include "engine/core/World.h"
#include "engine/physics/Collision.h"

namespace corvel {

void BoundFX::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v("Audiosource", Audiosource);
  v("Sounds", Sounds);
}

void BoundFX::Messages(MessageTable& t) { t.On("OnCollisionEnter", &BoundFX::OnCollisionEnter); }

void BoundFX::Start() {
  if (!Audiosource) Audiosource = GetComponent<AudioSource>();
}

void BoundFX::OnCollisionEnter(const Collision&) {
  if (!Audiosource || Sounds.empty()) return;
  // The pick indexes Sounds directly, so Range has to exclude its upper bound.
  const int pick = world().Rand().Range(0, static_cast<int>(Sounds.size()));
  Audiosource->PlayOneShot(Sounds[static_cast<size_t>(pick)]);
}

}  // namespace corvel
