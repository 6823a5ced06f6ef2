#pragma once
// First-person guns and melee weapons: rate of fire, magazine and reserve, reload cycles, spread,
// recoil and zoom. The shot itself goes through the character (DoDamageByItemIndex) with a seed,
// so every peer traces the same rays; what is drawn here (flash, tracers) is local decoration.
// Melee weapons are guns of infinite ammunition and short reach whose shot waits for the swing's
// animation event.

#include <cstdint>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "game/items/FPSHandAction.h"

namespace corvel {

class GameObject;
class Transform;

class FPSWeaponEquipment : public FPSHandAction {
public:
  FPSWeaponEquipment() {
    HoldFire = true;
    FireRate = 0.09f;
  }

  int ClipSize = 30;
  uint8_t BulletNum = 1;
  int Ammo = 30;
  int AmmoMax = 30;
  int AmmoHave = 0;
  float AnimationSpeed = 1;
  uint8_t Spread = 20;
  uint8_t Damage = 10;
  float Force = 10;
  Vector2 KickPower;
  Vector3 AimPosition{-0.082f, 0.06f, 0};
  uint8_t MaxPenetrate = 1;
  float Distance = 100;
  AudioClip SoundFire;
  AudioClip SoundReload;
  AudioClip SoundReloadComplete;
  std::vector<AudioClip> DamageSound;
  Ref<GameObject> MuzzleFX;
  Ref<Transform> MuzzlePoint;
  Ref<GameObject> ProjectileFX;
  Ref<Transform> Pointer;
  float panicfire = 0;
  float PanicFireMult = 0.1f;
  float FOVZoom = 65;
  float SpreadZoomMult = 1;
  bool HideWhenZoom = false;
  float animationSpeedTemp = 1;
  bool reloading = false;
  float spreadmult = 1;

  void Fields(FieldVisitor& v) override;
  static void Messages(MessageTable& t);
  void Start() override;
  void Update() override;

  void Trigger() override;
  void Trigger2() override;
  bool Reload() override;
  void ReloadComplete() override;
  void OnAction() override;
  // Starts a shot when the magazine allows one: the animation, then the shot at once or at the
  // animation's event.
  void Shoot();

  // Keeps the entry this weapon stands for and loads the magazine from its tag when it has one.
  void SetCollectorSlot(std::shared_ptr<ItemCollector> collector);

private:
  // The magazine an untagged entry stands for.
  int untaggedAmmo_ = -1;
  // The muzzle the template names, kept because MuzzlePoint is chosen again at every shot.
  Ref<Transform> ownMuzzle_;
};

}  // namespace corvel
