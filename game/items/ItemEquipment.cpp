/*
 * Passes the model's settings to the field visitor and gives Action an empty default, so a model
 * that doesn't override it ignores a shot.
 */
#include "game/items/ItemEquipment.h"

#include "engine/core/FieldVisitor.h"
#include "engine/core/Transform.h"

namespace corvel {

void ItemEquipment::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v("itemType", itemType);
  v("AutoToggle", AutoToggle);
  v("AutoEquip", AutoEquip);
  v("UsingType", UsingType);
  v("Armor", Armor);
  v("InventoryPlus", InventoryPlus);
  v("EffectPoint", EffectPoint);
}

void ItemEquipment::Action(Vector3, uint8_t, uint8_t, uint8_t) {}

}  // namespace corvel
