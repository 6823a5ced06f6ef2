#pragma once
// Consumables held in first person (food, drink, medicine, fuel): using one creates its
// effect object, `Item`. Data only so far; using comes with the hand items.

#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Ref.h"
#include "game/items/FPSItemEquipment.h"

namespace corvel {

class Animator;
class AudioSource;
class CharacterSystem;
class FPSController;
class GameObject;
class ItemData;

class FPSItemUsing : public FPSItemEquipment {
public:
  bool HoldFire = false;
  Ref<GameObject> Item;
  float FireRate = 0.1f;
  int UsingType = 0;
  Ref<ItemData> ItemUsed;
  // Used at once when taken into the hands.
  bool AutoUse = false;
  bool InfinityAmmo = false;
  bool OnAnimationEvent = false;
  AudioClip SoundUse;
  Ref<CharacterSystem> character;
  Ref<FPSController> fpsController;
  float timeTemp = 0;
  Ref<AudioSource> audioSource;
  Ref<Animator> animator;

  void Fields(FieldVisitor& v) override;
};

}  // namespace corvel
