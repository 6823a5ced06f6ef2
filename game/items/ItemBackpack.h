#pragma once
// A bag of items left on the ground (a dead character's things): whoever picks it up receives its
// whole list. The list is kept on the server only, as an item data text.

#include <string>
#include <vector>

#include "game/items/ItemCollector.h"
#include "game/items/ItemData.h"

namespace corvel {

class ItemBackpack : public ItemData {
public:
  // Created empty; the contents are SyncItemdata.
  std::vector<ItemCollector> Items;
  // Server: the bag's contents in the item data text format.
  std::string SyncItemdata;

  void Fields(FieldVisitor& v) override;
  static void Messages(MessageTable& t);
  const net::NetOperationTable& Operations() const override { return net::NetOperationTable::Of<ItemBackpack>(); }

  // Server: the character takes the whole bag. The first pick-up destroys the bag at once, so a
  // second one in the same frame finds nothing to take.
  void Pickup(GameObject* character) override;

  // Server: a networked copy of the bag `bag` at `position` holding `itemdata`.
  static ItemBackpack* SpawnBag(const ItemBackpack& bag, const Vector3& position, const std::string& itemdata);
};

}  // namespace corvel
