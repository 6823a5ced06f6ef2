#include "game/items/FPSWeaponEquipment.h"

#include "engine/core/FieldVisitor.h"
#include "engine/core/Transform.h"
#include "game/items/ItemCollector.h"
#include "game/items/ItemData.h"

namespace corvel {

void FPSWeaponEquipment::Fields(FieldVisitor& v) {
  FPSHandAction::Fields(v);
  v("ClipSize", ClipSize);
  v("BulletNum", BulletNum);
  v("Ammo", Ammo);
  v("AmmoMax", AmmoMax);
  v("AmmoHave", AmmoHave);
  v("AnimationSpeed", AnimationSpeed);
  v("Spread", Spread);
  v("Damage", Damage);
  v("Force", Force);
  v("KickPower", KickPower);
  v("AimPosition", AimPosition);
  v("MaxPenetrate", MaxPenetrate);
  v("Distance", Distance);
  v("SoundFire", SoundFire);
  v("SoundReload", SoundReload);
  v("SoundReloadComplete", SoundReloadComplete);
  v("DamageSound", DamageSound);
  v("MuzzleFX", MuzzleFX);
  v("MuzzlePoint", MuzzlePoint);
  v("ProjectileFX", ProjectileFX);
  v("Pointer", Pointer);
  v("panicfire", panicfire);
  v("PanicFireMult", PanicFireMult);
  v("FOVZoom", FOVZoom);
  v("SpreadZoomMult", SpreadZoomMult);
  v("HideWhenZoom", HideWhenZoom);
  v("animationSpeedTemp", animationSpeedTemp);
  v("reloading", reloading);
  v("spreadmult", spreadmult);
}

void FPSWeaponEquipment::SetCollectorSlot(std::shared_ptr<ItemCollector> collector) {
  CollectorSlot = std::move(collector);
  if (CollectorSlot && CollectorSlot->NumTag >= 0) Ammo = CollectorSlot->NumTag;
}

}  // namespace corvel
