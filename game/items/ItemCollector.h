#pragma once
// One inventory entry: an item definition of the registry with a count. Entries are shared by
// reference between the inventory, the equipment slots and the screens (std::shared_ptr).

#include "engine/core/Ref.h"
#include "game/items/ItemData.h"

namespace corvel {

struct ItemCollector {
  // The registry's definition, never a world pickup.
  Ref<ItemData> Item;
  int Num = 0;
  // Per-entry value (guns: rounds loaded); -1 = none.
  int NumTag = -1;
  bool Active = false;
  // Quick-use button showing this entry; -1 = none.
  int Shortcut = -1;
  // Sticker showing this entry; -1 = not equipped.
  int EquipIndex = -1;
  int EquipMod = -1;
  // The entry held in the hands.
  bool InUse = false;
  // Position in the list, rewritten every frame.
  int InventoryIndex = 0;
  int ItemIndex = 0;

  // Empties the entry; Num, Active and EquipMod stay as they are.
  void Clear();
};

}  // namespace corvel
