/*
 * Carries a bag's contents as one text, which SpawnBag sets before the copy goes on the network
 * and Pickup offers to the character by message.
 */
#include "game/items/ItemBackpack.h"

#include "engine/core/FieldVisitor.h"
#include "engine/core/World.h"

namespace corvel {

void ItemBackpack::Fields(FieldVisitor& v) {
  ItemData::Fields(v);
  v("SyncItemdata", SyncItemdata);
}

void ItemBackpack::Messages(MessageTable& t) { ItemData::Messages(t); }

void ItemBackpack::Pickup(GameObject* character) {
  if (!character || !IsAlive()) return;
  // A bag with a network identity is handled on the server only.
  if (Identity() && !IsServer()) return;
  ItemBackpack* self = this;
  // Sent before RemoveItem, while the bag and its text are still there for the receiver.
  character->SendMessage("PickupItemBackpackCallback", self, SendMessageOptions::RequireReceiver);
  RemoveItem();
}

ItemBackpack* ItemBackpack::SpawnBag(const ItemBackpack& bag, const Vector3& position, const std::string& itemdata) {
  ItemBackpack* copy = nullptr;
  const bool spawned = SpawnCopy(bag.world(), bag.gameObject(), position, Quaternion::Identity(), [&](GameObject& go) {
    copy = go.GetComponent<ItemBackpack>();
    if (copy) copy->SyncItemdata = itemdata;
    // Returning false makes SpawnCopy destroy a copy that has no ItemBackpack.
    return copy != nullptr;
  }) != nullptr;
  return spawned ? copy : nullptr;
}

}  // namespace corvel
