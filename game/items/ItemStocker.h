#pragma once
// A storage box: a second inventory that players open with the interaction ray and trade with.
// The server's copy of its contents is the one that counts; every change is published to all
// peers in DataText and, for a box a player placed, stored under the box's unique id in the
// host's preferences, so that a restarted host finds the contents again.
//
// Opening it links the character's inventory and the box's as trading peers, on the server (the
// trade commands check that link) and on the owner's device (its screen); walking farther than
// DistanceLimit away closes the trade on both.

#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"
#include "engine/net/NetworkBehaviour.h"
#include "engine/net/SyncVar.h"

namespace corvel {

class CharacterInventory;
class CharacterSystem;
class GameObject;
class ObjectPlacing;

class ItemStocker : public net::NetworkBehaviour {
public:
  std::string StockID = "mybox";
  Ref<CharacterInventory> inventory;
  int updateTemp = 0;
  bool stockLoaded = false;
  Ref<ObjectPlacing> placing;
  float DistanceLimit = 2;
  Vector3 Offset;
  std::string ActiveText = "Interactive";
  std::string ActiveTextch = " 交互 ";
  // The local player's character while its trade with this box is open.
  Ref<CharacterSystem> characterTemp;
  net::SyncVar<std::string> DataText{this, "", &ItemStocker::OnStockChanged};
  bool AddStarterItem = false;
  bool DestroyIfEmpty = false;
  float DestroyDelay = 1;

  void Fields(FieldVisitor& v) override;
  static void Messages(MessageTable& t);
  static void NetOperations(net::NetOperationTable& t);
  const net::NetOperationTable& Operations() const override { return net::NetOperationTable::Of<ItemStocker>(); }

  void Start() override;
  void Update() override;

  // Owner: the trade opens on this device (from the character's TargetReciveStock).
  void PickUpStock(GameObject* character);
  void OnExit();
  // Server, for a placed box: the stored contents replace the inventory (none stored: the
  // current contents are stored); true when stored contents were found.
  bool LoadStock();
  void SaveStock();
  // Server: DataText = the inventory's text.
  void UpdateStock();
  // The inventory = DataText.
  void GetUpdateStock();
  void OpenStock();
  void OnStockChanged(const std::string& text);
  // Shows the HUD's marker at the box; the HUD arrives later (the ray keeps who answered).
  void GetInfo();
  // Server: a character opens the box.
  void Pickup(GameObject* character);

  // Server: the character's trade with this box is open (the server side of the link).
  void AddTrader(CharacterSystem& character);
  bool IsTrading(const CharacterSystem& character) const;

private:
  // The server, or a box that is not networked: its inventory is the one that counts.
  bool Authoritative() const;
  bool OutOfReach(const CharacterSystem& character, float slack) const;
  // Server: unlinks the traders that walked away or are gone.
  void DropFarTraders();
  static void Unlink(CharacterInventory* theirs, CharacterInventory* box);

  std::vector<Ref<CharacterSystem>> traders_;
  bool destroying_ = false;
};

}  // namespace corvel
