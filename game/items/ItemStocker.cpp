#include "game/items/ItemStocker.h"

#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/core/PreferenceStore.h"
#include "engine/core/World.h"
#include "game/characters/CharacterSystem.h"
#include "game/items/CharacterInventory.h"
#include "game/items/ObjectPlacing.h"

namespace corvel {

namespace {

// The server's copy of a client's body trails the client's own by up to a sample interval and
// some lag: the server closes a trade a little later than the owner's screen does, never earlier.
constexpr float kServerReachSlack = 1.5f;

}  // namespace

void ItemStocker::Fields(FieldVisitor& v) {
  net::NetworkBehaviour::Fields(v);
  v("StockID", StockID);
  v("inventory", inventory);
  v("updateTemp", updateTemp);
  v("stockLoaded", stockLoaded);
  v("placing", placing);
  v("DistanceLimit", DistanceLimit);
  v("Offset", Offset);
  v("ActiveText", ActiveText);
  v("ActiveTextch", ActiveTextch);
  v("characterTemp", characterTemp);
  v("DataText", DataText);
  v("AddStarterItem", AddStarterItem);
  v("DestroyIfEmpty", DestroyIfEmpty);
  v("DestroyDelay", DestroyDelay);
}

void ItemStocker::Messages(MessageTable& t) {
  t.On("Pickup", &ItemStocker::Pickup);
  t.On("GetInfo", &ItemStocker::GetInfo);
}

void ItemStocker::NetOperations(net::NetOperationTable& t) { net::NetworkBehaviour::NetOperations(t); }

bool ItemStocker::Authoritative() const { return !Identity() || IsServer(); }

void ItemStocker::Start() {
  if (!inventory) inventory = GetComponent<CharacterInventory>();
  if (!placing) placing = GetComponent<ObjectPlacing>();
  if (placing) StockID = placing->ItemUID.Get();
  else stockLoaded = true;
  if (!Authoritative()) {
    // The contents the box had when this peer first saw it; later ones come through the hook.
    if (!DataText.Get().empty()) GetUpdateStock();
    return;
  }
  const bool restored = LoadStock();
  if (AddStarterItem && !restored && inventory) inventory->SetupStarterItem();
}

void ItemStocker::Update() {
  if (!inventory) return;
  const bool authority = Authoritative();
  if (authority && stockLoaded && inventory->UpdateCount.Get() != updateTemp) {
    UpdateStock();
    SaveStock();
    updateTemp = inventory->UpdateCount.Get();
  }
  if (characterTemp && OutOfReach(*characterTemp, 0)) OnExit();
  if (authority) DropFarTraders();
  // The server's removal reaches every peer.
  if (DestroyIfEmpty && authority && stockLoaded && !destroying_ && inventory->Items.empty()) {
    destroying_ = true;
    world().Destroy(&gameObject(), DestroyDelay);
  }
}

bool ItemStocker::LoadStock() {
  if (!inventory || !placing) return false;
  PreferenceStore* prefs = world().Preferences();
  // A placed box without an id has nothing of its own to find; it is never stored either.
  if (!prefs || StockID.empty() || !prefs->HasKey(StockID)) {
    stockLoaded = true;
    SaveStock();
    return false;
  }
  inventory->SetItemsFromText(prefs->GetString(StockID));
  stockLoaded = true;
  return true;
}

void ItemStocker::SaveStock() {
  if (!inventory || !placing) return;
  DataText = inventory->GetItemDataText();
  if (PreferenceStore* prefs = world().Preferences(); prefs && !StockID.empty()) prefs->SetString(StockID, DataText.Get());
}

void ItemStocker::UpdateStock() {
  if (inventory && Authoritative()) DataText = inventory->GetItemDataText();
}

void ItemStocker::GetUpdateStock() {
  // The server's inventory is the source of DataText, never its copy; "" is not published yet.
  if (!inventory || Authoritative() || DataText.Get().empty()) return;
  inventory->SetItemsFromText(DataText.Get());
}

void ItemStocker::OpenStock() { GetUpdateStock(); }

void ItemStocker::OnStockChanged(const std::string& text) {
  DataText = text;
  GetUpdateStock();
}

void ItemStocker::GetInfo() {}

void ItemStocker::Pickup(GameObject* character) {
  if (!character || !IsAlive() || !inventory) return;
  if (Identity() && !IsServer()) return;
  character->SendMessage("PickupStockCallback", this, SendMessageOptions::RequireReceiver);
}

void ItemStocker::PickUpStock(GameObject* character) {
  CharacterSystem* who = character ? character->GetComponent<CharacterSystem>() : nullptr;
  if (!who) return;
  if (who->IsMine && who->inventory && inventory) {
    who->inventory->PeerTrade = inventory.Get();
    GetUpdateStock();
    // The HUD's second inventory (type "Stock") opens on this box when the HUD arrives; until
    // then characterTemp is what tells that the trade is open.
  }
  characterTemp = who;
}

void ItemStocker::OnExit() {
  if (CharacterSystem* who = characterTemp.Get())
    if (CharacterInventory* theirs = who->inventory.Get(); theirs && theirs->PeerTrade.Get() == inventory.Get())
      theirs->PeerTrade.Reset();
  characterTemp.Reset();
}

void ItemStocker::AddTrader(CharacterSystem& character) {
  if (!IsTrading(character)) traders_.emplace_back(&character);
}

bool ItemStocker::IsTrading(const CharacterSystem& character) const {
  for (const Ref<CharacterSystem>& t : traders_)
    if (t.Get() == &character) return true;
  return false;
}

bool ItemStocker::OutOfReach(const CharacterSystem& character, float slack) const {
  return Vector3::Distance(transform().Position(), character.transform().Position() + Offset) > DistanceLimit + slack;
}

void ItemStocker::Unlink(CharacterInventory* theirs, CharacterInventory* box) {
  if (theirs && box && theirs->PeerTrade.Get() == box) theirs->PeerTrade.Reset();
  if (theirs && box && box->PeerTrade.Get() == theirs) box->PeerTrade.Reset();
}

void ItemStocker::DropFarTraders() {
  for (auto it = traders_.begin(); it != traders_.end();) {
    CharacterSystem* who = it->Get();
    CharacterInventory* theirs = who ? who->inventory.Get() : nullptr;
    const bool stillOpen = theirs && theirs->PeerTrade.Get() == inventory.Get();
    if (who && stillOpen && !OutOfReach(*who, kServerReachSlack)) {
      ++it;
      continue;
    }
    Unlink(theirs, inventory.Get());
    it = traders_.erase(it);
  }
}

}  // namespace corvel
