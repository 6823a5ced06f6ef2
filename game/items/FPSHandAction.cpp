/*
 * Carries a button press through to an action: ActOnPress checks cadence and owner, Act checks the
 * item and starts the animations, and the virtual OnAction does the work. Act only checks that the
 * item is there; taking it is left to SpendItemUsed, which the subclass calls itself. FindOwner
 * has to fill in the character and controller first, since without them no press passes
 * ReadyToAct.
 */
#include "game/items/FPSHandAction.h"

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "game/characters/CharacterSystem.h"
#include "game/characters/FPSController.h"
#include "game/items/CharacterInventory.h"
#include "game/items/ItemData.h"

namespace corvel {

void FPSHandAction::Fields(FieldVisitor& v) {
  FPSItemEquipment::Fields(v);
  v("character", character);
  v("fpsController", fpsController);
  v("timeTemp", timeTemp);
  v("audioSource", audioSource);
  v("animator", animator);
  v("ItemUsed", ItemUsed);
  v("InfinityAmmo", InfinityAmmo);
  v("OnAnimationEvent", OnAnimationEvent);
  v("UsingType", UsingType);
  v("HoldFire", HoldFire);
  v("FireRate", FireRate);
}

void FPSHandAction::Start() { FindOwner(); }

void FPSHandAction::FindOwner() {
  if (!audioSource) audioSource = GetComponent<AudioSource>();
  if (!animator) animator = GetComponent<Animator>();
  const GameObject& root = transform().Root().gameObject();
  if (!character) {
    character = root.GetComponent<CharacterSystem>();
    if (!character) character = root.GetComponentInChildren<CharacterSystem>(true);
  }
  if (!fpsController) {
    fpsController = root.GetComponent<FPSController>();
    if (!fpsController) fpsController = root.GetComponentInChildren<FPSController>(true);
  }
}

CharacterInventory* FPSHandAction::Inventory() const {
  const CharacterSystem* owner = character.Get();
  return owner ? owner->inventory.Get() : nullptr;
}

Transform* FPSHandAction::RayPointer() const {
  const CharacterInventory* inventory = Inventory();
  return inventory ? inventory->Pointer.Get() : nullptr;
}

// Without HoldFire a set flag blocks further actions until the release clears it. With FireRate
// 0.1 and a last action at 5.0, nothing happens until the clock is past 5.1.
bool FPSHandAction::ReadyToAct(bool held) const {
  return (HoldFire || !held) && character && fpsController && world().Time().Time() > timeTemp + FireRate;
}

bool FPSHandAction::HasItemUsed() const {
  if (!ItemUsed || InfinityAmmo) return true;
  const CharacterInventory* inventory = Inventory();
  return inventory && inventory->CheckItem(ItemUsed.Get(), 1);
}

bool FPSHandAction::SpendItemUsed() {
  // False here means that nothing was taken, not that the action is barred: for a free action
  // HasItemUsed answers true and this answers false.
  if (!ItemUsed || InfinityAmmo) return false;
  CharacterInventory* inventory = Inventory();
  return inventory && inventory->RemoveItem(ItemUsed.Get(), 1);
}

void FPSHandAction::PlayOnce(const AudioClip& clip) {
  if (audioSource && audioSource->IsActiveAndEnabled() && !clip.empty()) audioSource->PlayOneShot(clip);
}

void FPSHandAction::ActOnPress(bool& held) {
  if (ReadyToAct(held)) {
    Act();
    // The time is noted even when Act stopped for want of the item, so such a press also starts
    // the FireRate wait.
    timeTemp = world().Time().Time();
  }
  held = true;
}

void FPSHandAction::Act() {
  if (!HasItemUsed()) return;
  if (!OnAnimationEvent) OnAction();
  if (animator) {
    animator->SetInteger("shoot_type", UsingType);
    animator->SetTrigger("shoot");
  }
  if (character) character->AttackAnimation(UsingType);
}

}  // namespace corvel
