#pragma once
// An attachment point of a character's model (helmet, armour, holsters, the hand, the
// first-person holder). The inventory puts item models under it as children.

#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/math/Vector3.h"
#include "game/items/EquipType.h"

namespace corvel {

class ItemEquipment;
struct ItemCollector;

class ItemSticker : public Component {
public:
  // Position among the inventory's stickers, set when the inventory wakes.
  int Index = 0;
  EquipType equipType = EquipType::None;
  std::shared_ptr<ItemCollector> itemCollector;
  std::string Tag;
  // Euler angles (degrees) added to the sticker's rotation for a model made on it.
  Vector3 RotationOffset;
  // Registry index of the item shown; -1 = nothing.
  int ItemIndex = -1;
  bool IsVisible = true;

  void Fields(FieldVisitor& v) override;

  // Draws or hides every model under the sticker.
  void Visible(bool visible);
  // The model on the first child, or null.
  ItemEquipment* GetEquipped() const;
  bool IsEmpty() const;
};

}  // namespace corvel
