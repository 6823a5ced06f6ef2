#include "game/items/CharacterItemDroper.h"

#include "engine/core/FieldVisitor.h"
#include "engine/core/World.h"
#include "game/characters/CharacterSystem.h"
#include "game/core/Corvel.h"
#include "game/core/GameManager.h"
#include "game/items/CharacterInventory.h"
#include "game/items/InventoryText.h"
#include "game/items/ItemBackpack.h"
#include "game/items/ItemData.h"
#include "game/items/ItemManager.h"

namespace corvel {

void CharacterItemDroper::Fields(FieldVisitor& v) {
  net::NetworkBehaviour::Fields(v);
  v("DropSplit", DropSplit);
  v("Backpack", Backpack);
  v("character", character);
}

void CharacterItemDroper::NetOperations(net::NetOperationTable& t) {
  net::NetworkBehaviour::NetOperations(t);
  t.Command("CmdDropItem", &CharacterItemDroper::CmdDropItem, 0);
}

void CharacterItemDroper::Start() { Character(); }

void CharacterItemDroper::Update() {
  // Alive again (a respawn): its next death drops again.
  if (dropped_ && IsServer())
    if (const CharacterSystem* c = Character(); c && c->HP != 0) dropped_ = false;
}

CharacterSystem* CharacterItemDroper::Character() {
  if (!character) character = GetComponent<CharacterSystem>();
  return character.Get();
}

void CharacterItemDroper::DropItem() {
  CharacterSystem* c = Character();
  if (!c || !c->inventory) return;
  // The local player's own character: the user ids match, as for its driving copy.
  const GameManager* game = Corvel::Get().gameManager.Get();
  if (!game || c->UserID.Get().empty() || game->UserID != c->UserID.Get() || c->NetID == -1) return;
  CmdDropItem(c->inventory->GetItemDataText());
}

void CharacterItemDroper::CmdDropItem(std::string itemdata) {
  if (SendCommand(&CharacterItemDroper::CmdDropItem, "CmdDropItem", itemdata)) return;
  CharacterSystem* c = Character();
  if (CommandSender()) {
    if (!c || c->HP != 0) return RefuseClaim("CmdDropItem", "its character is alive");
    if (dropped_) return RefuseClaim("CmdDropItem", "this death's items were dropped already");
    CharacterInventory* carried = c->inventory.Get();
    if (!carried) return RefuseClaim("CmdDropItem", "its character carries nothing");
    // The text is the client's word; the server's account says what there is to drop.
    dropped_ = true;
    const std::string account = carried->GetItemDataText();
    // What lies on the ground is no longer carried: it cannot be dropped a second time.
    if (carried->IsLedger()) carried->RemoveAllItem();
    return Drop(account);
  }
  if (dropped_) return;
  dropped_ = true;
  Drop(itemdata);
}

void CharacterItemDroper::Drop(const std::string& itemdata) {
  const inventory_text::ParsedItems parsed = inventory_text::ParseItems(itemdata, true);
  // Nothing carried leaves nothing behind, not even an empty bag.
  if (!parsed.usable || parsed.entries.empty()) return;
  const Vector3 at = transform().Position();
  if (!DropSplit) {
    if (Backpack) ItemBackpack::SpawnBag(*Backpack, at, itemdata);
    return;
  }
  const ItemManager* registry = Corvel::Get().itemManager.Get();
  if (!registry) return;
  // Every entry lands on the same point.
  for (const inventory_text::ItemEntry& entry : parsed.entries) {
    if (entry.key.empty() || entry.num < 1) continue;
    if (const ItemData* item = registry->GetItemDataByID(entry.key))
      ItemData::SpawnDrop(*item, at, Quaternion::Identity(), entry.numTag, entry.num);
  }
}

}  // namespace corvel
