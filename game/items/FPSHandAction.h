#pragma once
// A held object that acts (fires, throws, uses up, places): what every one of them keeps besides
// the base held object's fields — its owner, found when it starts, its sound source and
// animator, the item an action uses up, the cadence and the pose.

#include "engine/audio/AudioClip.h"
#include "engine/core/Ref.h"
#include "game/items/FPSItemEquipment.h"

namespace corvel {

class Animator;
class AudioSource;
class CharacterInventory;
class CharacterSystem;
class FPSController;
class ItemData;
class Transform;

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
  void Start() override;

protected:
  // The owner on the root of the object's tree (or the first below the root), its controller,
  // and this object's sound source and animator.
  void FindOwner();
  CharacterInventory* Inventory() const;
  // The camera's ray pointer the character aims with (the inventory's Pointer).
  Transform* RayPointer() const;
  // Whether a press (or, with HoldFire, the held button) acts now: owner and controller present
  // and FireRate passed since the last action. `held` is the button's flag before this frame.
  bool ReadyToAct(bool held) const;
  // No item is used up, or the inventory holds one.
  bool HasItemUsed() const;
  // Takes one ItemUsed from the inventory (unless none is used up); whether one was taken.
  bool SpendItemUsed();
  void PlayOnce(const AudioClip& clip);
  // The throw, use and place pattern: OnAction at once unless the animation's event does it,
  // the first-person "shoot" animation and the character's attack animation.
  void Act();
  // A press of a button whose flag is `held`: Act when ready and note the time; the flag is set.
  void ActOnPress(bool& held);
};

}  // namespace corvel
