/*
 * Draws the rows anew on each OnGUI call and handles a click in the same pass, since the Button
 * call itself reports the press. Buy then goes from the player manager to the playing character
 * and its inventory, and does nothing if one of them is missing.
 */
#include "game/items/ItemShop.h"

#include "engine/core/FieldVisitor.h"
#include "engine/core/World.h"
#include "engine/ui/Gui.h"
#include "game/characters/CharacterSystem.h"
#include "game/core/Corvel.h"
#include "game/items/CharacterInventory.h"
#include "game/items/ItemData.h"
#include "game/match/PlayerManager.h"

namespace corvel {

namespace {

constexpr float kRowHeight = 80;

// The interface draws no pictures yet: the icon's place shows the name's first letter.
std::string IconStandIn(const ItemData& item) {
  if (item.ItemName.empty()) return "?";
  // A whole UTF-8 sequence, not its first byte.
  size_t length = 1;
  while (length < item.ItemName.size() && (static_cast<unsigned char>(item.ItemName[length]) & 0xC0) == 0x80) ++length;
  // A name that begins with é (bytes C3 A9) gives length 2, because A9 masked with C0 is 80.
  return item.ItemName.substr(0, length);
}

}  // namespace

void ItemShop::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v("Items", Items);
}

void ItemShop::OnGUI() {
  Gui& gui = world().Service<Gui>();
  for (size_t k = 0; k < Items.size(); ++k) {
    ItemData* item = Items[k].Get();
    if (!item) continue;
    // The row follows the list index, so an empty entry leaves a gap: index 2 is drawn at y = 160.
    const float y = kRowHeight * static_cast<float>(k);
    gui.Label({10, y, 50, 50}, IconStandIn(*item));
    gui.Label({80, y, 200, 50}, item->ItemName);
    if (gui.Button({400, y, 100, 50}, "Buy")) Buy(item);
  }
}

void ItemShop::Buy(ItemData* item) {
  if (!item) return;
  const PlayerManager* players = Corvel::Get().playerManager.Get();
  CharacterSystem* playing = players ? players->PlayingCharacter.Get() : nullptr;
  if (CharacterInventory* inventory = playing ? playing->inventory.Get() : nullptr)
    inventory->AddItemByItemData(item, 1, -1, -1);
}

}  // namespace corvel
