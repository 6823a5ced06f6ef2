#pragma once
// The third-person model of an item, shown on a sticker of the character's body; says which slot
// kind it fits. Weapon and toggle models override Action to replay a shot for onlookers.

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"
#include "game/items/EquipType.h"

namespace corvel {

class Transform;

class ItemEquipment : public Component {
public:
  EquipType itemType = EquipType::None;
  bool AutoToggle = false;
  bool AutoEquip = false;
  // Pose index the character takes when this model is attached; copied from the first-person
  // weapon's when the registry wakes.
  int UsingType = 0;
  // Share of a hit absorbed on the body part this model guards.
  float Armor = 0;
  int InventoryPlus = 0;
  Ref<Transform> EffectPoint;

  void Fields(FieldVisitor& v) override;

  virtual void Action(Vector3 direction, uint8_t num, uint8_t spread, uint8_t seed);
};

}  // namespace corvel
