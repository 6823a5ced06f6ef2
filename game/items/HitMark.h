#pragma once
// The receiver on a hitbox: scales a hit by the hitbox's multiplier and by the armour worn over
// it, hands the damage to the owner's damage component (whose rule acts only on the server),
// shows the impact where the hit landed and, when this device's player landed it, the hit marker
// of the crosshair in their hands.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"
#include "game/characters/DamagePackage.h"

namespace corvel {

class DamageManager;
class GameObject;
class ItemSticker;

class HitMark : public Component {
public:
  // The damage component of the hitbox's root; found when it starts.
  Ref<DamageManager> DamageManage;
  // The equipment slot whose model guards this hitbox (the helmet slot on the head).
  Ref<ItemSticker> Armor;
  // Impact effect, made where a hit lands.
  Ref<GameObject> HitFX;
  float DamageMult = 1;
  // Given to the hitbox object when it wakes.
  int HitboxPhysicLayer = 8;

  void Fields(FieldVisitor& v) override;
  static void Messages(MessageTable& t);
  void Awake() override;
  void Start() override;

  void OnHit(DamagePackage pack);
  // The impact alone, without damage.
  void OnHitTest(DamagePackage pack);
  void ParticleFX(const Vector3& position, const Vector3& normal);

  // The damage a hit of `damage` does here: the armour's share taken off, the multiplier applied,
  // the fraction dropped and the result held to what one hit can carry.
  uint8_t ScaledDamage(uint8_t damage) const;

private:
  void MarkLocalHit(int attacker);
};

}  // namespace corvel
