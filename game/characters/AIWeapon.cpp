/*
 * Reacts to the "OnAttached" message by remembering the attached weapon and changing its settings
 * for use by a bot. The bot is looked up on the root object, since this component may sit further
 * down the hierarchy.
 */
#include "game/characters/AIWeapon.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "game/characters/AICharacterShooterNav.h"
#include "game/items/FPSWeaponEquipment.h"

namespace corvel {

void AIWeapon::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v("EquippedWeapon", EquippedWeapon);
}

void AIWeapon::Messages(MessageTable& t) { t.On("OnAttached", &AIWeapon::OnAttached); }

void AIWeapon::OnAttached(GameObject* item) {
  auto* weapon = item ? item->GetComponent<FPSWeaponEquipment>() : nullptr;
  // An item without a weapon component, or no item, clears the field.
  EquippedWeapon = weapon;
  if (!weapon) return;
  weapon->InfinityAmmo = true;
  weapon->Hide(false);
  weapon->IsVisible = false;
  if (AudioSource* audio = weapon->audioSource.Get()) audio->SetEnabled(false);
  if (auto* bot = transform().Root().gameObject().GetComponent<AICharacterShooterNav>(); bot && bot->Pointer)
    weapon->Pointer = bot->Pointer;
}

}  // namespace corvel
