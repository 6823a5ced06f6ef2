/*
 * Finds its sound source and its wearer in Start, then plays the sound and applies the switch
 * state on each Action.
 */
#include "game/items/ItemToggleEquipment.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "game/characters/CharacterSystem.h"

namespace corvel {

void ItemToggleEquipment::Fields(FieldVisitor& v) {
  ItemEquipment::Fields(v);
  v("character", character);
  v("ItemToggle", ItemToggle);
  v("IsActive", IsActive);
  v("audioSource", audioSource);
  v("SoundFire", SoundFire);
  v("DamageSound", DamageSound);
}

void ItemToggleEquipment::Start() {
  if (!audioSource) audioSource = GetComponent<AudioSource>();
  // The character is looked for on the root of the hierarchy, so the model has to be attached
  // before Start runs.
  if (!character) character = transform().Root().gameObject().GetComponent<CharacterSystem>();
  if (CharacterSystem* owner = character.Get()) owner->DamageSound = DamageSound;
}

void ItemToggleEquipment::Action(Vector3, uint8_t, uint8_t, uint8_t) {
  if (AudioSource* source = audioSource.Get(); source && source->IsActiveAndEnabled()) source->PlayOneShot(SoundFire);
  // Applies IsActive without flipping it, so repeated calls leave the object in the same state
  // until the flag is changed elsewhere.
  if (GameObject* toggled = ItemToggle.Get()) toggled->SetActive(IsActive);
}

}  // namespace corvel
