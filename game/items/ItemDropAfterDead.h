#pragma once
// Extra loot a character or an animal leaves when it dies: by chance, one item of a list with its
// own count, somewhere in the area of the object's scale.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"

namespace corvel {

class ItemData;

class ItemDropAfterDead : public Component {
public:
  // Chance of a drop, 0..1.
  float DropRate = 1;
  std::vector<Ref<ItemData>> Item;
  // Count per item of Item; made all 1 when shorter than Item.
  std::vector<int> DropNum;
  Vector3 Offset{0, 0.1f, 0};

  void Fields(FieldVisitor& v) override;
  void Start() override;

  // Server (the death hooks call it there): rolls for the drop and spawns one item, chosen
  // uniformly, with its count from DropNum.
  void DropItem();
};

}  // namespace corvel
