#pragma once
// A held object that acts (fires, throws, uses up, places): what every one of them keeps besides
// the base held object's fields — its owner, found when it starts, its sound source and
// animator, the item an action uses up, the cadence and the pose.

#include "engine/core/Ref.h"
#include "game/items/FPSItemEquipment.h"

namespace corvel {

class Animator;
class AudioSource;
class CharacterSystem;
class FPSController;
class ItemData;

class FPSHandAction : public FPSItemEquipment {
public:
  Ref<CharacterSystem> character;
  Ref<FPSController> fpsController;
  // When it last acted.
  float timeTemp = 0;
  Ref<AudioSource> audioSource;
  Ref<Animator> animator;
  // What one action uses up; none: actions are free.
  Ref<ItemData> ItemUsed;
  bool InfinityAmmo = false;
  // The action waits for its animation's event instead of happening at once.
  bool OnAnimationEvent = false;
  // Pose and animation index.
  int UsingType = 0;
  // Holding the button keeps acting.
  bool HoldFire = false;
  // Least time between two actions, seconds.
  float FireRate = 0.1f;

  void Fields(FieldVisitor& v) override;
};

}  // namespace corvel
