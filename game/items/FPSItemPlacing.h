#pragma once
// Placeable objects held in first person: the placed template, its preview and the rules
// for the surfaces it goes on. Data only so far; placing comes with the hand items.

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

class FPSItemPlacing : public FPSItemEquipment {
public:
  bool HoldFire = false;
  Ref<GameObject> Item;
  Ref<GameObject> ItemIndicator;
  float FireRate = 0.1f;
  int UsingType = 0;
  Ref<ItemData> ItemUsed;
  bool InfinityAmmo = false;
  bool OnAnimationEvent = false;
  bool PlacingNormal = true;
  bool SnapToCenter = false;
  AudioClip SoundPlaced;
  // Placing reach, metres.
  float Ranged = 4;
  // Matched against the keys of placing areas.
  std::vector<std::string> KeyPair{""};
  Ref<CharacterSystem> character;
  Ref<FPSController> fpsController;
  float timeTemp = 0;
  Ref<AudioSource> audioSource;
  Ref<Animator> animator;
  // The live preview.
  Ref<GameObject> preplacingObject;
  // The area snapped to.
  Ref<GameObject> objectToSnap;

  void Fields(FieldVisitor& v) override;
};

}  // namespace corvel
