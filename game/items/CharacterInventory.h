#pragma once
// What one character (or one store) carries: an ordered list of entries with stacking and a slot
// limit, the two text forms of the list, drops to the ground and trades with a second inventory
// through the server; and the body half: entries shown on stickers (equipped), the one entry held
// in the hands with its first-person object, and the equipment text by which the other peers
// rebuild the models they see.
//
// Authority. The entry list lives on the peer that drives the character (its owner; the server
// for bots and stores) and only that peer equips and makes models; every other copy learns the
// equipment from the synchronised StickerTextData. On the server, the copy of a character that a
// remote client owns keeps a ledger: an upper bound of what the owner can hold, fed with all the
// server hands over and spent by every command that drops, trades or shows an item. A claim the
// ledger does not cover is refused and changes nothing.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/net/NetworkBehaviour.h"
#include "engine/net/SyncVar.h"
#include "game/items/ConsumableEffect.h"
#include "game/items/EquipType.h"
#include "game/items/InventoryLedger.h"
#include "game/items/ItemCollector.h"
#include "game/items/ItemDataPackage.h"

namespace corvel {

class CharacterSystem;
class FPSItemEquipment;
class FPSWeaponEquipment;
class ItemData;
class ItemEquipment;
class ItemManager;
class ItemSticker;
class PlayerView;
class Transform;
namespace inventory_text {
struct ParsedItems;
}

using Collector = std::shared_ptr<ItemCollector>;

class CharacterInventory : public net::NetworkBehaviour {
public:
  Ref<CharacterSystem> character;
  // Bare hands, held when nothing else is.
  Ref<FPSItemEquipment> DefaultHand;
  std::vector<Ref<ItemSticker>> itemStickers;
  std::vector<Collector> Items;
  Ref<PlayerView> playerView;
  Ref<FPSItemEquipment> FPSEquipment;
  Ref<ItemEquipment> TDEquipment;
  net::SyncVar<std::string> StickerTextData{this, "", &CharacterInventory::OnInventoryChanged};
  bool Toggle = false;
  std::vector<ItemDataPackage> StarterItems;
  net::SyncVar<int> UpdateCount{this, 0};
  bool Limited = false;
  int LimitedSlot = 30;
  bool IsReady = false;
  Ref<ItemSticker> FPSObject;
  Ref<Transform> Pointer;
  bool EquipStarter = false;
  Ref<CharacterInventory> PeerTrade;
  Ref<ItemSticker> stickerTarget;
  Collector previousPrimaryItem;
  Collector collectorAttachedTemp;
  int LateUpdateCount = 0;

  CharacterInventory();

  void Fields(FieldVisitor& v) override;
  static void Messages(MessageTable& t);
  static void NetOperations(net::NetOperationTable& t);
  const net::NetOperationTable& Operations() const override { return net::NetOperationTable::Of<CharacterInventory>(); }

  void Awake() override;
  void Start() override;
  void Update() override;
  void LateUpdate() override;

  // ---- adding (each gives the entry that received the items, or null) ----
  Collector AddItemByItemData(ItemData* item, int num, int numtag, int shortcut);
  Collector AddItemByItemDataNoLimit(ItemData* item, int num, int numtag, int shortcut);
  Collector AddItemByIndex(int index, int num, int numtag);
  Collector AddItemByCollector(const ItemCollector& item);
  Collector AddItemByCollector(const ItemCollector& item, int num, int shortcut);
  Collector AddItemByCollector(const ItemCollector& item, int num);
  bool AddItemTest(const ItemData* itemdata, int num) const;
  bool AddItemTest(const ItemCollector& item, int num) const;
  void SetItemsFromText(const std::string& itemdatatext);
  void AddItemFromText(const std::string& itemdatatext);
  void SetupStarterItem();
  void ApplyStarterItem();

  // ---- removing (num >= 1; true when an entry was found and had items) ----
  bool RemoveItem(const ItemData* itemdata, int num);
  bool RemoveItemByCollector(const Collector& itemcollector, int num);
  bool RemoveItemByIndex(int index, int num);
  bool RemoveItemByCollectorIndex(int index, int num);
  void RemoveAllItem();

  // ---- queries ----
  int GetItemNum(const ItemData* itemdata) const;
  int GetItemNumByIndex(int index) const;
  bool CheckItem(const ItemData* itemdata, int num) const;
  bool CheckItemByIndex(int index, int num) const;
  Collector GetItemCollectorByItemIndex(int index) const;
  Collector GetItemCollectorByShortCutIndex(int index) const;
  Collector GetItemCollectorByEquipIndex(int index) const;
  Collector GetLatestItemCollector() const;
  std::string GetItemDataText() const;
  std::vector<Collector> GetAllItemAround(float radius) const;

  // ---- dropping: what was actually removed goes to the ground ----
  void DropItem(const ItemData* itemdata, int num, int numtag);
  void DropItemByCollector(const Collector& item, int num);
  bool DropItemBySticker(const ItemSticker* sticker);
  bool DropItemBySameEquipType(const ItemData* itemdata);
  void PickUpAllAround(float radius);

  // ---- shortcuts and moves between entries ----
  void SwarpShortcut(ItemCollector& item1, ItemCollector& item2);
  static void CopyShortcut(ItemCollector& item, const ItemCollector& source);
  void DeleteShortcut(const Collector& itemCollector, int shortcut);
  static void CopyCollector(ItemCollector& item, const ItemCollector& source);
  void SwarpCollector(ItemCollector& item1, ItemCollector& item2);
  void putCollector(const std::string& itemid, int invid, int num, int numtag);
  void PutCollector(const ItemCollector& item, int invindex);

  // ---- trading with PeerTrade through the server ----
  void AddItemByCollectorSync(const ItemCollector& item);
  void AddItemByCollectorSync(const ItemCollector& item, int num, int shortcut);
  void RemoveItemByCollectorSync(const Collector& itemcollector, int num);
  void PutCollectorSync(const ItemCollector& item, int invindex);

  void CmdAddItemSync(std::string itemid, int num, int numtag, int shortcut);
  void CmdRemoveItemSync(int index, int num);
  void CmdDropitem(std::string itemid, int numtag, int num, Vector3 position, Quaternion rotation);
  void CmdPutCollector(std::string itemid, int invid, int num, int numtag);
  void CmdUpdateOtherInventory(std::string text);

  // ---- equipping on stickers ----
  void EquipItemByCollector(const Collector& itemCollector);
  void EquipItem(const Collector& itemCollector);
  bool EquipItemToStickerByCollector(const Collector& itemCollector, const std::string& tag);
  bool EquipItem(const Collector& itemCollector, const std::string& tag);
  bool EquipItemToStickerByCollector(const Collector& itemCollector, ItemSticker* sticker);
  void EquipItemByItemIndex(int index);
  void AutoEquiping(const ItemData* itemdata);
  void UnEquipItem(const Collector& itemCollector);
  void RemoveEquipItemByCollector(const Collector& item);
  void SwapEquppedSticker(ItemSticker* sticker1, ItemSticker* sticker2);
  ItemSticker* GetItemSticker(EquipType type, const std::string& tag) const;
  ItemSticker* GetStickerByItemCollector(const Collector& collector) const;

  // ---- the held item ----
  void ToggleUseEquipped(const Collector& collector);
  void EquipPrimaryItem(const Collector& itemCollector);
  void ToggleInUseEquipped();
  void EquipPreviousPrimary();
  void UpdatePrimaryInUse();
  void AttachFPSItemView(FPSItemEquipment* item);
  void AttachFPSItemViewAndCollector(FPSItemEquipment* item, const Collector& itemcollector);
  static void SaveDataToItemCollector(FPSWeaponEquipment* fpsprefab, const Collector& item);
  bool IsFreeHanded() const;
  void MeleeMode();
  void FreeHandsChecker();
  void IsPrimaryCollectorStillExist();
  int GetCollectorFPSindex() const;
  void EquipmentOnAction(Vector3 direction, uint8_t num, uint8_t spread, uint8_t seed);
  void OnViewChanged();

  // ---- models ----
  void AttachSticker(ItemSticker* sticker, ItemEquipment* equip);
  void RemoveSticker(ItemSticker* sticker);
  void RemoveEquippedItem(ItemSticker* sticker);
  void UnEquippedItem(ItemSticker* sticker);
  void RemovePrimaryEquip(const Collector& item);
  void clearEquippedIndex(int slot);
  void clearUsedEquipped();

  // ---- the equipment text ----
  std::string GenStickerTextData() const;
  void onReceivedStickers(const std::string& text);
  void OnInventoryChanged(const std::string& text);
  void UpdateStickerToServer(const std::string& text);
  void UpdateInventoryToAll();

  // ---- the server's account ----
  // This copy drives the character (its owner, or the server for ownerless characters and stores),
  // or nothing is networked.
  bool DrivenHere() const;
  // The server's copy of a character a remote client owns: its list is the ledger.
  bool IsLedger() const;
  // Server: the items about to be handed to the owner, added to the ledger (no-op elsewhere).
  void LedgerAdd(ItemData* item, int num, int numtag);
  void LedgerAddText(const std::string& itemdatatext);
  // Server: whether a consumption command of the owner may apply `amount` of `effect` (always on
  // trusted copies); spends one fitting consumable of the ledger when its credit does not cover it.
  bool SpendOnEffect(ConsumableEffect effect, int amount);
  // Server: whether the owner may be using the item of registry index `itemIndex` in its hands:
  // a hand slot shows it (by the equipment text it sent) and the ledger holds it (always on
  // trusted copies).
  bool HoldsInHands(int itemIndex) const;
  // Server: whether the owner may use `item` once (placing or throwing it): the ledger holds it,
  // and one of `used` (what a use takes: normally the item itself; none takes nothing), which it
  // then spends. Always on trusted copies, which spend nothing here.
  bool SpendOnUse(const ItemData& item, const ItemData* used);
  // Server: whether the owner's gun of registry index `itemIndex` has a round for one more shot,
  // by the ledger's copy of its entry (its NumTag is the magazine), which it then spends. The
  // owner reloads without telling: a shot on an empty magazine is covered by one reload's worth
  // of the ammunition the ledger holds, which is spent then. Always on trusted copies.
  bool SpendOnShot(int itemIndex);

  ItemManager* Registry() const;
  int OccupiedCount() const;
  size_t StickerCount() const { return itemStickers.size(); }

private:
  friend class InventoryLedger;
  enum class AutoEquipRule { Never, WhenAutoEquip, WhenAutoEquipOrToggle };

  Collector Add(ItemData* item, int num, int numtag, int shortcut, bool limited, AutoEquipRule rule);
  // Removes up to `num` from the entry; the amount removed (0: nothing was there).
  int RemoveFromEntry(const Collector& entry, int num);
  Collector FirstOfKind(const ItemData* itemdata) const;
  void RaiseUpdate();
  void SendEquipment();
  void PutOn(const Collector& itemCollector, ItemSticker& sticker);
  void LogTextWarnings(const std::vector<std::string>& warnings, const char* what) const;
  // The entries of a read item text whose keys the registry knows, marked as read from text.
  void AddParsedItems(ItemManager& registry, const inventory_text::ParsedItems& parsed, bool withShortcuts);

  InventoryLedger ledger_{*this};
  // Changes of this copy; unlike UpdateCount, never overwritten by the server's value.
  uint64_t changes_ = 0;
  uint64_t changesSent_ = 0;
  // The owner's last equipment text and when it went (it is resent until the server shows it;
  // the server's copy reaches the owner within the one-second send interval).
  static constexpr float kEquipmentResendSeconds = 2;
  std::string sentText_;
  float sentAt_ = 0;
};

}  // namespace corvel
