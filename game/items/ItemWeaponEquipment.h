#pragma once
// The third-person model of a gun in the hand: on the peers that do not drive the character it
// replays each shot with the flash, the sound and, for single-ray shots, the tracer drawn from
// the shot's seed, so onlookers see the spread the hits were traced with.

#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Ref.h"
#include "game/items/ItemEquipment.h"

namespace corvel {

class AudioSource;
class CharacterSystem;
class GameObject;

class ItemWeaponEquipment : public ItemEquipment {
public:
  Ref<CharacterSystem> character;
  Ref<GameObject> MuzzleFX;
  Ref<GameObject> ProjectileFX;
  Ref<AudioSource> audioSource;
  AudioClip SoundFire;
  std::vector<AudioClip> DamageSound;

  void Fields(FieldVisitor& v) override;
  void Start() override;
  void Action(Vector3 direction, uint8_t num, uint8_t spread, uint8_t seed) override;
};

}  // namespace corvel
