#include "game/items/FPSItemUsing.h"

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/FieldVisitor.h"
#include "game/characters/CharacterSystem.h"
#include "game/characters/FPSController.h"
#include "game/items/ItemData.h"

namespace corvel {

void FPSItemUsing::Fields(FieldVisitor& v) {
  FPSItemEquipment::Fields(v);
  v("HoldFire", HoldFire);
  v("Item", Item);
  v("FireRate", FireRate);
  v("UsingType", UsingType);
  v("ItemUsed", ItemUsed);
  v("AutoUse", AutoUse);
  v("InfinityAmmo", InfinityAmmo);
  v("OnAnimationEvent", OnAnimationEvent);
  v("SoundUse", SoundUse);
  v("character", character);
  v("fpsController", fpsController);
  v("timeTemp", timeTemp);
  v("audioSource", audioSource);
  v("animator", animator);
}

}  // namespace corvel
