/*
 * Keeps a character's item list, the models that show what it wears and holds, and the commands by
 * which its owner asks the server for changes. The peer that drives the character edits Items and
 * equips; for a remote client's character the server also keeps ledger_ and checks claims against
 * it. Equipping links an entry to a sticker, attaches a copy of the model and raises changes_,
 * upon which Update sends the visible stickers as text. Other peers turn that text back into
 * models in onReceivedStickers. Awake must number the stickers first, since entries and text both
 * refer to them by position.
 */
#include "game/items/CharacterInventory.h"

#include <algorithm>
#include <limits>

#include "engine/core/FieldVisitor.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/net/NetworkConnection.h"
#include "game/characters/CharacterSystem.h"
#include "game/characters/FPSCamera.h"
#include "game/characters/PlayerView.h"
#include "game/core/Corvel.h"
#include "game/core/GameManager.h"
#include "game/items/FPSItemEquipment.h"
#include "game/items/FPSWeaponEquipment.h"
#include "game/items/InventoryText.h"
#include "game/items/ItemData.h"
#include "game/items/ItemEquipment.h"
#include "game/items/ItemManager.h"
#include "game/items/ItemSticker.h"

namespace corvel {

namespace {

// Shared by the registration, the send and the refusal, so the three use one and the same name.
const char* const kEquipmentCommand = "CmdUpdateOtherInventory";
constexpr float kSendInterval = 1;

// Compares by ItemID rather than by pointer, so two objects with one ID count as the same kind.
// Null matches nothing, not even another null.
bool SameKind(const ItemData* a, const ItemData* b) { return a && b && a->ItemID == b->ItemID; }

// Destroys the direct children of `parent` that carry a T.
template <class T>
void DestroyChildrenWith(Transform& parent) {
  // Runs backwards because a destroyed child leaves the list at once. Going upwards, destroying
  // child 0 would move child 1 into its place and the loop would step over it.
  for (int i = parent.ChildCount() - 1; i >= 0; --i) {
    GameObject& child = parent.GetChild(i)->gameObject();
    if (child.GetComponent<T>()) child.world().Destroy(&child);
  }
}

bool IsWeaponHolster(EquipType type) {
  return type == EquipType::PrimaryGun || type == EquipType::SecondaryGun || type == EquipType::MeleeWeapon;
}

}  // namespace

CharacterInventory::CharacterInventory() { sendInterval_ = kSendInterval; }

void CharacterInventory::Fields(FieldVisitor& v) {
  net::NetworkBehaviour::Fields(v);
  v("character", character);
  v("DefaultHand", DefaultHand);
  v("itemStickers", itemStickers);
  v("playerView", playerView);
  v("FPSEquipment", FPSEquipment);
  v("TDEquipment", TDEquipment);
  v("StickerTextData", StickerTextData);
  v("Toggle", Toggle);
  v("StarterItems", StarterItems);
  v("UpdateCount", UpdateCount);
  v("Limited", Limited);
  v("LimitedSlot", LimitedSlot);
  v("IsReady", IsReady);
  v("FPSObject", FPSObject);
  v("Pointer", Pointer);
  v("EquipStarter", EquipStarter);
  v("PeerTrade", PeerTrade);
  v("stickerTarget", stickerTarget);
  v("LateUpdateCount", LateUpdateCount);
}

void CharacterInventory::Messages(MessageTable& t) { t.On("OnViewChanged", &CharacterInventory::OnViewChanged); }

void CharacterInventory::NetOperations(net::NetOperationTable& t) {
  net::NetworkBehaviour::NetOperations(t);
  t.Command("CmdAddItemSync", &CharacterInventory::CmdAddItemSync);
  t.Command("CmdRemoveItemSync", &CharacterInventory::CmdRemoveItemSync);
  t.Command("CmdDropitem", &CharacterInventory::CmdDropitem);
  t.Command("CmdPutCollector", &CharacterInventory::CmdPutCollector);
  t.Command(kEquipmentCommand, &CharacterInventory::CmdUpdateOtherInventory, 1);
}

// ---- lifecycle ------------------------------------------------------------------------------

void CharacterInventory::Awake() {
  if (!character) character = GetComponent<CharacterSystem>();
  if (!playerView) playerView = GetComponentInChildren<PlayerView>(true);
  // From the freshly built tree, inactive stickers included, so every peer numbers them alike.
  itemStickers.clear();
  // Both this and itemStickers may have been filled through Fields, so they are dropped and
  // rebuilt; the first FPSItemView sticker in tree order becomes the first-person holder.
  FPSObject.Reset();
  for (ItemSticker* sticker : gameObject().GetComponentsInChildren<ItemSticker>(true)) {
    // Taken before push_back, so Index equals the position in itemStickers: the fourth sticker
    // found gets 3. GetStickerByItemCollector and the equipment text both rely on this.
    sticker->Index = static_cast<int>(itemStickers.size());
    sticker->ItemIndex = -1;
    itemStickers.push_back(sticker);
    if (!FPSObject && sticker->equipType == EquipType::FPSItemView) FPSObject = sticker;
  }
}

void CharacterInventory::Start() {
  // Shots and throws leave from where the first-person camera aims.
  if (const PlayerView* view = playerView.Get())
    if (const FPSCamera* camera = view->FPSCamera.Get(); camera && camera->RayPointer) Pointer = camera->RayPointer;
  if (DrivenHere()) {
    if (EquipStarter) ApplyStarterItem();
    // Update sends changes only once IsReady is set, so it must become true here even for a
    // character without starter items.
    IsReady = true;
    return;
  }
  // Another peer drives the character: the list (on the server, the ledger) gets the same
  // starting items, and the models come from the equipment text alone.
  if (EquipStarter) SetupStarterItem();
  // A text that arrived before Start is shown now. If there is none yet, IsReady stays false and
  // Update shows the first one that comes.
  if (!StickerTextData.Get().empty()) onReceivedStickers(StickerTextData);
}

void CharacterInventory::Update() {
  // InventoryIndex is brought in line with the position in the list once per Update, so after a
  // removal it can be out of date until the next one.
  for (size_t i = 0; i < Items.size(); ++i) Items[i]->InventoryIndex = static_cast<int>(i);
  if (IsLedger()) ledger_.Observe();
  if (DrivenHere()) {
    // A client tells the server every change even with nobody around: the server checks the
    // shots it is asked to relay against the hands it knows.
    if (IsReady && character && (character->isSeeAround || !IsServer()) && changes_ != changesSent_) {
      // On the server a change waits here until isSeeAround is true. It is not lost meanwhile:
      // changes_ stays ahead of changesSent_, and several changes then go out as one text.
      SendEquipment();
    } else if (!IsServer() && !sentText_.empty() && StickerTextData.Get() != sentText_ &&
               world().Time().Time() - sentAt_ > kEquipmentResendSeconds) {
      // The text travels unreliably: until the server's copy shows it, it goes again.
      SendEquipment();
    }
  } else if (!IsReady && !StickerTextData.Get().empty() && StickerTextData.Get() != GenStickerTextData()) {
    // Serves a text that Start did not find. onReceivedStickers sets IsReady, so this branch
    // closes after the first one and later texts have to come in through OnInventoryChanged.
    onReceivedStickers(StickerTextData);
  }
}

void CharacterInventory::LateUpdate() {
  // Gives the default hand to an empty first-person holder whichever path emptied it, so the
  // methods that remove a model need not do it themselves.
  if (DrivenHere() && IsFreeHanded()) MeleeMode();
}

void CharacterInventory::SendEquipment() {
  // Not networked, or a client's character the server has not handed over yet: nothing to tell.
  if (!Identity() || !Identity()->IsSpawned() || !(IsServer() || HasAuthority())) return;
  // Recorded only after the guard has passed, so a change made before the character is able to
  // send stays pending and Update tries again.
  changesSent_ = changes_;
  LateUpdateCount = UpdateCount;
  sentText_ = GenStickerTextData();
  sentAt_ = world().Time().Time();
  CmdUpdateOtherInventory(sentText_);
}

// ---- who drives, who is trusted -------------------------------------------------------------

bool CharacterInventory::DrivenHere() const {
  const bool networked = Identity() && Identity()->IsSpawned();
  const CharacterSystem* c = character.Get();
  // Without a CharacterSystem there is no user to compare: an object outside the network is driven
  // locally, a spawned one by the server.
  if (!c) return !networked || IsServer();
  const GameManager* game = Corvel::Get().gameManager.Get();
  // A player's character is driven by the peer whose UserID matches, once it has a NetID. The test
  // for an empty UserID keeps a character without a user from matching a game that has none set
  // either.
  if (game && !c->UserID.Get().empty() && game->UserID == c->UserID.Get() && c->NetID != -1) return true;
  // A NetID of -1 leaves the driving to the server, or to this process when there is no network. A
  // character with another player's UserID and a NetID therefore gives false here, on the server
  // as well.
  return c->NetID == -1 && (!networked || IsServer());
}

// True on the server alone, and only for a character owned by a connection that is not local. For
// the others the spend and hold checks below answer true without looking at ledger_, so their true
// means no objection rather than something paid.
bool CharacterInventory::IsLedger() const {
  if (!IsServer() || !character) return false;
  const net::NetworkConnection* owner = ConnectionToClient();
  return owner && !owner->IsLocal();
}

// Does nothing for a character without a ledger, so a caller can report a gain without testing for
// that first. The item is resolved through the registry before it is credited.
void CharacterInventory::LedgerAdd(ItemData* item, int num, int numtag) {
  if (IsLedger()) ledger_.Give(Registry() ? Registry()->CloneItemData(item) : nullptr, num, numtag);
}

// The parsed entries are appended to what is there and ignore the slot limit, because
// AddParsedItems goes through AddItemByItemDataNoLimit.
void CharacterInventory::LedgerAddText(const std::string& itemdatatext) {
  if (IsLedger()) AddItemFromText(itemdatatext);
}

bool CharacterInventory::SpendOnEffect(ConsumableEffect effect, int amount) {
  if (!IsLedger()) return true;
  return ledger_.SpendOnEffect(effect, amount);
}

// Asks for two things: ledger_ counts at least one of the item, and a PrimaryUse sticker shows its
// index. For a client's character that sticker follows the equipment text, so a claim that
// overtakes its text is answered with false.
bool CharacterInventory::HoldsInHands(int itemIndex) const {
  if (!IsLedger()) return true;
  const ItemManager* registry = Registry();
  const ItemData* item = registry ? registry->GetItem(itemIndex) : nullptr;
  if (!item || ledger_.Holds(item->ItemID) < 1) return false;
  for (const Ref<ItemSticker>& sticker : itemStickers)
    if (sticker && sticker->equipType == EquipType::PrimaryUse && sticker->ItemIndex == itemIndex) return true;
  return false;
}

// The item in use must be held but is not consumed; only one unit of used is taken, and a null
// used costs nothing. Both holdings are tested before Take, so a refusal leaves the ledger
// unchanged.
bool CharacterInventory::SpendOnUse(const ItemData& item, const ItemData* used) {
  if (!IsLedger()) return true;
  if (ledger_.Holds(item.ItemID) < 1) return false;
  if (!used) return true;
  if (ledger_.Holds(used->ItemID) < 1) return false;
  ledger_.Take(used->ItemID, 1);
  return true;
}

// Charges one shot to the NumTag of the first entry of this gun, which serves as its magazine, and
// refills it from the reserve when it is empty. InfinityAmmo passes before the entry is even
// looked up; an item without an FPSWeaponEquipment is refused.
bool CharacterInventory::SpendOnShot(int itemIndex) {
  if (!IsLedger()) return true;
  const ItemManager* registry = Registry();
  const ItemData* item = registry ? registry->GetItem(itemIndex) : nullptr;
  const FPSItemEquipment* fps = item ? item->ItemFPS.Get() : nullptr;
  const auto* weapon = fps ? fps->gameObject().GetComponent<FPSWeaponEquipment>() : nullptr;
  if (!weapon) return false;
  if (weapon->InfinityAmmo) return true;
  const Collector gun = FirstOfKind(item);
  if (!gun) return false;
  // A negative tag means no magazine count has been set yet, so it starts from the weapon's Ammo,
  // held between 0 and AmmoMax. The inner max keeps the upper bound from falling below 0, which
  // std::clamp does not allow.
  if (gun->NumTag < 0) gun->NumTag = std::clamp(weapon->Ammo, 0, std::max(0, weapon->AmmoMax));
  if (gun->NumTag < 1) {
    const ItemData* used = weapon->ItemUsed.Get();
    // With AmmoMax 30 and 12 rounds in reserve, load is 12: the reserve drops to 0, the magazine
    // becomes 12, and 11 remain after this shot. With no reserve load is 0 and the shot is
    // refused. A weapon without ItemUsed refills to AmmoMax at no cost.
    const int load = used ? std::min(weapon->AmmoMax, ledger_.Holds(used->ItemID)) : weapon->AmmoMax;
    if (used && load > 0) ledger_.Take(used->ItemID, load);
    gun->NumTag = std::max(0, load);
  }
  if (gun->NumTag < 1) return false;
  --gun->NumTag;
  return true;
}

ItemManager* CharacterInventory::Registry() const { return Corvel::Get().itemManager.Get(); }

// putCollector can leave an entry whose Item is null; such an entry stays in the list but takes up
// no slot.
int CharacterInventory::OccupiedCount() const {
  int n = 0;
  for (const Collector& c : Items) n += (c && c->Item) ? 1 : 0;
  return n;
}

// UpdateCount is the counter exposed through Fields, while changes_ is what Update compares to
// decide on a send. A call too many costs one repeated text; a missing one leaves other peers with
// old equipment.
void CharacterInventory::RaiseUpdate() {
  UpdateCount = UpdateCount + 1;
  ++changes_;
}

void CharacterInventory::LogTextWarnings(const std::vector<std::string>& warnings, const char* what) const {
  for (const std::string& w : warnings) LogWarning(Str("Inventory '", Name(), "' ", what, ": ", w));
}

// ---- adding ---------------------------------------------------------------------------------

Collector CharacterInventory::Add(ItemData* item, int num, int numtag, int shortcut, bool limited,
                                  AutoEquipRule rule) {
  // Shared by the AddItemBy methods, which differ in whether the slot limit counts and when the
  // item is equipped. Returns the entry that now holds the item, or null when nothing was added.
  // The update is raised even then.
  RaiseUpdate();
  ItemManager* registry = Registry();
  if (!registry || !item || num < 1) return nullptr;
  // The entry will refer to what the registry returns, not to the object passed in; an item the
  // registry does not resolve is refused.
  ItemData* def = registry->CloneItemData(item);
  if (!def) return nullptr;
  if (def->Stack) {
    if (Collector same = FirstOfKind(def)) {
      // Added in 64 bits and capped, so 2147483000 plus 1000 gives 2147483647 instead of
      // overflowing. The stack keeps its old tag and shortcut, and since this comes before the
      // limit check it can grow in a full inventory.
      same->Num = static_cast<int>(std::min<int64_t>(int64_t{same->Num} + num, std::numeric_limits<int>::max()));
      return same;
    }
  }
  if (limited && Limited && OccupiedCount() >= LimitedSlot) return nullptr;
  auto entry = std::make_shared<ItemCollector>();
  entry->ItemIndex = registry->GetIndexByID(def->ItemID);
  entry->Item = def;
  entry->NumTag = numtag;
  entry->Shortcut = shortcut;
  entry->EquipIndex = -1;
  // An item that does not stack takes one unit per entry whatever num says: a call with 3 stores
  // 1. CmdAddItemSync charges the ledger by the same rule.
  entry->Num = def->Stack ? num : 1;
  Items.push_back(entry);
  if (const ItemEquipment* equip = def->ItemEquip.Get()) {
    const bool wanted = (rule == AutoEquipRule::WhenAutoEquip && equip->AutoEquip) ||
                        (rule == AutoEquipRule::WhenAutoEquipOrToggle && (equip->AutoEquip || equip->AutoToggle));
    // Has an effect only on the driving peer; elsewhere EquipItem returns at once and the models
    // follow the equipment text.
    if (wanted) EquipItemByCollector(entry);
  }
  return entry;
}

Collector CharacterInventory::AddItemByItemData(ItemData* item, int num, int numtag, int shortcut) {
  return Add(item, num, numtag, shortcut, true, AutoEquipRule::WhenAutoEquip);
}

Collector CharacterInventory::AddItemByItemDataNoLimit(ItemData* item, int num, int numtag, int shortcut) {
  return Add(item, num, numtag, shortcut, false, AutoEquipRule::Never);
}

Collector CharacterInventory::AddItemByIndex(int index, int num, int numtag) {
  ItemManager* registry = Registry();
  return Add(registry ? registry->GetItem(index) : nullptr, num, numtag, -1, true,
             AutoEquipRule::WhenAutoEquipOrToggle);
}

Collector CharacterInventory::AddItemByCollector(const ItemCollector& item) {
  return Add(item.Item.Get(), item.Num, item.NumTag, item.Shortcut, true, AutoEquipRule::WhenAutoEquipOrToggle);
}

Collector CharacterInventory::AddItemByCollector(const ItemCollector& item, int num, int shortcut) {
  return Add(item.Item.Get(), num, item.NumTag, shortcut, true, AutoEquipRule::WhenAutoEquip);
}

Collector CharacterInventory::AddItemByCollector(const ItemCollector& item, int num) {
  return Add(item.Item.Get(), num, item.NumTag, item.Shortcut, true, AutoEquipRule::WhenAutoEquip);
}

// Repeats the checks of Add in the same order without changing anything: a stack already present
// has room even when the slots are full. A change to the rules in Add has to be made here too.
bool CharacterInventory::AddItemTest(const ItemData* itemdata, int num) const {
  const ItemManager* registry = Registry();
  if (!registry || !itemdata || num < 1) return false;
  const ItemData* def = registry->CloneItemData(itemdata);
  if (!def) return false;
  if (def->Stack && FirstOfKind(def)) return true;
  return !Limited || OccupiedCount() < LimitedSlot;
}

bool CharacterInventory::AddItemTest(const ItemCollector& item, int num) const { return AddItemTest(item.Item.Get(), num); }

void CharacterInventory::SetItemsFromText(const std::string& itemdatatext) {
  RaiseUpdate();
  ItemManager* registry = Registry();
  if (!registry) return;
  const inventory_text::ParsedItems parsed = inventory_text::ParseItems(itemdatatext, true);
  LogTextWarnings(parsed.warnings, "item text");
  if (!parsed.usable) return;
  // The old list is dropped only now that the text has been parsed and found usable, so a bad text
  // leaves the present items in place.
  RemoveAllItem();
  AddParsedItems(*registry, parsed, true);
}

void CharacterInventory::AddItemFromText(const std::string& itemdatatext) {
  RaiseUpdate();
  ItemManager* registry = Registry();
  if (!registry) return;
  const inventory_text::ParsedItems parsed = inventory_text::ParseItems(itemdatatext, false);
  LogTextWarnings(parsed.warnings, "item text");
  if (!parsed.usable) return;
  AddParsedItems(*registry, parsed, false);
}

void CharacterInventory::AddParsedItems(ItemManager& registry, const inventory_text::ParsedItems& parsed,
                                        bool withShortcuts) {
  for (const inventory_text::ItemEntry& e : parsed.entries) {
    ItemData* def = registry.GetItemDataByID(e.key);
    if (!def) {
      // One unknown key costs only its own entry; the rest of the text is still added.
      LogWarning(Str("Inventory '", Name(), "' item text: unknown item key '", e.key.substr(0, 24), "'; skipped"));
      continue;
    }
    // The slot limit is passed over so that a list longer than LimitedSlot is restored whole.
    // Appended items get shortcut -1, which keeps them from claiming a key that an existing entry
    // uses.
    if (Collector added = AddItemByItemDataNoLimit(def, e.num, e.numTag, withShortcuts ? e.shortcut : -1))
      added->Active = true;
  }
}

void CharacterInventory::SetupStarterItem() {
  RemoveAllItem();
  int shortcut = 0;
  for (const ItemDataPackage& package : StarterItems) {
    if (!package.item) continue;
    // The counter moves on only for packages that have an item: for a rifle, an empty package and
    // a medkit, the rifle is added with shortcut 0 and the medkit with 1.
    AddItemByItemData(package.item.Get(), package.Num, -1, shortcut++);
  }
  // Only the first holster weapon in the list is considered. The loop ends there even if that
  // weapon has neither AutoEquip nor AutoToggle, and then nothing is drawn by this step.
  for (const Collector& c : Items) {
    const ItemEquipment* equip = c->Item ? c->Item->ItemEquip.Get() : nullptr;
    if (!equip || !IsWeaponHolster(equip->itemType)) continue;
    if (equip->AutoEquip || equip->AutoToggle) {
      EquipItemByCollector(c);
      ToggleUseEquipped(c);
    }
    break;
  }
}

void CharacterInventory::ApplyStarterItem() {
  RaiseUpdate();
  if (!DrivenHere()) return SetupStarterItem();
  IsReady = true;
  SetupStarterItem();
  // Sent directly, so on the server the starting equipment does not wait for isSeeAround as it
  // would in Update.
  SendEquipment();
}

// ---- removing -------------------------------------------------------------------------------

int CharacterInventory::RemoveFromEntry(const Collector& entry, int num) {
  if (!entry || num < 1) return 0;
  // An entry can be in the list with a count of 0, for instance after putCollector; it yields
  // nothing and is left where it is.
  if (entry->Num < 1) {
    LogInfo(Str(entry->Item ? entry->Item->ItemName : std::string(), " Is no more"));
    return 0;
  }
  // The smaller of the two amounts is returned, and callers drop or credit exactly that number, so
  // more cannot come out than was in the entry.
  const int removed = std::min(entry->Num, num);
  entry->Num -= removed;
  if (entry->Num < 1) {
    // The models go while the entry is still in Items, because clearEquippedIndex resets
    // EquipIndex only on entries it finds there.
    RemoveEquipItemByCollector(entry);
    std::erase(Items, entry);
  }
  return removed;
}

Collector CharacterInventory::FirstOfKind(const ItemData* itemdata) const {
  for (const Collector& c : Items)
    if (c->Item && SameKind(c->Item.Get(), itemdata)) return c;
  return nullptr;
}

bool CharacterInventory::RemoveItem(const ItemData* itemdata, int num) {
  RaiseUpdate();
  if (!Registry() || num < 1) return false;
  return RemoveFromEntry(FirstOfKind(itemdata), num) > 0;
}

bool CharacterInventory::RemoveItemByCollector(const Collector& itemcollector, int num) {
  RaiseUpdate();
  // Looks for this very entry, not for its kind, so a collector that belongs to another inventory
  // is refused instead of being reduced.
  if (!Registry() || num < 1 || std::find(Items.begin(), Items.end(), itemcollector) == Items.end()) return false;
  return RemoveFromEntry(itemcollector, num) > 0;
}

bool CharacterInventory::RemoveItemByIndex(int index, int num) {
  RaiseUpdate();
  if (!Registry() || num < 1) return false;
  for (const Collector& c : Items)
    if (c->ItemIndex == index) return RemoveFromEntry(c, num) > 0;
  return false;
}

// The index here is a position in Items, whereas RemoveItemByIndex takes the registry's index of
// the item kind.
bool CharacterInventory::RemoveItemByCollectorIndex(int index, int num) {
  RaiseUpdate();
  if (!Registry() || num < 1 || index < 0 || static_cast<size_t>(index) >= Items.size()) return false;
  return RemoveFromEntry(Items[static_cast<size_t>(index)], num) > 0;
}

void CharacterInventory::RemoveAllItem() {
  RaiseUpdate();
  if (Registry()) {
    for (const Collector& c : std::vector<Collector>(Items)) {
      // Entries are shared pointers and may outlive the list, as previousPrimaryItem does. A count
      // of 0 tells such a holder that the entry is spent.
      c->Num = 0;
      RemoveEquipItemByCollector(c);
    }
  }
  if (DrivenHere()) {
    // A second sweep over the stickers removes models that no entry is linked to, and the line
    // after it clears the first-person view, the default hand included.
    for (const Ref<ItemSticker>& sticker : itemStickers) RemoveSticker(sticker.Get());
    if (FPSObject) RemoveEquippedItem(FPSObject.Get());
  }
  Items.clear();
}

// ---- queries --------------------------------------------------------------------------------

int CharacterInventory::GetItemNum(const ItemData* itemdata) const {
  // Reports the first matching entry alone: two separate entries of one kind with a count of 1
  // each give 1, not 2.
  const Collector c = FirstOfKind(itemdata);
  return c ? c->Num : 0;
}

int CharacterInventory::GetItemNumByIndex(int index) const {
  for (const Collector& c : Items)
    if (c->ItemIndex == index) return c->Num;
  return 0;
}

// A single entry has to hold num by itself. Separate entries of 2 and 3 do not satisfy a request
// for 4.
bool CharacterInventory::CheckItem(const ItemData* itemdata, int num) const {
  if (num < 1) return false;
  for (const Collector& c : Items)
    if (c->Item && SameKind(c->Item.Get(), itemdata) && c->Num >= num) return true;
  return false;
}

bool CharacterInventory::CheckItemByIndex(int index, int num) const {
  if (num < 1) return false;
  for (const Collector& c : Items)
    if (c->ItemIndex == index && c->Num >= num) return true;
  return false;
}

Collector CharacterInventory::GetItemCollectorByItemIndex(int index) const {
  for (const Collector& c : Items)
    if (c->ItemIndex == index) return c;
  return nullptr;
}

// Entries without a shortcut carry -1, so a search for -1 returns the first of those rather than
// null.
Collector CharacterInventory::GetItemCollectorByShortCutIndex(int index) const {
  if (!Registry()) return nullptr;
  for (const Collector& c : Items)
    if (c->Shortcut == index) return c;
  return nullptr;
}

Collector CharacterInventory::GetItemCollectorByEquipIndex(int index) const {
  if (!Registry()) return nullptr;
  for (const Collector& c : Items)
    if (c->EquipIndex == index) return c;
  return nullptr;
}

Collector CharacterInventory::GetLatestItemCollector() const { return Items.empty() ? nullptr : Items.back(); }

std::string CharacterInventory::GetItemDataText() const {
  std::vector<inventory_text::ItemEntry> entries;
  entries.reserve(Items.size());
  // Key, count, tag and shortcut are written; EquipIndex and InUse are not, so a list rebuilt from
  // this text does not know what was worn or held.
  for (const Collector& c : Items)
    if (c->Item) entries.push_back({c->Item->ItemID, c->Num, c->NumTag, c->Shortcut});
  return inventory_text::FormatItems(entries);
}

std::vector<Collector> CharacterInventory::GetAllItemAround(float radius) const {
  std::vector<Collector> around;
  const Vector3 here = transform().Position();
  for (GameObject* object : world().FindGameObjectsWithTag("Item")) {
    ItemData* item = object->GetComponent<ItemData>();
    if (!item || Vector3::Distance(object->transform().Position(), here) > radius) continue;
    // These entries are made for this call and do not belong to Items. Their Item is the object
    // lying in the world, so they are valid only as long as that object is.
    auto entry = std::make_shared<ItemCollector>();
    entry->Item = item;
    entry->ItemIndex = item->ItemIndex;
    entry->Num = item->Quantity;
    entry->NumTag = item->NumTag;
    around.push_back(entry);
  }
  return around;
}

// ---- dropping -------------------------------------------------------------------------------

void CharacterInventory::DropItem(const ItemData* itemdata, int num, int numtag) {
  // The caller supplies the tag of the dropped item here, while DropItemByCollector takes it from
  // the entry itself.
  RaiseUpdate();
  const Collector entry = FirstOfKind(itemdata);
  if (!entry || !Registry()) return;
  const ItemData* def = entry->Item.Get();
  const std::string key = def->ItemID;
  const Quaternion rotation = def->transform().Rotation();
  // Only what was there falls: dropping 10 of 3 drops 3.
  const int removed = RemoveFromEntry(entry, num);
  if (removed > 0) CmdDropitem(key, numtag, removed, transform().Position(), rotation);
}

void CharacterInventory::DropItemByCollector(const Collector& item, int num) {
  RaiseUpdate();
  if (!item || !item->Item || !Registry()) return;
  if (std::find(Items.begin(), Items.end(), item) == Items.end()) return;
  // What the drop needs is read first, since removing the last unit takes the entry out of the
  // list and unequips it.
  const std::string key = item->Item->ItemID;
  const int numtag = item->NumTag;
  const Quaternion rotation = item->Item->transform().Rotation();
  const int removed = RemoveFromEntry(item, num);
  if (removed > 0) CmdDropitem(key, numtag, removed, transform().Position(), rotation);
}

bool CharacterInventory::DropItemBySticker(const ItemSticker* sticker) {
  if (!sticker) return false;
  for (const Collector& c : Items) {
    if (c->EquipIndex != sticker->Index) continue;
    // The copy keeps the entry alive, because dropping its full count erases it from the list
    // being walked. The loop must not go on after that, hence the return.
    const Collector keep = c;
    DropItemByCollector(keep, keep->Num);
    return true;
  }
  return false;
}

// Drops at most one unique item of the same equipment type. An unequipped one goes first; only if
// there is none does the second loop turn to the slots.
bool CharacterInventory::DropItemBySameEquipType(const ItemData* itemdata) {
  const ItemEquipment* wanted = itemdata ? itemdata->ItemEquip.Get() : nullptr;
  if (!wanted) return false;
  const EquipType type = wanted->itemType;
  int slots = 0;
  for (const Ref<ItemSticker>& s : itemStickers) slots += (s && s->equipType == type) ? 1 : 0;
  auto uniqueOfType = [type](const Collector& c) {
    return c->Item && c->Item->UniqueItem && c->Item->ItemEquip && c->Item->ItemEquip->itemType == type;
  };
  for (const Collector& c : Items) {
    if (!uniqueOfType(c) || c->EquipIndex != -1) continue;
    LogInfo(Str("Drop from inventory ", c->Item->ItemName));
    const Collector keep = c;
    DropItemByCollector(keep, keep->Num);
    return true;
  }
  int count = 0;
  for (const Collector& c : Items) {
    if (!uniqueOfType(c)) continue;
    ++count;
    // Keeps the entries that leave a slot free. With two slots, a first equipped item gives count
    // 1 and stays, and a second gives 2 and is dropped; with only one equipped, nothing falls.
    if (count < slots || c->EquipIndex == -1) continue;
    LogInfo(Str("Drop from slot ", c->Item->ItemName));
    const Collector keep = c;
    DropItemByCollector(keep, keep->Num);
    return true;
  }
  return false;
}

// Adds nothing to Items itself: the objects within the radius get the Pickup message with this
// character's object, and the rest is up to their handlers.
void CharacterInventory::PickUpAllAround(float radius) {
  const Vector3 here = transform().Position();
  GameObject* self = &gameObject();
  for (GameObject* object : world().FindGameObjectsWithTag("Item"))
    if (Vector3::Distance(object->transform().Position(), here) <= radius) object->SendMessage("Pickup", self);
}

// ---- shortcuts and moves --------------------------------------------------------------------

void CharacterInventory::SwarpShortcut(ItemCollector& item1, ItemCollector& item2) {
  std::swap(item1.Shortcut, item2.Shortcut);
  RaiseUpdate();
}

void CharacterInventory::CopyShortcut(ItemCollector& item, const ItemCollector& source) { item.Shortcut = source.Shortcut; }

// Assigns the shortcut as well as clearing it: other entries that have it are set to -1 first, so
// afterwards no two entries share the key.
void CharacterInventory::DeleteShortcut(const Collector& itemCollector, int shortcut) {
  if (!Registry() || !itemCollector) return;
  for (const Collector& c : Items)
    if (c != itemCollector && c->Shortcut == shortcut) c->Shortcut = -1;
  itemCollector->Shortcut = shortcut;
}

// InUse and InventoryIndex stay with the target. The latter describes a place in the list, and
// Update sets it anew.
void CharacterInventory::CopyCollector(ItemCollector& item, const ItemCollector& source) {
  item.Active = source.Active;
  item.ItemIndex = source.ItemIndex;
  item.Item = source.Item;
  item.Num = source.Num;
  item.NumTag = source.NumTag;
  item.Shortcut = source.Shortcut;
  item.EquipIndex = source.EquipIndex;
}

// The contents change places, not the pointers, so a Collector held elsewhere, such as a
// sticker's, refers to the other item afterwards.
void CharacterInventory::SwarpCollector(ItemCollector& item1, ItemCollector& item2) {
  ItemCollector temp;
  CopyCollector(temp, item1);
  CopyCollector(item1, item2);
  CopyCollector(item2, temp);
  RaiseUpdate();
}

// Overwrites an entry in place: the list keeps its length and EquipIndex is not touched. With an
// itemid the registry does not know, the entry remains with a null Item.
void CharacterInventory::putCollector(const std::string& itemid, int invid, int num, int numtag) {
  RaiseUpdate();
  if (invid < 0 || static_cast<size_t>(invid) >= Items.size()) return;
  ItemManager* registry = Registry();
  ItemData* def = registry ? registry->GetItemDataByID(itemid) : nullptr;
  ItemCollector& entry = *Items[static_cast<size_t>(invid)];
  entry.Item = def;
  entry.ItemIndex = registry ? registry->GetIndexByID(itemid) : -1;
  entry.Num = num;
  entry.NumTag = numtag;
  entry.Shortcut = -1;
}

void CharacterInventory::PutCollector(const ItemCollector& item, int invindex) {
  if (item.Item) putCollector(item.Item->ItemID, invindex, item.Num, item.NumTag);
}

// ---- trading --------------------------------------------------------------------------------

void CharacterInventory::AddItemByCollectorSync(const ItemCollector& item) {
  if (item.Item) CmdAddItemSync(item.Item->ItemID, item.Num, item.NumTag, item.Shortcut);
}

void CharacterInventory::AddItemByCollectorSync(const ItemCollector& item, int num, int shortcut) {
  if (item.Item) CmdAddItemSync(item.Item->ItemID, num, item.NumTag, shortcut);
}

void CharacterInventory::RemoveItemByCollectorSync(const Collector& itemcollector, int num) {
  // A pointer means nothing to another peer, so the position in the store's list is sent, which
  // requires both peers to have it in the same order. Without a store, or with an entry not in it,
  // -1 goes out and is turned down.
  int position = -1;
  if (CharacterInventory* store = PeerTrade.Get()) {
    const auto it = std::find(store->Items.begin(), store->Items.end(), itemcollector);
    if (it != store->Items.end()) position = static_cast<int>(it - store->Items.begin());
  }
  CmdRemoveItemSync(position, num);
}

void CharacterInventory::PutCollectorSync(const ItemCollector& item, int invindex) {
  if (item.Item) CmdPutCollector(item.Item->ItemID, invindex, item.Num, item.NumTag);
}

// ---- commands: the server checks each claim of a remote owner against its ledger ------------

void CharacterInventory::CmdAddItemSync(std::string itemid, int num, int numtag, int shortcut) {
  // When SendCommand returns true this peer's part is over, and the lines below run where it
  // returns false. The other commands open in the same way.
  if (SendCommand(&CharacterInventory::CmdAddItemSync, "CmdAddItemSync", itemid, num, numtag, shortcut)) return;
  LogInfo(Str("***Reciev Trad from ", itemid.substr(0, 24)));
  ItemManager* registry = Registry();
  ItemData* def = registry ? registry->GetItemDataByID(itemid) : nullptr;
  CharacterInventory* store = PeerTrade.Get();
  // No sender means the call did not come in as a remote claim, so it is carried out directly,
  // without reach or ledger checks.
  if (!CommandSender()) {
    if (def && store) store->AddItemByItemData(def, num, numtag, shortcut);
    return;
  }
  if (!def) return RefuseClaim("CmdAddItemSync", "an item that does not exist");
  if (!store) return RefuseClaim("CmdAddItemSync", "no store is open");
  if (num < 1 || num > inventory_text::kMaxCount) return RefuseClaim("CmdAddItemSync", Str("a count of ", num));
  if (!ledger_.WithinReach(store->transform().Position())) return RefuseClaim("CmdAddItemSync", "a store out of reach");
  // Counts the way Add stores: an offer of 3 of an item that does not stack puts one into the
  // store, and so costs the owner one.
  const int amount = def->Stack ? num : 1;
  if (IsLedger() && ledger_.Holds(def->ItemID) < amount)
    return RefuseClaim("CmdAddItemSync", Str(amount, " of ", def->ItemID, ", which it does not have"));
  // A full store takes nothing, and the owner keeps what it offered.
  if (store->AddItemByItemData(def, num, InventoryLedger::ClampTag(*def, numtag), -1) && IsLedger())
    ledger_.Take(def->ItemID, amount);
  ledger_.SettleMove();
}

void CharacterInventory::CmdRemoveItemSync(int index, int num) {
  if (SendCommand(&CharacterInventory::CmdRemoveItemSync, "CmdRemoveItemSync", index, num)) return;
  CharacterInventory* store = PeerTrade.Get();
  LogInfo(Str("Remove ", store ? store->gameObject().Name() : std::string(), " index ", index));
  if (!CommandSender()) {
    if (store) store->RemoveItemByCollectorIndex(index, num);
    return;
  }
  if (!store) return RefuseClaim("CmdRemoveItemSync", "no store is open");
  if (index < 0 || static_cast<size_t>(index) >= store->Items.size())
    return RefuseClaim("CmdRemoveItemSync", Str("store index ", index, " of ", store->Items.size()));
  if (num < 1) return RefuseClaim("CmdRemoveItemSync", Str("a count of ", num));
  if (!ledger_.WithinReach(store->transform().Position()))
    return RefuseClaim("CmdRemoveItemSync", "a store out of reach");
  const Collector entry = store->Items[static_cast<size_t>(index)];
  // RemoveFromEntry raises an update only when it unequips something, so the store's change is
  // announced here.
  store->RaiseUpdate();
  if (entry == ledger_.RememberedMove(*store)) {
    // The copy a move inside the store left behind: it is gone, and nobody gets it.
    store->RemoveFromEntry(entry, entry->Num);
    return ledger_.ForgetMove();
  }
  ItemData* def = entry->Item.Get();
  const int numtag = entry->NumTag;
  // The ledger is credited with what really left the store: a request for 5 from an entry of 2
  // gives 2. Item and tag are read beforehand, while the entry is intact.
  const int taken = store->RemoveFromEntry(entry, num);
  if (IsLedger()) ledger_.Give(def, taken, numtag);
  ledger_.SettleMove();
}

void CharacterInventory::CmdDropitem(std::string itemid, int numtag, int num, Vector3 position, Quaternion rotation) {
  if (SendCommand(&CharacterInventory::CmdDropitem, "CmdDropitem", itemid, numtag, num, position, rotation)) return;
  ItemManager* registry = Registry();
  ItemData* def = registry ? registry->GetItemDataByID(itemid) : nullptr;
  if (!CommandSender()) {
    if (def && num >= 1) ItemData::SpawnDrop(*def, position, rotation, numtag, num);
    return;
  }
  if (!def) return RefuseClaim("CmdDropitem", "an item that does not exist");
  if (num < 1 || num > inventory_text::kMaxCount) return RefuseClaim("CmdDropitem", Str("a count of ", num));
  if (!ledger_.WithinReach(position)) return RefuseClaim("CmdDropitem", "a place out of reach");
  if (IsLedger()) {
    if (ledger_.Holds(def->ItemID) < num)
      return RefuseClaim("CmdDropitem", Str(num, " of ", def->ItemID, ", which it does not have"));
    // Paid for before the spawn, so a drop made for a remote owner has already left its holdings
    // when it appears in the world.
    ledger_.Take(def->ItemID, num);
  }
  // The template says how it lies; the tag of a gun is its magazine.
  ItemData::SpawnDrop(*def, position, def->transform().Rotation(), InventoryLedger::ClampTag(*def, numtag), num);
}

void CharacterInventory::CmdPutCollector(std::string itemid, int invid, int num, int numtag) {
  if (SendCommand(&CharacterInventory::CmdPutCollector, "CmdPutCollector", itemid, invid, num, numtag)) return;
  CharacterInventory* store = PeerTrade.Get();
  if (!CommandSender()) {
    if (store) store->putCollector(itemid, invid, num, numtag);
    return;
  }
  ItemManager* registry = Registry();
  ItemData* def = registry ? registry->GetItemDataByID(itemid) : nullptr;
  if (!store) return RefuseClaim("CmdPutCollector", "no store is open");
  if (!def) return RefuseClaim("CmdPutCollector", "an item that does not exist");
  if (invid < 0 || static_cast<size_t>(invid) >= store->Items.size())
    return RefuseClaim("CmdPutCollector", Str("store index ", invid, " of ", store->Items.size()));
  if (num < 1 || num > inventory_text::kMaxCount || (!def->Stack && num != 1))
    return RefuseClaim("CmdPutCollector", Str("a count of ", num));
  if (!ledger_.WithinReach(store->transform().Position())) return RefuseClaim("CmdPutCollector", "a store out of reach");
  numtag = InventoryLedger::ClampTag(*def, numtag);
  // Without a ledger there are no holdings to balance, so the put follows as soon as the range
  // checks have passed.
  if (!IsLedger()) return store->putCollector(itemid, invid, num, numtag);

  const Collector target = store->Items[static_cast<size_t>(invid)];
  const Collector moved = ledger_.RememberedMove(*store);
  // What the put displaces comes to the owner, unless it is the copy an earlier move left.
  const bool displacedToOwner = target != moved && target->Item && target->Num > 0;
  // Displaced units of the same kind count as available, since they reach the owner before it
  // pays. With 2 held and 3 displaced, a put of 5 passes: 2 plus 3 minus 5 leaves 0.
  const int displacedOfKind = displacedToOwner && target->Item->ItemID == def->ItemID ? target->Num : 0;
  // Stays null when the owner pays from its holdings. Otherwise it is the store entry the item was
  // moved from: nothing is taken from the ledger, and the entry is remembered so that its leftover
  // copy is not credited later.
  Collector movedFrom;
  if (ledger_.Holds(def->ItemID) + displacedOfKind < num) {
    // Not the owner's: only a move of another entry of the store that holds exactly this.
    for (size_t i = 0; i < store->Items.size() && !movedFrom; ++i) {
      const Collector& other = store->Items[i];
      if (static_cast<int>(i) != invid && other != moved && other->Item && other->Item->ItemID == def->ItemID &&
          other->Num == num)
        movedFrom = other;
    }
    if (!movedFrom) return RefuseClaim("CmdPutCollector", Str(num, " of ", def->ItemID, ", which it does not have"));
  }
  // Must come before Take, because the holdings may cover num only with these units added, and
  // before putCollector, which overwrites the target.
  if (displacedToOwner) ledger_.Give(target->Item.Get(), target->Num, target->NumTag);
  if (!movedFrom) ledger_.Take(def->ItemID, num);
  store->putCollector(itemid, invid, num, numtag);
  if (target != moved) ledger_.SettleMove();
  if (movedFrom) ledger_.RememberMove(*store, movedFrom);
  else ledger_.ForgetMove();
}

void CharacterInventory::CmdUpdateOtherInventory(std::string text) {
  if (SendCommand(&CharacterInventory::CmdUpdateOtherInventory, kEquipmentCommand, text)) return;
  if (CommandSender() && IsLedger())
    if (const std::string why = ledger_.EquipmentRefusal(text); !why.empty()) return RefuseClaim(kEquipmentCommand, why);
  // A repeated text, which the resend in Update can produce, is not assigned a second time.
  if (text != StickerTextData.Get()) StickerTextData = text;
}

// ---- equipping ------------------------------------------------------------------------------

void CharacterInventory::EquipItemByCollector(const Collector& itemCollector) {
  // Filters out spent entries and those without a registry index; EquipItem does not check for
  // either.
  if (itemCollector && itemCollector->ItemIndex != -1 && itemCollector->Num > 0) EquipItem(itemCollector);
}

void CharacterInventory::PutOn(const Collector& itemCollector, ItemSticker& sticker) {
  RaiseUpdate();
  // Whatever entry had this sticker gives it up first, so one slot index does not end up on two
  // entries.
  clearEquippedIndex(sticker.Index);
  itemCollector->EquipIndex = sticker.Index;
  AttachSticker(&sticker, itemCollector->Item->ItemEquip.Get());
  // Has to follow AttachSticker, which resets ItemIndex to -1 through RemoveSticker. Set earlier,
  // the index would be lost and the sticker would be missing from the equipment text.
  sticker.ItemIndex = itemCollector->ItemIndex;
  sticker.itemCollector = itemCollector;
}

void CharacterInventory::EquipItem(const Collector& itemCollector) {
  if (!DrivenHere() || !itemCollector || !itemCollector->Item || !itemCollector->Item->ItemEquip) return;
  const ItemEquipment* equip = itemCollector->Item->ItemEquip.Get();
  ItemSticker* free = nullptr;
  ItemSticker* last = nullptr;
  for (const Ref<ItemSticker>& s : itemStickers) {
    if (!s || s->equipType != equip->itemType) continue;
    if (!free && s->IsEmpty()) free = s.Get();
    last = s.Get();
  }
  // The first empty sticker of the type wins; if they are full, the last one is replaced. With two
  // holsters in use, a third gun takes the place of the second.
  ItemSticker* slot = free ? free : last;
  if (!slot) return;
  PutOn(itemCollector, *slot);
  if (equip->AutoToggle) ToggleUseEquipped(itemCollector);
}

bool CharacterInventory::EquipItemToStickerByCollector(const Collector& itemCollector, const std::string& tag) {
  if (!itemCollector || itemCollector->ItemIndex == -1 || itemCollector->Num <= 0) return false;
  return EquipItem(itemCollector, tag);
}

// Takes the first sticker that matches both tag and type, occupied or not. Unlike the overload
// without a tag, it does not draw an AutoToggle item.
bool CharacterInventory::EquipItem(const Collector& itemCollector, const std::string& tag) {
  if (!DrivenHere() || !itemCollector || !itemCollector->Item || !itemCollector->Item->ItemEquip) return false;
  const EquipType type = itemCollector->Item->ItemEquip->itemType;
  for (const Ref<ItemSticker>& s : itemStickers) {
    if (!s || s->Tag != tag || s->equipType != type) continue;
    PutOn(itemCollector, *s);
    return true;
  }
  return false;
}

bool CharacterInventory::EquipItemToStickerByCollector(const Collector& itemCollector, ItemSticker* sticker) {
  if (!DrivenHere() || !sticker || !itemCollector || !itemCollector->Item || !itemCollector->Item->ItemEquip)
    return false;
  if (sticker->equipType != itemCollector->Item->ItemEquip->itemType) return false;
  PutOn(itemCollector, *sticker);
  return true;
}

void CharacterInventory::EquipItemByItemIndex(int index) {
  if (!Registry()) return;
  for (const Collector& c : Items)
    if (c->ItemIndex == index) return EquipItem(c);
}

void CharacterInventory::AutoEquiping(const ItemData* itemdata) {
  for (const Collector& c : std::vector<Collector>(Items))
    if (c->Item && SameKind(c->Item.Get(), itemdata) && c->Item->ItemEquip && c->Item->ItemEquip->AutoEquip)
      EquipItemByCollector(c);
}

void CharacterInventory::UnEquipItem(const Collector& itemCollector) { RemoveEquipItemByCollector(itemCollector); }

void CharacterInventory::RemoveEquipItemByCollector(const Collector& item) {
  if (!DrivenHere()) return;
  ItemSticker* sticker = GetStickerByItemCollector(item);
  if (!sticker) return;
  RemovePrimaryEquip(item);
  UnEquippedItem(sticker);
  // Comes after UnEquippedItem, which recognises the first-person view by comparing the entry's
  // EquipIndex with this sticker. Cleared earlier, the index would no longer match and the view
  // model would stay.
  clearEquippedIndex(sticker->Index);
  RaiseUpdate();
}

void CharacterInventory::SwapEquppedSticker(ItemSticker* sticker1, ItemSticker* sticker2) {
  if (!DrivenHere() || !sticker1 || !sticker2) return;
  Collector c1, c2;
  // Both entries are looked up before either moves, because moveTo rewrites the EquipIndex that
  // the search goes by.
  for (const Collector& c : Items) {
    if (!c1 && c->EquipIndex == sticker1->Index) c1 = c;
    if (!c2 && c->EquipIndex == sticker2->Index) c2 = c;
  }
  auto fits = [](const Collector& c, const ItemSticker& s) {
    return c && c->Item && c->Item->ItemEquip && c->Item->ItemEquip->itemType == s.equipType;
  };
  auto moveTo = [this](const Collector& c, ItemSticker& s) {
    c->EquipIndex = s.Index;
    AttachSticker(&s, c->Item->ItemEquip.Get());
    s.itemCollector = c;
    s.ItemIndex = c->ItemIndex;
  };
  const bool c1Moves = fits(c1, *sticker2);
  const bool c2Moves = fits(c2, *sticker1);
  if (c1Moves) moveTo(c1, *sticker2);
  if (c2Moves) moveTo(c2, *sticker1);
  // An item moved over and nothing came back, so its old sticker is emptied; otherwise the model
  // would be seen in both places.
  if (c1Moves && !c2Moves) {
    RemoveSticker(sticker1);
    sticker1->itemCollector.reset();
  }
  if (c2Moves && !c1Moves) {
    RemoveSticker(sticker2);
    sticker2->itemCollector.reset();
  }
  if (FPSObject) RemoveEquippedItem(FPSObject.Get());
  ToggleInUseEquipped();
}

ItemSticker* CharacterInventory::GetItemSticker(EquipType type, const std::string& tag) const {
  for (const Ref<ItemSticker>& s : itemStickers)
    if (s && s->equipType == type && s->Tag == tag) return s.Get();
  return nullptr;
}

ItemSticker* CharacterInventory::GetStickerByItemCollector(const Collector& collector) const {
  if (!collector || collector->EquipIndex < 0 || static_cast<size_t>(collector->EquipIndex) >= itemStickers.size())
    return nullptr;
  return itemStickers[static_cast<size_t>(collector->EquipIndex)].Get();
}

// ---- the held item --------------------------------------------------------------------------

void CharacterInventory::ToggleUseEquipped(const Collector& collector) {
  ItemManager* registry = Registry();
  if (!DrivenHere() || !registry || !collector) return;
  ItemData* def = registry->GetItem(collector->ItemIndex);
  // An item without a first-person model is not taken in hand here. Calling this for the item
  // already held attaches it afresh; it does not put it away.
  if (!def || !def->ItemFPS) return;
  EquipPrimaryItem(collector);
  AttachFPSItemViewAndCollector(def->ItemFPS.Get(), collector);
  RaiseUpdate();
}

void CharacterInventory::EquipPrimaryItem(const Collector& itemCollector) {
  if (!DrivenHere() || !itemCollector || !itemCollector->Item || !itemCollector->Item->ItemEquip) return;
  for (const Ref<ItemSticker>& s : itemStickers) {
    if (!s || s->equipType != EquipType::PrimaryUse) continue;
    // Remembers the item being drawn, and only if it is flagged. After a flagged rifle and then an
    // unflagged grenade, the rifle is still remembered, and EquipPreviousPrimary goes back to it.
    if (itemCollector->Item->SavePreviousUse) previousPrimaryItem = itemCollector;
    RaiseUpdate();
    // Cleared on the whole list before one entry is set, so that a single entry is in use;
    // ToggleInUseEquipped would otherwise draw several in turn.
    clearUsedEquipped();
    itemCollector->InUse = true;
    AttachSticker(s.Get(), itemCollector->Item->ItemEquip.Get());
    s->ItemIndex = itemCollector->ItemIndex;
    s->itemCollector = itemCollector;
    UpdatePrimaryInUse();
    return;
  }
}

void CharacterInventory::ToggleInUseEquipped() {
  for (const Collector& c : std::vector<Collector>(Items))
    if (c->InUse) ToggleUseEquipped(c);
}

void CharacterInventory::EquipPreviousPrimary() {
  // A copy, because drawing the item can assign previousPrimaryItem while the entry is still being
  // used. An entry that is spent or no longer in the list is not drawn.
  const Collector previous = previousPrimaryItem;
  if (previous && previous->Num > 0 && std::find(Items.begin(), Items.end(), previous) != Items.end())
    ToggleUseEquipped(previous);
}

// Hides the holster model of the item in hand so that it is not seen twice. GenStickerTextData
// writes hidden stickers as -1, so other peers take that model away as well.
void CharacterInventory::UpdatePrimaryInUse() {
  for (const Ref<ItemSticker>& s : itemStickers) {
    if (!s || s->equipType == EquipType::PrimaryUse || s->equipType == EquipType::FPSItemView) continue;
    const Collector& shown = s->itemCollector;
    // The sticker's link can be out of date: an entry that has moved on carries another sticker's
    // index, and must not decide what is visible here.
    if (shown && shown->EquipIndex == s->Index) s->Visible(!shown->InUse);
  }
}

void CharacterInventory::AttachFPSItemView(FPSItemEquipment* item) {
  ItemSticker* holder = FPSObject.Get();
  if (!DrivenHere() || !item || !holder) return;
  const Quaternion rotation = Quaternion::Euler(holder->transform().EulerAngles() + holder->RotationOffset);
  RemoveEquippedItem(holder);
  GameObject* copy = world().Instantiate(item->gameObject(), holder->transform().Position(), rotation, &holder->transform());
  if (!copy) return;
  FPSEquipment = copy->GetComponent<FPSItemEquipment>();
  holder->SendMessage("OnAttached", copy);
  RaiseUpdate();
}

void CharacterInventory::AttachFPSItemViewAndCollector(FPSItemEquipment* item, const Collector& itemcollector) {
  RaiseUpdate();
  ItemSticker* holder = FPSObject.Get();
  if (!DrivenHere() || !item || !holder) return;
  const Quaternion rotation = Quaternion::Euler(holder->transform().EulerAngles() + holder->RotationOffset);
  RemoveEquippedItem(holder);
  GameObject* copy = world().Instantiate(item->gameObject(), holder->transform().Position(), rotation, &holder->transform());
  // The old view is already gone, so a failed copy leaves the holder empty and LateUpdate falls
  // back to DefaultHand.
  if (!copy) return;
  FPSEquipment = copy->GetComponent<FPSItemEquipment>();
  collectorAttachedTemp = itemcollector;
  holder->SendMessage("OnAttached", copy);
  holder->itemCollector = itemcollector;
  SaveDataToItemCollector(copy->GetComponent<FPSWeaponEquipment>(), itemcollector);
}

// Hands the entry to the weapon copy through SetCollectorSlot. Items without an FPSWeaponEquipment
// pass null here, which is ignored.
void CharacterInventory::SaveDataToItemCollector(FPSWeaponEquipment* fpsprefab, const Collector& item) {
  if (fpsprefab) fpsprefab->SetCollectorSlot(item);
}

// Counting children works because a destroyed model leaves its parent at once. Without a holder
// the answer is false, so no hands are attached.
bool CharacterInventory::IsFreeHanded() const { return FPSObject && FPSObject->transform().ChildCount() == 0; }

void CharacterInventory::MeleeMode() {
  if (DefaultHand) AttachFPSItemView(DefaultHand.Get());
}

void CharacterInventory::FreeHandsChecker() {
  if (IsFreeHanded()) MeleeMode();
}

// Gives no answer but acts: if no entry is both in use and above zero, the first-person view is
// removed, and LateUpdate then supplies the default hand on the driving peer.
void CharacterInventory::IsPrimaryCollectorStillExist() {
  for (const Collector& c : Items)
    if (c->InUse && c->Num > 0) return;
  if (FPSObject) RemoveEquippedItem(FPSObject.Get());
}

// The result 0 stands for the first entry as well as for an attached entry that is absent or no
// longer in the list.
int CharacterInventory::GetCollectorFPSindex() const {
  const auto it = std::find(Items.begin(), Items.end(), collectorAttachedTemp);
  return collectorAttachedTemp && it != Items.end() ? static_cast<int>(it - Items.begin()) : 0;
}

void CharacterInventory::EquipmentOnAction(Vector3 direction, uint8_t num, uint8_t spread, uint8_t seed) {
  if (TDEquipment) TDEquipment->Action(direction, num, spread, seed);
}

void CharacterInventory::OnViewChanged() {
  if (FPSObject) RemoveEquippedItem(FPSObject.Get());
  ToggleInUseEquipped();
}

// ---- models ---------------------------------------------------------------------------------

void CharacterInventory::AttachSticker(ItemSticker* sticker, ItemEquipment* equip) {
  if (!sticker || !equip) return;
  RemoveSticker(sticker);
  const Quaternion rotation = Quaternion::Euler(sticker->transform().EulerAngles() + sticker->RotationOffset);
  GameObject* copy =
      world().Instantiate(equip->gameObject(), sticker->transform().Position(), rotation, &sticker->transform());
  if (!copy) return;
  // Only the copy in the hand becomes TDEquipment, which EquipmentOnAction plays its actions on;
  // models in holsters do not.
  if (sticker->equipType == EquipType::PrimaryUse) TDEquipment = copy->GetComponent<ItemEquipment>();
  sticker->SendMessage("OnAttached", copy);
  if (equip->UsingType >= 0) gameObject().SendMessage("OnEquipChanged", equip->UsingType);
  RaiseUpdate();
}

// Clears the model and the index but leaves itemCollector linked. UnEquippedItem and the swap
// reset that link themselves.
void CharacterInventory::RemoveSticker(ItemSticker* sticker) {
  RaiseUpdate();
  if (!sticker) return;
  sticker->ItemIndex = -1;
  DestroyChildrenWith<ItemEquipment>(sticker->transform());
}

void CharacterInventory::RemoveEquippedItem(ItemSticker* sticker) {
  RaiseUpdate();
  if (!sticker) return;
  sticker->ItemIndex = -1;
  // Destroyed objects leave their parent's children at once, so the holder reads empty now.
  DestroyChildrenWith<ItemEquipment>(sticker->transform());
  // The first-person view is cleared whichever sticker was passed in, not only when that sticker
  // is the holder.
  if (ItemSticker* holder = FPSObject.Get()) DestroyChildrenWith<FPSItemEquipment>(holder->transform());
}

void CharacterInventory::UnEquippedItem(ItemSticker* sticker) {
  RaiseUpdate();
  if (!sticker) return;
  // The view goes only if it shows the entry worn in this sticker, so taking off a spare weapon
  // leaves the one in hand alone.
  if (ItemSticker* holder = FPSObject.Get())
    if (holder->itemCollector && holder->itemCollector->EquipIndex == sticker->Index)
      DestroyChildrenWith<FPSItemEquipment>(holder->transform());
  DestroyChildrenWith<ItemEquipment>(sticker->transform());
  sticker->ItemIndex = -1;
  sticker->itemCollector.reset();
}

void CharacterInventory::RemovePrimaryEquip(const Collector& item) {
  for (const Ref<ItemSticker>& s : itemStickers) {
    // A hand that holds a different entry is passed over, so removing a holstered item does not
    // empty it.
    if (!s || s->equipType != EquipType::PrimaryUse || s->itemCollector != item) continue;
    s->ItemIndex = -1;
    DestroyChildrenWith<ItemEquipment>(s->transform());
  }
}

void CharacterInventory::clearEquippedIndex(int slot) {
  for (const Collector& c : Items)
    if (c->EquipIndex == slot) c->EquipIndex = -1;
}

void CharacterInventory::clearUsedEquipped() {
  for (const Collector& c : Items) c->InUse = false;
}

// ---- the equipment text ---------------------------------------------------------------------

std::string CharacterInventory::GenStickerTextData() const {
  std::vector<int> indices;
  indices.reserve(itemStickers.size());
  // Each sticker gets one value, even a missing one, since the reader matches by position. A
  // holstered gun of index 4 that is in hand, its PrimaryUse copy and an empty slot give -1, 4 and
  // -1.
  for (const Ref<ItemSticker>& s : itemStickers)
    indices.push_back(s && !s->IsEmpty() && s->IsVisible ? s->ItemIndex : -1);
  return inventory_text::FormatEquipment(indices);
}

void CharacterInventory::onReceivedStickers(const std::string& text) {
  if (text.empty()) return;
  IsReady = true;
  const ItemManager* registry = Registry();
  if (!registry) return;
  // The sticker count goes in because the positions index itemStickers directly in the loop, which
  // relies on the parser to keep them in range.
  const inventory_text::ParsedEquipment parsed = inventory_text::ParseEquipment(text, itemStickers.size());
  LogTextWarnings(parsed.warnings, "equipment text");
  for (const inventory_text::EquipmentValue& value : parsed.values) {
    ItemSticker* sticker = itemStickers[value.position].Get();
    if (!sticker) continue;
    if (ItemData* item = registry->GetItem(value.index)) {
      // Shown already: the model stays.
      if (sticker->ItemIndex == value.index && !sticker->IsEmpty()) continue;
      AttachSticker(sticker, item->ItemEquip.Get());
      sticker->ItemIndex = value.index;
    } else if (value.index == -1) {
      // Only -1 empties a sticker. Another index that the registry does not resolve leaves the
      // present model as it is.
      RemoveSticker(sticker);
    }
  }
}

void CharacterInventory::OnInventoryChanged(const std::string& text) {
  // The driving peer stores the text too, since Update compares it with sentText_ to know when to
  // stop resending. It does not rebuild models from it, because its own entries are what the text
  // was made from.
  StickerTextData.SetSilently(text);
  if (!DrivenHere()) onReceivedStickers(text);
}

void CharacterInventory::UpdateStickerToServer(const std::string& text) {
  StickerTextData = text;
  CmdUpdateOtherInventory(StickerTextData);
  IsReady = true;
}

// Sends the present state at once, without the guard in SendEquipment and without recording it in
// sentText_, so this call by itself starts no resend.
void CharacterInventory::UpdateInventoryToAll() {
  IsReady = true;
  CmdUpdateOtherInventory(GenStickerTextData());
}

}  // namespace corvel
