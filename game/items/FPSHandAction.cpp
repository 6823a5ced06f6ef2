#include "game/items/FPSHandAction.h"

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/FieldVisitor.h"
#include "game/characters/CharacterSystem.h"
#include "game/characters/FPSController.h"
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

}  // namespace corvel
