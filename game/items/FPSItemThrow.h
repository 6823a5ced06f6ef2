#pragma once
// Grenades and other throwables held in first person: the thrown template, forces and
// rate. Data only so far; throwing comes with the hand items.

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

class FPSItemThrow : public FPSItemEquipment {
public:
  bool HoldFire = false;
  Ref<GameObject> Item;
  float FireRate = 0.1f;
  int UsingType = 0;
  Ref<ItemData> ItemUsed;
  bool InfinityAmmo = false;
  bool OnAnimationEvent = false;
  float Force1 = 15;
  float Force2 = 5;
  AudioClip SoundThrow;
  Ref<CharacterSystem> character;
  Ref<FPSController> fpsController;
  float timeTemp = 0;
  Ref<AudioSource> audioSource;
  Ref<Animator> animator;
  // 0: thrown with the fire button, 1: with the aim button.
  int throwType = 0;

  void Fields(FieldVisitor& v) override;
};

}  // namespace corvel
