#include "game/items/FPSItemThrow.h"

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/FieldVisitor.h"
#include "game/characters/CharacterSystem.h"
#include "game/characters/FPSController.h"
#include "game/items/ItemData.h"

namespace corvel {

void FPSItemThrow::Fields(FieldVisitor& v) {
  FPSItemEquipment::Fields(v);
  v("HoldFire", HoldFire);
  v("Item", Item);
  v("FireRate", FireRate);
  v("UsingType", UsingType);
  v("ItemUsed", ItemUsed);
  v("InfinityAmmo", InfinityAmmo);
  v("OnAnimationEvent", OnAnimationEvent);
  v("Force1", Force1);
  v("Force2", Force2);
  v("SoundThrow", SoundThrow);
  v("character", character);
  v("fpsController", fpsController);
  v("timeTemp", timeTemp);
  v("audioSource", audioSource);
  v("animator", animator);
  v("throwType", throwType);
}

}  // namespace corvel
