#include "game/items/FPSItemPlacing.h"

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/FieldVisitor.h"
#include "game/characters/CharacterSystem.h"
#include "game/characters/FPSController.h"
#include "game/items/ItemData.h"

namespace corvel {

void FPSItemPlacing::Fields(FieldVisitor& v) {
  FPSItemEquipment::Fields(v);
  v("HoldFire", HoldFire);
  v("Item", Item);
  v("ItemIndicator", ItemIndicator);
  v("FireRate", FireRate);
  v("UsingType", UsingType);
  v("ItemUsed", ItemUsed);
  v("InfinityAmmo", InfinityAmmo);
  v("OnAnimationEvent", OnAnimationEvent);
  v("PlacingNormal", PlacingNormal);
  v("SnapToCenter", SnapToCenter);
  v("SoundPlaced", SoundPlaced);
  v("Ranged", Ranged);
  v("KeyPair", KeyPair);
  v("character", character);
  v("fpsController", fpsController);
  v("timeTemp", timeTemp);
  v("audioSource", audioSource);
  v("animator", animator);
  v("preplacingObject", preplacingObject);
  v("objectToSnap", objectToSnap);
}

}  // namespace corvel
