/*
 * Lists an item kind's fields and messages, and moves items into and out of the world. SpawnDrop
 * copies a definition and sends it through SpawnCopy, which ItemBackpack uses too; Pickup hands a
 * lying item to a character and then destroys it. A copy that fails its setup or its spawn is
 * destroyed again, so callers get a spawned object or null.
 */
#include "game/items/ItemData.h"

#include "engine/core/FieldVisitor.h"
#include "engine/core/World.h"
#include "engine/net/NetworkServer.h"
#include "engine/net/NetworkSystem.h"
#include "game/items/CharacterInventory.h"
#include "game/items/FPSItemEquipment.h"
#include "game/items/ItemEquipment.h"

namespace corvel {

void ItemData::Fields(FieldVisitor& v) {
  net::NetworkBehaviour::Fields(v);
  v("ImageSprite", ImageSprite);
  v("ItemName", ItemName);
  v("ItemNamech", ItemNamech);
  v("Description", Description);
  v("Descriptionch", Descriptionch);
  v("Price", Price);
  v("Stack", Stack);
  v("UniqueItem", UniqueItem);
  v("HideOnUse", HideOnUse);
  v("ItemFPS", ItemFPS);
  v("ItemEquip", ItemEquip);
  v("Quantity", Quantity);
  v("NumTag", NumTag);
  v("SoundPickup", SoundPickup);
  v("ItemID", ItemID);
  v("ItemIndex", ItemIndex);
  v("SavePreviousUse", SavePreviousUse);
}

void ItemData::Messages(MessageTable& t) {
  // Pickup is virtual, so the same message reaches ItemBackpack's override on a bag.
  t.On("Pickup", &ItemData::Pickup);
  t.On("GetInfo", &ItemData::GetInfo);
}

void ItemData::NetOperations(net::NetOperationTable& t) { net::NetworkBehaviour::NetOperations(t); }

void ItemData::Pickup(GameObject* character) {
  if (!character || !IsAlive()) return;
  if (Identity() && !IsServer()) return;
  // Taking an item the inventory cannot hold would lose it: it stays where it lies.
  CharacterInventory* inventory = character->GetComponent<CharacterInventory>();
  if (!inventory || !inventory->AddItemTest(this, Quantity)) return;
  // The receiver gets this very object, so the message must go out before the item is removed.
  character->SendMessage("PickupItemCallback", this, SendMessageOptions::RequireReceiver);
  RemoveItem();
}

void ItemData::SetupDrop(int numtag, int num) {
  NumTag = numtag;
  Quantity = num;
}

void ItemData::RemoveItem() { world().Destroy(&gameObject()); }

void ItemData::GetInfo() {}

ItemData* ItemData::SpawnDrop(const ItemData& definition, const Vector3& position, const Quaternion& rotation,
                              int numtag, int num) {
  ItemData* item = nullptr;
  // Set before the spawn, so the spawn message carries the count and the tag.
  auto setup = [&](GameObject& copy) {
    item = copy.GetComponent<ItemData>();
    if (item) item->SetupDrop(numtag, num);
    return item != nullptr;
  };
  // The setup has already filled `item` when a spawn fails, and by then the copy is destroyed; the
  // result of SpawnCopy decides whether the pointer may be returned.
  return SpawnCopy(definition.world(), definition.gameObject(), position, rotation, setup) ? item : nullptr;
}

GameObject* ItemData::SpawnCopy(World& world, const GameObject& prototype, const Vector3& position,
                                const Quaternion& rotation, const std::function<bool(GameObject&)>& setup) {
  GameObject* copy = world.Instantiate(prototype, position, rotation);
  if (!copy) return nullptr;
  // A missing setup counts as success. When a setup returns false, the copy is never offered to
  // the server.
  if ((setup && !setup(*copy)) || !net::NetworkSystem::Of(world).Server().Spawn(copy)) {
    world.Destroy(copy);
    return nullptr;
  }
  return copy;
}

}  // namespace corvel
