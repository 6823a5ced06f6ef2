#pragma once
// What a dead character carried goes to the ground: every entry as its own world item, or all of
// them in one bag. The owner's copy asks when its character dies; the server drops what its own
// account of the character says was carried, once per death.

#include <string>

#include "engine/core/Ref.h"
#include "engine/net/NetworkBehaviour.h"

namespace corvel {

class CharacterSystem;
class ItemBackpack;

class CharacterItemDroper : public net::NetworkBehaviour {
public:
  // True: each entry its own world item; false: one bag.
  bool DropSplit = true;
  Ref<ItemBackpack> Backpack;
  Ref<CharacterSystem> character;

  void Fields(FieldVisitor& v) override;
  static void NetOperations(net::NetOperationTable& t);
  const net::NetOperationTable& Operations() const override {
    return net::NetOperationTable::Of<CharacterItemDroper>();
  }

  void Start() override;
  void Update() override;

  // The death hook, on every peer: only the local player's own copy asks the server. Bots are the
  // server's, not a local player's, so nothing is dropped for them here.
  void DropItem();
  // Server: drops the character's items. From a client, only for its dead character, once per
  // death, and what drops is the server's account of what it carried, not the text it sent.
  void CmdDropItem(std::string itemdata);

private:
  CharacterSystem* Character();
  // Server: the items of `itemdata` at the character's feet, split or bagged.
  void Drop(const std::string& itemdata);

  // Server: this death's items were dropped already (until the character lives again).
  bool dropped_ = false;
};

}  // namespace corvel
