/*
 * Drops an entry's item reference and sets its tag and slot numbers back to -1.
 */
#include "game/items/ItemCollector.h"

namespace corvel {

void ItemCollector::Clear() {
  Item.Reset();
  InUse = false;
  NumTag = -1;
  Shortcut = -1;
  EquipIndex = -1;
  InventoryIndex = -1;
  ItemIndex = -1;
}

}  // namespace corvel
