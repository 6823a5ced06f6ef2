#pragma once
// First-person guns and melee weapons: rate of fire, magazine and reserve, reload cycles, spread,
// recoil and zoom. Only the data and the hand-over of the inventory entry live here so far; the
// shooting itself comes with the weapons.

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

  // Keeps the entry this weapon stands for and loads the magazine from its tag when it has one.
  void SetCollectorSlot(std::shared_ptr<ItemCollector> collector);
};

}  // namespace corvel
