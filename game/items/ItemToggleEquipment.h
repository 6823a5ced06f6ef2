#pragma once
// The third-person model of an item whose action switches something on it (a torch's light):
// onlookers hear the action and see the object switched.

#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Ref.h"
#include "game/items/ItemEquipment.h"

namespace corvel {

class AudioSource;
class CharacterSystem;
class GameObject;

class ItemToggleEquipment : public ItemEquipment {
public:
  Ref<CharacterSystem> character;
  Ref<GameObject> ItemToggle;
  bool IsActive = false;
  Ref<AudioSource> audioSource;
  AudioClip SoundFire;
  std::vector<AudioClip> DamageSound;

  void Fields(FieldVisitor& v) override;
  void Start() override;
  void Action(Vector3 direction, uint8_t num, uint8_t spread, uint8_t seed) override;
};

}  // namespace corvel
