/*
 * Works through ItemSets in order on the server, adding the next set to the bot's inventory each
 * time a wait runs out. Update keeps the clock and the position in the list, while GiveSet fills
 * the inventory and draws the following wait, so the two share TimeWait.
 */
#include "game/characters/AIItemStarter.h"

#include "engine/core/FieldVisitor.h"
#include "engine/core/World.h"
#include "game/characters/AICharacterShooterNav.h"
#include "game/characters/CharacterSystem.h"
#include "game/items/CharacterInventory.h"
#include "game/items/ItemData.h"

namespace corvel {

void AIItemStarter::Fields(FieldVisitor& v) {
  NetworkBehaviour::Fields(v);
  v("character", character);
  v("ai", ai);
  v("ItemSets", ItemSets);
  v("TimeWait", TimeWait);
  v("timeTmp", timeTmp);
  v("CurrentSet", CurrentSet);
}

void AIItemStarter::Start() {
  if (!character) character = GetComponent<CharacterSystem>();
  if (!ai) ai = GetComponent<AICharacterShooterNav>();
  TimeWait = world().Rand().Range(TimeWait / 2, TimeWait);
  timeTmp = world().Time().Time();
}

void AIItemStarter::Update() {
  if (!IsServer() || CurrentSet >= static_cast<int>(ItemSets.size())) return;
  const float now = world().Time().Time();
  if (now - timeTmp < TimeWait) return;
  // CurrentSet moves on only after a successful GiveSet. A failed one leaves it and TimeWait
  // alone, and since the clock restarts either way, the same set is tried again after the same
  // wait.
  if (GiveSet(ItemSets[static_cast<size_t>(CurrentSet)])) {
    ++CurrentSet;
    if (ai) ai->Fighting = true;
  }
  timeTmp = now;
}

bool AIItemStarter::GiveSet(const ItemSet& set) {
  CharacterSystem* self = character.Get();
  CharacterInventory* items = self ? self->inventory.Get() : nullptr;
  if (!items) return false;
  // A NextTime of 60 gives a wait of 60 to 90 seconds.
  TimeWait = set.NextTime + world().Rand().Range(0.0f, set.NextTime / 2);
  if (set.RandomEquipOne) {
    if (!set.Items.empty()) {
      const int pick = world().Rand().Range(0, static_cast<int>(set.Items.size()));
      items->AddItemByItemData(set.Items[static_cast<size_t>(pick)].Get(), 1, -1, -1);
    }
  } else {
    for (const Ref<ItemData>& item : set.Items) items->AddItemByItemData(item.Get(), 1, -1, -1);
  }
  items->IsReady = true;
  items->CmdUpdateOtherInventory(items->GenStickerTextData());
  return true;
}

}  // namespace corvel
