/*
 * Runs a held weapon from trigger to shot and through its reloads. Trigger limits the rate and
 * calls Shoot, which starts the animation; OnAction, called at once or by the animation's event,
 * spends the round, draws the effects and passes the shot to the character. Update starts a reload
 * when the magazine is empty, and ReloadComplete moves rounds from the inventory and may begin
 * another cycle. Ammo is the magazine and AmmoHave a cached count of the reserve, while
 * `reloading` keeps Update from starting a reload that is already running.
 */
#include "game/items/FPSWeaponEquipment.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "game/characters/CharacterSystem.h"
#include "game/characters/FPSCamera.h"
#include "game/characters/FPSController.h"
#include "game/characters/PlayerView.h"
#include "game/items/CharacterInventory.h"
#include "game/items/ItemCollector.h"
#include "game/items/ItemData.h"
#include "game/items/ItemEquipment.h"
#include "game/locale/LanguageChoice.h"

namespace corvel {

namespace {

// Continuous fire heats up by this much per shot and cools at this rate per second.
constexpr float kPanicPerShot = 5;
constexpr float kPanicCooling = 5;
// A muzzle flash lives this long.
constexpr float kMuzzleLife = 2;
// Tracers start this far along the ray, clear of the camera.
constexpr float kTracerOffset = 5;

bool Plays(const AudioSource* source) { return source && source->IsActiveAndEnabled(); }

}  // namespace

// Registering these by name lets an animation event call them: the shot at the right moment of a
// swing, the rounds at the end of a reload.
void FPSWeaponEquipment::Messages(MessageTable& t) {
  t.On("OnAction", &FPSWeaponEquipment::OnAction);
  t.On("ReloadComplete", &FPSWeaponEquipment::ReloadComplete);
}

void FPSWeaponEquipment::Start() {
  reloading = false;
  ownMuzzle_ = MuzzlePoint;
  FindOwner();
  if (CharacterSystem* owner = character.Get()) {
    owner->DamageSound = DamageSound;
    if (CharacterInventory* items = owner->inventory.Get()) Pointer = items->Pointer;
    owner->PrimaryWeaponDistance = Distance;
    owner->gameObject().SendMessage("OnEquipChanged", UsingType);
  }
  if (FPSController* controller = fpsController.Get()) controller->zooming = false;
  Hide(true);
  // Counts as a shot just fired, so a freshly equipped weapon waits one FireRate before its first.
  timeTemp = world().Time().Time();
  // Shoot overrides the animator's speed; this is the value OnAction puts back.
  if (animator) animationSpeedTemp = animator->speed;
}

void FPSWeaponEquipment::Update() {
  if (!reloading && Ammo < 1) Reload();

  // The unzoomed state is restored every frame and then overridden while scoped, so leaving the
  // zoom needs no separate step.
  Hide(true);
  spreadmult = 1;
  if (FPSController* controller = fpsController.Get()) {
    if (PlayerView* view = controller->PlayerView.Get())
      if (FPSCamera* rig = view->FPSCamera.Get()) rig->hideWhenScoping = HideWhenZoom;
    if (HideWhenZoom && controller->zooming) {
      Hide(false);
      spreadmult = SpreadZoomMult;
    }
  }

  // The cooling below takes off a share of what is left and would never reach zero by itself, so
  // small remainders are cut off.
  if (panicfire < 0.01f) panicfire = 0;
  // At a heat of 5 and a frame of 0.02 s this removes 0.02 * 5 * 5 = 0.5, leaving 4.5.
  panicfire += world().Time().DeltaTime() * (0 - panicfire) * kPanicCooling;

  if (!IsVisible) return;
  if (animator) animator->SetInteger("shoot_type", UsingType);
  CharacterInventory* items = character ? character->inventory.Get() : nullptr;
  if (items && ItemUsed) AmmoHave = items->GetItemNum(ItemUsed.Get());
  // The magazine travels with the entry (saved, dropped). An untagged entry means the template's
  // magazine, and stays so until a round is fired or loaded: the server's account agrees.
  if (CollectorSlot && (CollectorSlot->NumTag >= 0 || Ammo != untaggedAmmo_)) CollectorSlot->NumTag = Ammo;
  if (InfinityAmmo) Info = IsChineseLanguage() ? "无限" : "Infinity";
  else Info = Str(Ammo, "/", AmmoHave);
}

void FPSWeaponEquipment::Trigger() {
  // Without HoldFire only a fresh press fires: OnFire1 is set at the end of this method, so later
  // calls of the same press fail this test.
  if ((HoldFire || !OnFire1) && character) {
    const float now = world().Time().Time();
    // With a FireRate of 0.09, a shot at 10.00 s allows the next one only after 10.09 s.
    if (now > timeTemp + FireRate) {
      Shoot();
      timeTemp = now;
    }
  }
  OnFire1 = true;
}

void FPSWeaponEquipment::Trigger2() {
  if (FPSController* controller = fpsController.Get()) controller->Zoom(FOVZoom, AimPosition);
  OnFire2 = true;
}

void FPSWeaponEquipment::Shoot() {
  if (Ammo <= 0 && !InfinityAmmo) return;
  if (Animator* a = animator.Get(); a && a->IsActiveAndEnabled()) {
    a->speed = AnimationSpeed;
    a->SetTrigger("shoot");
  }
  // With OnAnimationEvent set, no round is spent and no damage is asked for until the event calls
  // OnAction.
  if (!OnAnimationEvent) OnAction();
  if (character) character->AttackAnimation(UsingType);
}

void FPSWeaponEquipment::OnAction() {
  if (animator) animator->speed = animationSpeedTemp;
  if (!InfinityAmmo) {
    // Checked again although Shoot has checked it, because the magazine may have changed by the
    // time an animation event arrives.
    if (Ammo < 1) return;
    --Ammo;
  }
  if (BulletNum == 0) BulletNum = 1;

  Random& rand = world().Rand();
  // The mask wraps values above 255 when the multiplier exceeds 1: 300 becomes 44. A multiplier of
  // 0 gives seed 0, which ShootRay traces without spread.
  const uint8_t seed = static_cast<uint8_t>(static_cast<int>(rand.Range(0.0f, 255 * spreadmult)) & 0xFF);
  const int s = static_cast<int>(spreadmult * Spread);

  // The rig shrinks the hands' view to nothing outside the first-person look: the flash then
  // leaves the gun the body holds.
  if (transform().LossyScale() == Vector3::Zero()) {
    CharacterInventory* items = character ? character->inventory.Get() : nullptr;
    ItemEquipment* model = items ? items->TDEquipment.Get() : nullptr;
    if (model && model->EffectPoint) MuzzlePoint = model->EffectPoint;
  } else {
    // Seen in first person the flash leaves the gun's own muzzle, not the hand holding it.
    MuzzlePoint = ownMuzzle_ ? ownMuzzle_ : Ref<Transform>(&transform());
  }
  if (!MuzzlePoint) MuzzlePoint = &transform();

  // Only decoration depends on being seen; the kick, the damage request and the heat below happen
  // either way.
  if (IsVisible && world().Presents()) {
    Transform& muzzle = *MuzzlePoint;
    if (MuzzleFX) {
      GameObject* flash = world().Instantiate(*MuzzleFX, muzzle.Position(), muzzle.Rotation(), &muzzle);
      world().Destroy(flash, kMuzzleLife);
    }
    if (Plays(audioSource.Get())) audioSource->PlayOneShot(SoundFire);
    if (Transform* pointer = Pointer.Get()) {
      for (int i = 0; i < BulletNum; ++i) {
        // Tracers draw their own random offsets and do not use the seed, so they need not match
        // the rays that do damage. With Spread 20 and a multiplier of 1, each axis strays by at
        // most 0.02.
        const Vector3 jitter(float(rand.Range(-s, s)), float(rand.Range(-s, s)), float(rand.Range(-s, s)));
        const Vector3 dir = pointer->Forward() + jitter * 0.001f * spreadmult;
        if (ProjectileFX && fpsController)
          world().Instantiate(*ProjectileFX, pointer->Position() + dir * kTracerOffset, Quaternion::LookRotation(dir));
      }
    }
  }
  if (FPSController* controller = fpsController.Get()) controller->Kick(KickPower);
  if (character && Pointer)
    character->DoDamageByItemIndex(Pointer->Position(), Pointer->Forward(), ItemIndex, seed);
  panicfire += kPanicPerShot;
}

bool FPSWeaponEquipment::Reload() {
  // A partly filled magazine passes even when AmmoHave is 0; the inventory count below then
  // decides.
  if (Ammo >= AmmoMax || (Ammo <= 0 && AmmoHave <= 0)) return false;
  if (!reloading && Plays(audioSource.Get())) audioSource->PlayOneShot(SoundReload);
  CharacterInventory* items = character ? character->inventory.Get() : nullptr;
  // Weapons without an ammunition item, or with InfinityAmmo, reload without needing a reserve.
  if (ItemUsed && !InfinityAmmo && (!items || items->GetItemNum(ItemUsed.Get()) < 1)) return false;
  if (animator) animator->SetTrigger("reloading");
  reloading = true;
  return true;
}

void FPSWeaponEquipment::ReloadComplete() {
  // One cycle loads at most ClipSize, so a ClipSize of 1 fills the magazine round by round. With
  // Ammo 10, AmmoMax 30, ClipSize 30 and AmmoHave 12, the room is 20 but only 12 are loaded,
  // giving 22.
  int add = std::min(AmmoMax - Ammo, ClipSize);
  CharacterInventory* items = character ? character->inventory.Get() : nullptr;
  if (items && ItemUsed) {
    if (AmmoHave < 1) {
      reloading = false;
      return;
    }
    add = std::min(add, AmmoHave);
    items->RemoveItem(ItemUsed.Get(), add);
    // Lowered by hand because Reload reads AmmoHave again below, before Update can refresh it from
    // the inventory.
    AmmoHave -= add;
  }
  Ammo += add;
  // Another cycle while the magazine has room; a refused one ends the reload, or no automatic
  // reload could ever start again.
  reloading = Ammo < AmmoMax && Reload();
  if (Plays(audioSource.Get())) audioSource->PlayOneShot(SoundReloadComplete);
}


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

// A negative tag leaves the template's Ammo in place. With a template of 30, Update then leaves
// the tag alone while Ammo is 30 and writes 29 after the first shot.
void FPSWeaponEquipment::SetCollectorSlot(std::shared_ptr<ItemCollector> collector) {
  CollectorSlot = std::move(collector);
  if (CollectorSlot && CollectorSlot->NumTag >= 0) Ammo = CollectorSlot->NumTag;
  untaggedAmmo_ = Ammo;
}

}  // namespace corvel
