/*
 * Numbers the item definitions in Awake and answers later lookups from those numbers. Searches by
 * key or name produce an index, and GetItem turns it into the definition, so a failed search ends
 * as null. Start then hands the networked templates to the session. Placing follows a chain from
 * key to definition, to its first-person template, to that template's FPSItemPlacing and the
 * prefab named there; the instance is spawned first and gets its ids afterwards. Lookups by key
 * work only once Awake has written the keys.
 */
#include "game/items/ItemManager.h"

#include "engine/core/FieldVisitor.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/net/NetworkIdentity.h"
#include "engine/net/NetworkManager.h"
#include "engine/net/NetworkServer.h"
#include "engine/net/NetworkSystem.h"
#include "game/items/FPSItemEquipment.h"
#include "game/items/FPSItemPlacing.h"
#include "game/items/FPSItemThrow.h"
#include "game/items/FPSWeaponEquipment.h"
#include "game/items/ItemData.h"
#include "game/items/ItemEquipment.h"
#include "game/items/ObjectPlacing.h"
#include "game/items/ObjectSpawn.h"

namespace corvel {

void ItemManager::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v("ItemsList", ItemsList);
  v("Suffix", Suffix);
  v("itemCount", itemCount);
}

void ItemManager::Awake() {
  ItemEquipments.clear();
  for (size_t i = 0; i < ItemsList.size(); ++i) {
    ItemData* item = ItemsList[i].Get();
    // An empty slot is skipped but keeps its number, so later items don't shift: in a list of A,
    // empty, C, the last gets index 2 and, with the default Suffix, key "CV2".
    if (!item) continue;
    const int index = static_cast<int>(i);
    item->ItemID = Suffix + std::to_string(index);
    item->ItemIndex = index;
    FPSItemEquipment* fps = item->ItemFPS.Get();
    // An item without a first-person template still has its key and index, but gets no entry in
    // ItemEquipments, so GetFPSitem gives null for it.
    if (!fps) continue;
    fps->ItemIndex = index;
    fps->ItemID = item->ItemID;
    ItemEquipments[index] = fps;
    const GameObject& fpsObject = fps->gameObject();
    if (const auto* weapon = fpsObject.GetComponent<FPSWeaponEquipment>(); weapon && item->ItemEquip)
      item->ItemEquip->UsingType = weapon->UsingType;
    if (const auto* placing = fpsObject.GetComponent<FPSItemPlacing>(); placing && placing->Item) {
      // The placed prefab can be an ObjectSpawn that wraps another object. The key goes to the
      // wrapper and to the ObjectPlacing of the object inside, on the templates themselves.
      if (auto* wrapper = placing->Item->GetComponent<ObjectSpawn>()) {
        wrapper->ItemID = item->ItemID;
        if (wrapper->Item)
          if (auto* placed = wrapper->Item->GetComponent<ObjectPlacing>()) placed->ItemID.SetSilently(item->ItemID);
      }
    }
  }
}

void ItemManager::Start() {
  // Every peer registers the same templates in the same order: each definition, then the object
  // it places and the object it throws when those are networked.
  net::NetworkManager* session = net::NetworkManager::Get();
  if (!session) return;
  net::NetworkSystem& network = session->Network();
  auto add = [&](GameObject* prototype) {
    // Templates without a NetworkIdentity are left out, as are missing ones.
    if (!prototype || !prototype->GetComponent<net::NetworkIdentity>()) return;
    session->spawnPrefabs.push_back(prototype);
    network.RegisterSpawnable(prototype);
  };
  for (const Ref<ItemData>& item : ItemsList) {
    if (!item) continue;
    add(&item->gameObject());
    const FPSItemEquipment* fps = item->ItemFPS.Get();
    if (!fps) continue;
    if (const auto* placing = fps->gameObject().GetComponent<FPSItemPlacing>(); placing && placing->Item)
      add(placing->Item.Get());
    if (const auto* thrown = fps->gameObject().GetComponent<FPSItemThrow>(); thrown && thrown->Item)
      add(thrown->Item.Get());
  }
}

ItemData* ItemManager::GetItem(int index) const {
  // Accepts -1, so the result of a failed index search can be passed straight in. An empty slot
  // within the range gives null as well.
  if (index < 0 || static_cast<size_t>(index) >= ItemsList.size()) return nullptr;
  return ItemsList[static_cast<size_t>(index)].Get();
}

FPSItemEquipment* ItemManager::GetFPSitem(int index) const {
  // Uses find, which adds no entry for an unknown index.
  const auto it = ItemEquipments.find(index);
  return it == ItemEquipments.end() ? nullptr : it->second.Get();
}

int ItemManager::GetIndexByID(const std::string& itemid) const {
  for (size_t i = 0; i < ItemsList.size(); ++i)
    if (ItemsList[i] && ItemsList[i]->ItemID == itemid) return static_cast<int>(i);
  return -1;
}

int ItemManager::GetIndexByName(const std::string& itemname) const {
  for (size_t i = 0; i < ItemsList.size(); ++i)
    if (ItemsList[i] && ItemsList[i]->ItemName == itemname) return static_cast<int>(i);
  return -1;
}

// Compares by key and not by address, so a separate object carrying the same ItemID gets the same
// index.
int ItemManager::GetItemIndexByItemData(const ItemData* item) const { return item ? GetIndexByID(item->ItemID) : -1; }

ItemData* ItemManager::GetItemDataByID(const std::string& itemid) const { return GetItem(GetIndexByID(itemid)); }

// Takes a key and makes no copy: the caller gets the registry's own definition, and a change to it
// is seen by everyone who looks that item up.
ItemData* ItemManager::CloneItemDataByIndex(const std::string& itemID) const { return GetItemDataByID(itemID); }

ItemData* ItemManager::GetItemDataByName(const std::string& itemname) const {
  return GetItem(GetIndexByName(itemname));
}

ItemData* ItemManager::CloneItemData(const ItemData* item) const {
  return item ? GetItemDataByID(item->ItemID) : nullptr;
}

GameObject* ItemManager::PlacedTemplate(const std::string& itemid) const {
  const ItemData* item = GetItemDataByID(itemid);
  if (!item || !item->ItemFPS) return nullptr;
  const auto* placing = item->ItemFPS->gameObject().GetComponent<FPSItemPlacing>();
  return placing ? placing->Item.Get() : nullptr;
}

GameObject* ItemManager::SpawnPlaced(const GameObject& prefab, const Vector3& position, const Quaternion& rotation) {
  GameObject* object = world().Instantiate(prefab, position, rotation);
  // An instance the server could not spawn is destroyed again, so no copy stays behind in this
  // world alone.
  if (object && !net::NetworkSystem::Of(world()).Server().Spawn(object)) {
    world().Destroy(object);
    return nullptr;
  }
  return object;
}

void ItemManager::PlacingObject(const std::string& itemid, const Vector3& position, const Vector3& normal) {
  GameObject* prefab = PlacedTemplate(itemid);
  if (!prefab) return;
  GameObject* object = SpawnPlaced(*prefab, position, Quaternion::Identity());
  if (!object) return;
  // Only an object with an ObjectPlacing is turned to the normal and given its key; one without it
  // stays at the identity rotation.
  if (auto* placed = object->GetComponent<ObjectPlacing>()) {
    placed->transform().SetForward(normal);
    placed->SetItemID(itemid);
  }
}

void ItemManager::DirectPlacingObject(const std::string& itemid, const std::string& itemuid, const Vector3& position,
                                      const Quaternion& rotation) {
  GameObject* prefab = PlacedTemplate(itemid);
  if (!prefab) return;
  GameObject* object = SpawnPlaced(*prefab, position, rotation);
  if (!object) return;
  if (auto* placed = object->GetComponent<ObjectPlacing>()) {
    placed->SetItemID(itemid);
    // ItemStocker::Start copies this id into StockID and loads the contents stored under it, so a
    // restored box needs its old id by then.
    placed->SetItemUID(itemuid);
  }
}

}  // namespace corvel

