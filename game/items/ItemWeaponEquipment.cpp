/*
 * Replays a single shot where the world is presented: the sound, a flash parented to the gun, and
 * a tracer if the shot has one ray. Start fills the references left unset, and Action then works
 * from them and its arguments, keeping nothing between calls.
 */
#include "game/items/ItemWeaponEquipment.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/math/Quaternion.h"
#include "game/characters/CharacterSystem.h"

namespace corvel {

namespace {

// A muzzle flash lives this long.
constexpr float kMuzzleLife = 2;

}  // namespace

void ItemWeaponEquipment::Fields(FieldVisitor& v) {
  ItemEquipment::Fields(v);
  v("character", character);
  v("MuzzleFX", MuzzleFX);
  v("ProjectileFX", ProjectileFX);
  v("audioSource", audioSource);
  v("SoundFire", SoundFire);
  v("DamageSound", DamageSound);
}

void ItemWeaponEquipment::Start() {
  if (!audioSource) audioSource = GetComponent<AudioSource>();
  // The search looks at the root of the hierarchy, so the gun must already hang under its
  // character when Start runs.
  if (!character) character = transform().Root().gameObject().GetComponent<CharacterSystem>();
  if (CharacterSystem* owner = character.Get()) owner->DamageSound = DamageSound;
}

void ItemWeaponEquipment::Action(Vector3 direction, uint8_t num, uint8_t spread, uint8_t seed) {
  if (!world().Presents()) return;
  if (AudioSource* source = audioSource.Get(); source && source->IsActiveAndEnabled()) source->PlayOneShot(SoundFire);
  if (MuzzleFX) {
    GameObject* flash =
        world().Instantiate(*MuzzleFX, transform().Position(), transform().Rotation(), &transform());
    world().Destroy(flash, kMuzzleLife);
  }
  // Several rays at once (a shotgun) would be a fan of tracers: onlookers see none.
  if (!ProjectileFX || num > 1) return;
  Random rand(seed);
  const int s = spread;
  // num is 0 or 1 here; with 0 the sound and flash have still played, but no tracer is made.
  for (int i = 0; i < num; ++i) {
    const Vector3 jitter(float(rand.Range(-s, s)), float(rand.Range(-s, s)), float(rand.Range(-s, s)));
    // The factor turns whole spread steps into small shifts: with spread 20, no axis moves by more
    // than 0.02.
    const Vector3 dir = direction + jitter * 0.001f;
    GameObject* tracer = world().Instantiate(*ProjectileFX, transform().Position(), transform().Rotation());
    // A zero vector gives no direction to look along, so the tracer then keeps the gun's own
    // rotation.
    if (tracer && dir != Vector3::Zero()) tracer->transform().SetRotation(Quaternion::LookRotation(dir));
  }
}

}  // namespace corvel
