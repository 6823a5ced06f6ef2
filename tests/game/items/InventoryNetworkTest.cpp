// Items over the network, in-process and over ENet on 127.0.0.1: the server hands items to a
// client, the client's equipment shows on every other peer (a late joiner included), drops lie on
// every peer, a trade with a store moves exactly what was asked, and claims the server's account
// does not cover change nothing.

#include "ItemWorld.h"

namespace corvel::test {
namespace {

class InventoryNetworkTest : public ::testing::TestWithParam<Wire> {
protected:
  InventoryNetworkTest() : s(GetParam()) {}

  void SetUp() override {
    s.Start(2);
    alice = s.Spawn("templates/test/hero.json", 0, {0, 0, 0});
    bob = s.Spawn("templates/test/hero.json", 1, {2, 0, 0});
  }
  Peer& host() { return s.net.Host(); }
  Peer& client(size_t i) { return s.net.Client(i); }
  CharacterInventory& Inv(Peer& p, const CharacterSystem& c) { return *ItemSession::InventoryOn(p, c); }
  int WorldItems(Peer& p, const std::string& key, int quantity, int numtag = -1) {
    int n = 0;
    for (ItemData* d : p.world->FindObjectsOfType<ItemData>())
      if (d->ItemID == key && d->Quantity.Get() == quantity && d->NumTag.Get() == numtag) ++n;
    return n;
  }
  // The host hands `num` of item `index` lying at the character's feet to that character.
  void Give(CharacterSystem& to, int index, int num, int numtag = -1) {
    ItemData* item = s.Drop(index, to.transform().Position(), num, numtag);
    ItemSession::In(host(), [&] { item->Pickup(&to.gameObject()); });
  }
  bool Settle(const std::function<bool()>& done, int frames = 240) { return s.net.Until(done, frames); }

  ItemSession s;
  CharacterSystem* alice = nullptr;
  CharacterSystem* bob = nullptr;
};

TEST_P(InventoryNetworkTest, GivenItemsEquippedOnAClientShowOnEveryOtherPeerAndALateJoiner) {
  Give(*alice, kHelmet, 1);
  Give(*alice, kRifle, 1, 20);
  CharacterInventory& own = Inv(client(0), *alice);
  ASSERT_TRUE(Settle([&] { return own.Items.size() == 2; }));
  EXPECT_EQ(own.GetItemDataText(), "CV0,CV2,|1,1,|-1,20,|-1,-1,");
  EXPECT_EQ(Inv(host(), *alice).GetItemDataText(), own.GetItemDataText()) << "the server's account";
  EXPECT_TRUE(Settle([&] { return WorldItems(client(1), "CV0", 1) + WorldItems(client(1), "CV2", 1, 20) == 0; }))
      << "taken items leave every peer";

  ItemSession::In(client(0), [&] {
    own.EquipItemByCollector(own.Items[0]);
    own.EquipItemByCollector(own.Items[1]);
    own.ToggleUseEquipped(own.Items[1]);
  });
  auto showsIt = [&](Peer& p) {
    CharacterInventory& seen = Inv(p, *alice);
    return ModelOn(*seen.itemStickers[kHeadSlot]) == "HelmetModel" &&
           ModelOn(*seen.itemStickers[kHandSlot]) == "RifleModel" && seen.itemStickers[kPrimarySlot]->IsEmpty();
  };
  ASSERT_TRUE(Settle([&] { return showsIt(host()) && showsIt(client(1)); }));
  EXPECT_EQ(Inv(client(1), *alice).StickerTextData.Get(), "0,-1,-1,-1,-1,2,-1,-1,");

  const size_t late = s.AddClient();
  EXPECT_TRUE(Settle([&] { return ItemSession::On<CharacterSystem>(client(late), alice->netId()) && showsIt(client(late)); }));
}

TEST_P(InventoryNetworkTest, ADroppedItemLiesOnEveryPeerWithItsCountAndTag) {
  Give(*alice, kAmmo, 5);
  Give(*alice, kRifle, 1, 12);
  CharacterInventory& own = Inv(client(0), *alice);
  ASSERT_TRUE(Settle([&] { return own.Items.size() == 2; }));
  ItemSession::In(client(0), [&] {
    own.DropItemByCollector(own.Items[0], 10);
    own.DropItemByCollector(own.Items[0], 1);
  });
  for (Peer* p : s.Peers()) {
    EXPECT_TRUE(Settle([&] { return WorldItems(*p, "CV4", 5) == 1 && WorldItems(*p, "CV2", 1, 12) == 1; }))
        << p->world->Name();
  }
  EXPECT_TRUE(Inv(host(), *alice).Items.empty()) << "the account spent both";
}

TEST_P(InventoryNetworkTest, ATradeWithAStoreMovesExactlyWhatWasAsked) {
  Give(*alice, kAmmo, 20);
  CharacterInventory& own = Inv(client(0), *alice);
  ASSERT_TRUE(Settle([&] { return own.GetItemNum(s.Def(client(0), kAmmo)) == 20; }));
  CharacterInventory* box = nullptr;
  ItemSession::In(host(), [&] {
    GameObject* go = host().world->Instantiate(*host().world->LoadTemplate("templates/test/box.json"), {1, 0, 0},
                                               Quaternion::Identity());
    box = go->GetComponent<CharacterInventory>();
    box->AddItemByItemData(s.Def(host(), kVest), 1, -1, -1);
    host().Net().Server().Spawn(go);
    Inv(host(), *alice).PeerTrade = box;
    box->PeerTrade = &Inv(host(), *alice);
  });
  ASSERT_TRUE(Settle([&] { return ItemSession::On<CharacterInventory>(client(0), box->netId()) != nullptr; }));
  CharacterInventory* boxSeen = ItemSession::On<CharacterInventory>(client(0), box->netId());
  own.PeerTrade = boxSeen;

  ItemSession::In(client(0), [&] {
    const Collector ammo = own.Items[0];
    own.AddItemByCollectorSync(*ammo, 8, -1);
    own.RemoveItemByCollector(ammo, 8);
    own.CmdRemoveItemSync(0, 1);  // the vest
  });
  CharacterInventory& account = Inv(host(), *alice);
  ASSERT_TRUE(Settle([&] { return box->GetItemDataText() == "CV4,|8,|-1,|-1,"; })) << box->GetItemDataText();
  EXPECT_EQ(account.GetItemDataText(), "CV4,CV6,|12,1,|-1,-1,|-1,-1,");

  // Two box entries swapped by the screen: two puts, and nobody gains or loses.
  ItemSession::In(host(), [&] { box->AddItemByItemData(s.Def(host(), kMedkit), 2, -1, -1); });
  ItemSession::In(client(0), [&] {
    own.CmdPutCollector("CV5", 0, 2, -1);
    own.CmdPutCollector("CV4", 1, 8, -1);
  });
  EXPECT_TRUE(Settle([&] { return box->GetItemDataText() == "CV5,CV4,|2,8,|-1,-1,|-1,-1,"; })) << box->GetItemDataText();
  EXPECT_EQ(account.GetItemDataText(), "CV4,CV6,|12,1,|-1,-1,|-1,-1,");
}

TEST_P(InventoryNetworkTest, ClaimsTheServersAccountDoesNotCoverChangeNothing) {
  Give(*alice, kAmmo, 2);
  Give(*alice, kMedkit, 1);
  CharacterInventory& own = Inv(client(0), *alice);
  ASSERT_TRUE(Settle([&] { return own.Items.size() == 2; }));
  CharacterInventory& account = Inv(host(), *alice);
  const std::string before = account.GetItemDataText();
  const Vector3 here = alice->transform().Position();
  ItemSession::In(client(0), [&] {
    own.CmdDropitem("CV2", 30, 1, here, Quaternion::Identity());   // a rifle it never got
    own.CmdDropitem("CV4", -1, 50, here, Quaternion::Identity());  // more than it has
    own.CmdDropitem("CV4", -1, 1, {300, 0, 0}, Quaternion::Identity());  // far away
    own.CmdDropitem("CV999", -1, 1, here, Quaternion::Identity());
    own.CmdUpdateOtherInventory("0,-1,-1,-1,-1,-1,-1,-1,");  // a helmet it never got
    own.CmdUpdateOtherInventory("4,-1,-1,-1,-1,-1,-1,-1,");  // ammunition is no helmet
    own.CmdUpdateOtherInventory(std::string(500, '7'));
    own.CmdAddItemSync("CV4", 1, -1, -1);  // no store open
    own.CmdRemoveItemSync(0, 1);
    own.CmdPutCollector("CV4", 0, 1, -1);
  });
  s.net.Frames(90);
  for (Peer* p : s.Peers()) EXPECT_TRUE(p->world->FindObjectsOfType<ItemData>().empty()) << p->world->Name();
  EXPECT_EQ(account.GetItemDataText(), before);
  EXPECT_EQ(account.StickerTextData.Get(), "");
  EXPECT_TRUE(account.itemStickers[kHeadSlot]->IsEmpty());
  EXPECT_GE(host().CountLogs("refused", LogLevel::Warning), 1);
  EXPECT_TRUE(client(0).Net().Client().IsConnected());

  // A consumption is covered by one medical kit for all it gives, for a short while.
  ItemSession::In(host(), [&] {
    EXPECT_TRUE(account.SpendOnEffect(ConsumableEffect::Heal, 40));
    EXPECT_TRUE(account.SpendOnEffect(ConsumableEffect::Pill, 10));
    EXPECT_FALSE(account.SpendOnEffect(ConsumableEffect::Heal, 40)) << "the only kit is spent";
    EXPECT_FALSE(account.SpendOnEffect(ConsumableEffect::Food, 1));
  });
  EXPECT_EQ(account.GetItemDataText(), "CV4,|2,|-1,|-1,");
  // A character the server drives is its own account.
  CharacterSystem* bot = s.Spawn("templates/test/hero.json");
  ItemSession::In(host(), [&] { EXPECT_TRUE(bot->inventory->SpendOnEffect(ConsumableEffect::Water, 5)); });
}

INSTANTIATE_TEST_SUITE_P(Wires, InventoryNetworkTest, ::testing::Values(Wire::InProcess, Wire::Enet),
                         [](const auto& info) { return info.param == Wire::Enet ? "Enet" : "InProcess"; });

}  // namespace
}  // namespace corvel::test
