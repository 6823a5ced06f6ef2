/*
 * Turns an "OnHit" message into damage and visible feedback. OnHit scales the damage, passes it to
 * the damage component and goes on to OnHitTest, which can also be called by message for the
 * feedback alone. That part marks the crosshair if the local player is the attacker and then
 * creates the impact effect.
 */
#include "game/items/HitMark.h"

#include <algorithm>
#include <cmath>

#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/core/MessageTable.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/math/Quaternion.h"
#include "game/characters/CharacterSystem.h"
#include "game/characters/DamageManager.h"
#include "game/core/Corvel.h"
#include "game/core/GameManager.h"
#include "game/items/CharacterInventory.h"
#include "game/items/Crosshair.h"
#include "game/items/FPSItemEquipment.h"
#include "game/match/PlayerManager.h"
#include "game/items/ItemEquipment.h"
#include "game/items/ItemSticker.h"

namespace corvel {

namespace {
constexpr float kEffectLifetime = 3;
}

void HitMark::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v("DamageManage", DamageManage);
  v("Armor", Armor);
  v("HitFX", HitFX);
  v("DamageMult", DamageMult);
  v("HitboxPhysicLayer", HitboxPhysicLayer);
}

void HitMark::Messages(MessageTable& t) {
  t.On("OnHit", &HitMark::OnHit);
  t.On("OnHitTest", &HitMark::OnHitTest);
}

void HitMark::Awake() { gameObject().SetLayer(HitboxPhysicLayer); }

void HitMark::Start() {
  // A component assigned beforehand is kept; the root is searched only when none is set.
  if (!DamageManage) DamageManage = transform().Root().gameObject().GetComponent<DamageManager>();
}

uint8_t HitMark::ScaledDamage(uint8_t damage) const {
  float multiplier = 1;
  if (const ItemSticker* slot = Armor.Get())
    if (const ItemEquipment* worn = slot->GetEquipped()) multiplier = 1 - worn->Armor;
  // Armour above 1 heals nobody, and a head shot of a heavy weapon is still one hit's worth.
  const float scaled = std::floor(multiplier * DamageMult * static_cast<float>(damage));
  // The clamp must come before the cast, since converting a float outside the range of uint8_t is
  // undefined.
  return static_cast<uint8_t>(std::clamp(scaled, 0.0f, 255.0f));
}

void HitMark::OnHit(DamagePackage pack) {
  if (DamageManager* owner = DamageManage.Get())
    owner->ApplyDamage(ScaledDamage(pack.Damage), pack.Direction, pack.ID, pack.Team);
  // Runs even without a damage component, so such a hitbox still shows impacts.
  OnHitTest(pack);
}

void HitMark::OnHitTest(DamagePackage pack) {
  MarkLocalHit(pack.ID);
  ParticleFX(pack.Position, pack.Normal);
}

void HitMark::MarkLocalHit(int attacker) {
  const Corvel& corvel = Corvel::Get();
  const GameManager* game = corvel.gameManager.Get();
  // The test for -1 matters when PlayerNetID is itself -1: equality alone would then credit the
  // local player with a hit that has no attacker.
  if (!game || game->PlayerNetID != attacker || attacker == -1) return;
  const PlayerManager* players = corvel.playerManager.Get();
  const CharacterSystem* character = players ? players->PlayingCharacter.Get() : nullptr;
  const CharacterInventory* items = character ? character->inventory.Get() : nullptr;
  const FPSItemEquipment* held = items ? items->FPSEquipment.Get() : nullptr;
  if (Crosshair* crosshair = held ? held->GetComponent<Crosshair>() : nullptr) crosshair->Hit();
}

void HitMark::ParticleFX(const Vector3& position, const Vector3& normal) {
  if (!HitFX || !world().Presents()) return;
  GameObject* effect = world().Instantiate(*HitFX, position, Quaternion::Identity());
  if (!effect) return;
  // A zero normal gives no direction to face, so the effect keeps its identity rotation.
  if (normal.SqrMagnitude() > 0) effect->transform().SetForward(normal);
  world().Destroy(effect, kEffectLifetime);
}

}  // namespace corvel
