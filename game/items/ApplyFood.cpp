/*
 * Applies a consumable once, in Start, to the components on the root of its hierarchy, then
 * destroys its own object.
 */
#include "game/items/ApplyFood.h"

#include "engine/core/FieldVisitor.h"
#include "engine/core/World.h"
#include "game/characters/CharacterLiving.h"
#include "game/characters/HumanCharacter.h"

namespace corvel {

void ApplyFood::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v("DrinkPlus", DrinkPlus);
  v("HealthPlus", HealthPlus);
  v("FoodPlus", FoodPlus);
  v("WaterPlus", WaterPlus);
}

void ApplyFood::Start() {
  // The lookup begins at the root, so the object must already sit under the character when Start
  // runs.
  GameObject& root = transform().Root().gameObject();
  if (auto* human = root.GetComponent<HumanCharacter>()) {
    if (HealthPlus > 0) human->UseHeal(HealthPlus);
    if (DrinkPlus > 0) human->UsePill(DrinkPlus);
  }
  if (auto* living = root.GetComponent<CharacterLiving>()) {
    if (FoodPlus > 0) living->Eating(FoodPlus);
    if (WaterPlus > 0) living->Drinking(WaterPlus);
  }
  // Reached whether or not the root had either component, so an object under another root goes
  // too.
  world().Destroy(&gameObject());
}

int ApplyFood::EffectAmount(ConsumableEffect effect) const {
  switch (effect) {
    case ConsumableEffect::Heal: return HealthPlus;
    case ConsumableEffect::Pill: return DrinkPlus;
    case ConsumableEffect::Food: return FoodPlus;
    case ConsumableEffect::Water: return WaterPlus;
  }
  return 0;
}

}  // namespace corvel
