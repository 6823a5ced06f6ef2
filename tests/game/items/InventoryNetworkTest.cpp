// Items over the network, in-process and over ENet on 127.0.0.1: the server hands items to a
// client, the client's equipment shows on every other peer (a late joiner included), drops lie on
// every peer, a trade with a store moves exactly what was asked, and claims the server's account
// does not cover change nothing; the held items' shots, placings, throws and uses likewise.

#include "ItemWorld.h"

#include <cmath>

#include "engine/physics/Rigidbody.h"
#include "game/items/FPSItemUsing.h"
#include "game/items/ObjectPlacing.h"

namespace corvel::test {
namespace {

// Alice belongs to client 0, while client 1 only watches. The host's copy of her inventory is the
// server's account, against which the tests measure what her own copy asks for.
class InventoryNetworkTest : public TwoHeroesTest {
protected:
  // Counts the item objects lying in a peer's world that match key, count and tag exactly. A stack
  // with the wrong count is not found, and the default tag of -1 stands for an item without one.
  int WorldItems(Peer& p, const std::string& key, int quantity, int numtag = -1) {
    int n = 0;
    for (ItemData* d : p.world->FindObjectsOfType<ItemData>())
      if (d->ItemID == key && d->Quantity.Get() == quantity && d->NumTag.Get() == numtag) ++n;
    return n;
  }
  // The host hands `num` of item `index` lying at the character's feet to that character.
  void Give(CharacterSystem& to, int index, int num, int numtag = -1) {
    // The item goes through a real pickup on the host, so the server's account has it first. The
    // owner's copy learns of it over the network, which is why tests wait before they touch its
    // Items.
    ItemData* item = s.Drop(index, to.transform().Position(), num, numtag);
    ItemSession::In(host(), [&] { item->Pickup(&to.gameObject()); });
  }
  // Runs frames until the condition holds and returns false if it does not within the limit. It
  // suits things that must happen; for things that must not, the tests run a fixed number of
  // frames.
  bool Settle(const std::function<bool()>& done, int frames = 240) { return s.net.Until(done, frames); }
};

TEST_P(InventoryNetworkTest, GivenItemsEquippedOnAClientShowOnEveryOtherPeerAndALateJoiner) {
  Give(*alice, kHelmet, 1);
  Give(*alice, kRifle, 1, 20);
  CharacterInventory& own = Inv(client(0), *alice);
  ASSERT_TRUE(Settle([&] { return own.Items.size() == 2; }));
  // The text is written in columns: all keys, then all counts, then all tags. The second entry of
  // each column belongs to the rifle: CV2, one piece, 20 rounds.
  EXPECT_EQ(own.GetItemDataText(), "CV0,CV2,|1,1,|-1,20,|-1,-1,");
  EXPECT_EQ(Inv(host(), *alice).GetItemDataText(), own.GetItemDataText()) << "the server's account";
  EXPECT_TRUE(Settle([&] { return WorldItems(client(1), "CV0", 1) + WorldItems(client(1), "CV2", 1, 20) == 0; }))
      << "taken items leave every peer";

  ItemSession::In(client(0), [&] {
    own.EquipItemByCollector(own.Items[0]);
    own.EquipItemByCollector(own.Items[1]);
    // Equipping puts the rifle in its primary slot, and the toggle moves it from there into the
    // hands. That is why the check below wants the hand slot filled and the primary slot empty.
    own.ToggleUseEquipped(own.Items[1]);
  });
  auto showsIt = [&](Peer& p) {
    CharacterInventory& seen = Inv(p, *alice);
    return ModelOn(*seen.itemStickers[kHeadSlot]) == "HelmetModel" &&
           ModelOn(*seen.itemStickers[kHandSlot]) == "RifleModel" && seen.itemStickers[kPrimarySlot]->IsEmpty();
  };
  ASSERT_TRUE(Settle([&] { return showsIt(host()) && showsIt(client(1)); }));
  // One number per slot, giving the item's index or -1 for an empty slot: 0 is the helmet on the
  // head and 2 the rifle in the hand.
  EXPECT_EQ(Inv(client(1), *alice).StickerTextData.Get(), "0,-1,-1,-1,-1,2,-1,-1,");

  const size_t late = s.AddClient();
  // The character must exist on the late client before its inventory can be looked up, so that
  // test stands first and shields showsIt.
  EXPECT_TRUE(Settle([&] { return ItemSession::On<CharacterSystem>(client(late), alice->netId()) && showsIt(client(late)); }));
}

TEST_P(InventoryNetworkTest, AnEquipmentTextLostOnTheUnreliableChannelGoesAgainUntilTheServerHasIt) {
  if (GetParam() == Wire::Enet) GTEST_SKIP() << "loopback UDP does not lose packets; the in-process network does";
  Give(*alice, kHelmet, 1);
  CharacterInventory& own = Inv(client(0), *alice);
  ASSERT_TRUE(Settle([&] { return own.Items.size() == 1; }));
  // Only the unreliable channel loses its packets, all of them. The reliable one still works, so
  // the connection and the rest of the session go on.
  s.net.Network().SetFaults(net::ChannelKind::Unreliable, {.loss = 1.0});
  ItemSession::In(client(0), [&] { own.EquipItemByCollector(own.Items[0]); });
  // A second of sending in vain. The host must still show a bare head, which proves that the loss
  // took effect.
  s.net.Frames(60);
  EXPECT_EQ(ModelOn(*Inv(host(), *alice).itemStickers[kHeadSlot]), "") << "the first text was lost";
  // The owner does nothing more after this, so the helmet can reach the other peers only if the
  // text is sent again unprompted.
  s.net.Network().SetFaults(net::ChannelKind::Unreliable, {});
  EXPECT_TRUE(Settle([&] { return ModelOn(*Inv(client(1), *alice).itemStickers[kHeadSlot]) == "HelmetModel"; }, 300))
      << "it went again and reached every peer";
}

TEST_P(InventoryNetworkTest, ADroppedItemLiesOnEveryPeerWithItsCountAndTag) {
  Give(*alice, kAmmo, 5);
  Give(*alice, kRifle, 1, 12);
  CharacterInventory& own = Inv(client(0), *alice);
  ASSERT_TRUE(Settle([&] { return own.Items.size() == 2; }));
  ItemSession::In(client(0), [&] {
    // Ten are asked for but only five are there, and one stack of five is what must lie on the
    // ground. That empties the entry, so the rifle moves up and Items[0] means the rifle in the
    // next line.
    own.DropItemByCollector(own.Items[0], 10);
    own.DropItemByCollector(own.Items[0], 1);
  });
  for (Peer* p : s.Peers()) {
    EXPECT_TRUE(Settle([&] { return WorldItems(*p, "CV4", 5) == 1 && WorldItems(*p, "CV2", 1, 12) == 1; }))
        << p->world->Name();
  }
  // By now the drops have been seen on all peers, so the account must already have been charged
  // for them.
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
    // The vest goes in before the box is spawned, so it is part of what clients first receive.
    box->AddItemByItemData(s.Def(host(), kVest), 1, -1, -1);
    host().Net().Server().Spawn(go);
    // The server keeps its own record of who trades with whom, set here in both directions. The
    // client's side is set separately below, once its copy of the box exists.
    Inv(host(), *alice).PeerTrade = box;
    box->PeerTrade = &Inv(host(), *alice);
  });
  ASSERT_TRUE(Settle([&] { return ItemSession::On<CharacterInventory>(client(0), box->netId()) != nullptr; }));
  CharacterInventory* boxSeen = ItemSession::On<CharacterInventory>(client(0), box->netId());
  own.PeerTrade = boxSeen;

  ItemSession::In(client(0), [&] {
    // Keeps its own handle on the entry, because the calls below change the inventory it comes
    // from.
    const Collector ammo = own.Items[0];
    // A move is made of two halves, eight added to the box and eight taken from the bag. The
    // ammunition lands behind the vest, so index 0 in the third call is still the vest.
    own.AddItemByCollectorSync(*ammo, 8, -1);
    own.RemoveItemByCollector(ammo, 8);
    own.CmdRemoveItemSync(0, 1);  // the vest
  });
  CharacterInventory& account = Inv(host(), *alice);
  // With the vest gone the ammunition is the box's only entry. Alice keeps 12 of her 20 and has
  // gained the vest.
  ASSERT_TRUE(Settle([&] { return box->GetItemDataText() == "CV4,|8,|-1,|-1,"; })) << box->GetItemDataText();
  EXPECT_EQ(account.GetItemDataText(), "CV4,CV6,|12,1,|-1,-1,|-1,-1,");

  // Two box entries swapped by the screen: two puts, and nobody gains or loses.
  ItemSession::In(host(), [&] { box->AddItemByItemData(s.Def(host(), kMedkit), 2, -1, -1); });
  // Each put names an index and the whole entry that is to stand there. After the first one the
  // box no longer matches what it held, so the server has to accept the pair as a swap without
  // charging the bag or paying into it.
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
  // The account before the false claims. It must read exactly the same afterwards, so a claim that
  // took something away would show as well as one that added.
  const std::string before = account.GetItemDataText();
  const Vector3 here = alice->transform().Position();
  // The commands are called directly on the owner's copy, past the checks its normal methods make,
  // so it is the server that has to turn them down.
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
  // Nothing is supposed to happen, so there is no condition to wait for. Ninety frames give each
  // claim time to arrive and to show an effect.
  s.net.Frames(90);
  // The items given at the start were picked up and are gone from the world, so even a single item
  // lying on any peer would come from a refused drop.
  for (Peer* p : s.Peers()) EXPECT_TRUE(p->world->FindObjectsOfType<ItemData>().empty()) << p->world->Name();
  EXPECT_EQ(account.GetItemDataText(), before);
  EXPECT_EQ(account.StickerTextData.Get(), own.GenStickerTextData()) << "only what the owner honestly shows";
  EXPECT_TRUE(account.itemStickers[kHeadSlot]->IsEmpty());
  EXPECT_GE(host().CountLogs("refused", LogLevel::Warning), 1);
  // A refused claim is ignored and does not cost the client its connection.
  EXPECT_TRUE(client(0).Net().Client().IsConnected());

  // A consumption is covered by one medical kit for all it gives, for a short while.
  ItemSession::In(host(), [&] {
    // The first effect takes the kit out of the account and the pill right after it is covered by
    // the same kit. A second heal would need another kit, and food was not covered by this one at
    // all.
    EXPECT_TRUE(account.SpendOnEffect(ConsumableEffect::Heal, 40));
    EXPECT_TRUE(account.SpendOnEffect(ConsumableEffect::Pill, 10));
    EXPECT_FALSE(account.SpendOnEffect(ConsumableEffect::Heal, 40)) << "the only kit is spent";
    EXPECT_FALSE(account.SpendOnEffect(ConsumableEffect::Food, 1));
  });
  EXPECT_EQ(account.GetItemDataText(), "CV4,|2,|-1,|-1,");
  // A character the server drives is its own account.
  CharacterSystem* bot = s.Spawn("templates/test/hero.json");
  // The bot was given no water, yet the spending is allowed: with no client behind it, there is no
  // claim to check.
  ItemSession::In(host(), [&] { EXPECT_TRUE(bot->inventory->SpendOnEffect(ConsumableEffect::Water, 5)); });
}

// The held items' requests: a shot from the weapon in the hands, a crate placed, a grenade
// thrown, a bandage used; each allowed only as far as the server's account of the owner's items
// covers it.
class HeldItemsNetworkTest : public InventoryNetworkTest {
protected:
  // Replaces the base class's set-up without calling it, so the tests below use gunner and medic
  // as their characters. The gunner belongs to client 0 and the medic to client 1, three units
  // away along +x.
  void SetUp() override {
    s.Start(2);
    gunner = s.Spawn("templates/test/marksman.json", 0, {0, 0, 0});
    medic = s.Spawn("templates/test/survivor.json", 1, {3, 0, 0});
  }
  template <class T>
  T& OwnCopy(const CharacterSystem& c, size_t client) {
    // The cast is not checked, so T must be what the character's template really makes. The
    // parameter hides the method of the same name, hence the this.
    return *static_cast<T*>(ItemSession::On<CharacterSystem>(this->client(client), c.netId()));
  }
  template <class T>
  static std::vector<T*> All(Peer& p) {
    return p.world->FindObjectsOfType<T>();
  }

  CharacterSystem* gunner = nullptr;
  CharacterSystem* medic = nullptr;
};

TEST_P(HeldItemsNetworkTest, AShotIsRelayedOnlyFromTheWeaponInTheHandsWithItsOwnStatistics) {
  Give(*gunner, kRifle, 1, 20);
  Give(*gunner, kKnife, 1);
  CharacterInventory& own = Inv(client(0), *gunner);
  ASSERT_TRUE(Settle([&] { return own.Items.size() == 2; }));
  ItemSession::In(client(0), [&] {
    own.EquipItemByCollector(own.Items[0]);
    own.EquipItemByCollector(own.Items[1]);
    // Rifle and knife are both equipped, but only the rifle is taken into the hands. The knife
    // therefore serves below as a weapon that is owned and still must not fire.
    own.ToggleUseEquipped(own.Items[0]);
  });
  CharacterInventory& account = Inv(host(), *gunner);
  // The server judges a shot by what it believes to be in the hands, so firing before this has
  // arrived would be refused.
  ASSERT_TRUE(Settle([&] { return ModelOn(*account.itemStickers[kHandSlot]) == "RifleModel"; }))
      << "the server learns what is in the hands";

  Marksman& shooter = OwnCopy<Marksman>(*gunner, 0);
  // Counts the recorded shots per peer, the host's and both clients', so that one comparison shows
  // both a missing relay and a doubled one.
  auto shotsEverywhere = [&] {
    std::vector<size_t> n;
    for (Peer* p : s.Peers()) n.push_back(static_cast<Marksman*>(ItemSession::On<CharacterSystem>(*p, gunner->netId()))->shots.size());
    return n;
  };
  const Vector3 origin = gunner->transform().Position() + Vector3(0, 1, 0);
  auto fire = [&](int index) {
    // The owner sends only origin, direction, item index and seed. Spread, damage, distance and
    // the rest checked below have to come from the weapon's own data on the receiving side.
    ItemSession::In(client(0), [&] { shooter.DoDamageByItemIndex(origin, {0, 0, 1}, index, 9); });
    s.net.Frames(20);
  };
  fire(kRifle);
  ASSERT_TRUE(Settle([&] { return shotsEverywhere() == std::vector<size_t>(3, 1); }));
  for (Peer* p : s.Peers()) {
    const ShotParameters& shot = static_cast<Marksman*>(ItemSession::On<CharacterSystem>(*p, gunner->netId()))->shots[0];
    EXPECT_EQ(shot.num, 1) << "no ray count reads as one";
    EXPECT_EQ(shot.spread, 30);
    EXPECT_EQ(shot.damage, 25);
    EXPECT_EQ(shot.distance, 250);
    EXPECT_EQ(shot.penetrate, 2);
    EXPECT_EQ(shot.seed, 9);
    EXPECT_EQ(shot.id, gunner->NetID.Get());
  }

  struct Case {
    const char* name;
    int index;
  } refused[] = {{"a helmet, no weapon", kHelmet}, {"no item", 999}, {"below", -1}, {"the knife on the belt", kKnife}};
  for (const Case& c : refused) {
    SCOPED_TRACE(c.name);
    fire(c.index);
    // The count stays at the one good shot on all three peers, the shooter's own included.
    EXPECT_EQ(shotsEverywhere(), std::vector<size_t>(3, 1));
  }
  // Not even relayed: the first refusal is the one logged.
  EXPECT_EQ(host().CountLogs("a shot from an item that is no weapon", LogLevel::Warning), 1);

  // Dropped, the rifle shoots no more, whatever the owner's copy may still claim.
  ItemSession::In(client(0), [&] { own.DropItemByCollector(own.Items[0], 1); });
  // The server must have booked the drop before the next shot, or the rifle would still count as
  // carried.
  ASSERT_TRUE(Settle([&] { return account.GetItemNum(s.Def(host(), kRifle)) == 0; }));
  fire(kRifle);
  EXPECT_EQ(shotsEverywhere(), std::vector<size_t>(3, 1));
  EXPECT_TRUE(client(0).Net().Client().IsConnected());
}

TEST_P(HeldItemsNetworkTest, APlacedCrateAppearsOnEveryPeerWithItsKeyAndAUniqueIdAndLeavesTheAccount) {
  Give(*gunner, kCrate, 3);
  CharacterInventory& own = Inv(client(0), *gunner);
  CharacterInventory& account = Inv(host(), *gunner);
  ASSERT_TRUE(Settle([&] { return own.GetItemNum(s.Def(client(0), kCrate)) == 3; }));
  CharacterSystem& placer = OwnCopy<CharacterSystem>(*gunner, 0);
  const Vector3 here = gunner->transform().Position();
  auto place = [&](Vector3 at, const std::string& key, const std::string& data = "") {
    // Asks the server directly from the owner's copy, without the held crate and its checks, so
    // that the refused cases below can be sent at all.
    ItemSession::In(client(0), [&] { placer.CmdRequestSpawnObject(at, Quaternion::Euler(0, 90, 0), key, data); });
    s.net.Frames(20);
  };
  place(here + Vector3(1, 0, 0), "CV7");
  place(here + Vector3(0, 0, 3), "CV7", "note");
  auto placedEverywhere = [&](size_t n) {
    for (Peer* p : s.Peers()) {
      const auto placed = All<ObjectPlacing>(*p);
      if (placed.size() != n) return false;
      for (ObjectPlacing* o : placed)
        if (o->ItemUID.Get().empty()) return false;
    }
    return true;
  };
  ASSERT_TRUE(Settle([&] { return placedEverywhere(2); }));
  const auto onHost = All<ObjectPlacing>(host());
  // Both crates carry the same key, so only this id tells them apart.
  EXPECT_NE(onHost[0]->ItemUID.Get(), onHost[1]->ItemUID.Get());
  for (Peer* p : s.Peers()) {
    for (ObjectPlacing* o : onHost) {
      // The copies are matched by network id, because the order in which a peer finds its objects
      // need not be the same everywhere.
      const ObjectPlacing* seen = ItemSession::On<ObjectPlacing>(*p, o->netId());
      ASSERT_NE(seen, nullptr);
      EXPECT_EQ(seen->ItemID.Get(), "CV7");
      EXPECT_EQ(seen->ItemUID.Get(), o->ItemUID.Get()) << "one id on every peer";
      EXPECT_EQ(seen->ItemData.Get(), o->ItemData.Get());
      EXPECT_LT((seen->transform().Position() - o->transform().Position()).Magnitude(), 1e-4f);
    }
  }
  EXPECT_EQ(account.GetItemNum(s.Def(host(), kCrate)), 1) << "each placing spent a crate";

  struct Case {
    const char* name;
    Vector3 at;
    std::string key;
    // Each case breaks a single condition while a crate is still in the account, so the refusal
    // cannot be put down to a lack of crates. The account must still hold that one crate after
    // each.
    std::string data;
  } refused[] = {
      {"beyond the crate's reach", here + Vector3(30, 0, 0), "CV7", ""},
      {"with an oversized data text", here, "CV7", std::string(5000, 'x')},
      {"an item that places nothing", here, "CV4", ""},
      {"an item that does not exist", here, "CV99", ""},
      {"at no place", Vector3(std::nanf(""), 0, 0), "CV7", ""},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.name);
    place(c.at, c.key, c.data);
    EXPECT_TRUE(placedEverywhere(2));
    EXPECT_EQ(account.GetItemNum(s.Def(host(), kCrate)), 1);
  }

  // The last crate, then one more it does not carry.
  place(here + Vector3(-1, 0, 0), "CV7");
  // The last crate has to be placed and booked before the next request goes out, so that the next
  // one meets an empty account.
  s.net.Frames(60);
  place(here + Vector3(-2, 0, 0), "CV7");
  EXPECT_TRUE(Settle([&] { return placedEverywhere(3); }));
  // The wait above ends as soon as three crates are there. These frames give a wrongly accepted
  // fourth the time to show up.
  s.net.Frames(20);
  EXPECT_TRUE(placedEverywhere(3));
  EXPECT_EQ(account.GetItemNum(s.Def(host(), kCrate)), 0);
}

TEST_P(HeldItemsNetworkTest, AThrownGrenadeFliesOffWithTheThrowersPushOnEveryPeer) {
  Give(*gunner, kGrenade, 1);
  CharacterInventory& own = Inv(client(0), *gunner);
  CharacterInventory& account = Inv(host(), *gunner);
  ASSERT_TRUE(Settle([&] { return own.GetItemNum(s.Def(client(0), kGrenade)) == 1; }));
  CharacterSystem& thrower = OwnCopy<CharacterSystem>(*gunner, 0);
  const Vector3 from = gunner->transform().Position() + Vector3(0, 1.6f, 1);
  auto lob = [&](Vector3 force) {
    ItemSession::In(client(0), [&] { thrower.CmdRequestThrowObject(from, Quaternion::Identity(), "CV8", force); });
    s.net.Frames(20);
  };
  lob({0, 0, 15});
  // Flying grenades are counted by their bodies, which works because nothing else in this session
  // has a Rigidbody.
  auto bodies = [&](Peer& p) { return All<Rigidbody>(p); };
  ASSERT_TRUE(Settle([&] {
    for (Peer* p : s.Peers())
      if (bodies(*p).size() != 1) return false;
    return true;
  }));
  s.net.Frames(10);
  for (Peer* p : s.Peers()) {
    SCOPED_TRACE(p->world->Name());
    const Rigidbody& body = *bodies(*p).front();
    // Searching backwards from position 0 tests whether the name starts with ThrownGrenade, so any
    // suffix after it is accepted.
    EXPECT_EQ(body.gameObject().Name().rfind("ThrownGrenade", 0), 0u);
    // 15 N s on 0.5 kg, along +z; gravity pulls only downwards.
    EXPECT_NEAR(body.velocity.z, 30, 1e-3);
    EXPECT_NEAR(body.velocity.x, 0, 1e-3);
  }
  EXPECT_EQ(account.GetItemNum(s.Def(host(), kGrenade)), 0);

  // Without a grenade nothing is thrown; with one, a push beyond the item's strongest neither.
  lob({0, 0, 15});
  // A second grenade is given so that the excessive push is the only thing left to refuse. The
  // grenade must still be in the account at the end.
  Give(*gunner, kGrenade, 1);
  ASSERT_TRUE(Settle([&] { return account.GetItemNum(s.Def(host(), kGrenade)) == 1; }));
  s.net.Frames(60);
  lob({0, 0, 60});
  s.net.Frames(20);
  // The one body left is that of the first throw; neither later request may have added another.
  for (Peer* p : s.Peers()) EXPECT_EQ(bodies(*p).size(), 1u) << p->world->Name();
  EXPECT_EQ(account.GetItemNum(s.Def(host(), kGrenade)), 1);
}

TEST_P(HeldItemsNetworkTest, ABandageUsedByItsOwnerHealsByWhatItGivesOnceAndLeavesTheAccount) {
  // Health is lowered first so that there is room for the healing to show.
  ItemSession::In(host(), [&] { medic->HP = 50; });
  Give(*medic, kBandage, 1);
  CharacterInventory& own = Inv(client(1), *medic);
  CharacterInventory& account = Inv(host(), *medic);
  ASSERT_TRUE(Settle([&] { return own.GetItemNum(s.Def(client(1), kBandage)) == 1; }));
  CharacterSystem& patient = OwnCopy<CharacterSystem>(*medic, 1);
  // As the held item does: its effect object made under the owner's character.
  auto use = [&] {
    ItemSession::In(client(1), [&] {
      const ItemData* bandage = s.Def(client(1), kBandage);
      // Fetches the effect object from the bandage's own first-person item, so the test uses the
      // same template as the held bandage.
      const GameObject& effect = *bandage->ItemFPS->gameObject().GetComponent<FPSItemUsing>()->Item;
      client(1).world->Instantiate(effect, &patient.transform());
    });
  };
  use();
  ASSERT_TRUE(Settle([&] { return medic->HP.Get() != 50; }));
  // The wait above ends at the first change. Thirty more frames would reveal a second helping, and
  // the value must be exactly 50 + 15 = 65.
  s.net.Frames(30);
  EXPECT_EQ(medic->HP.Get(), 65);
  EXPECT_EQ(account.GetItemNum(s.Def(host(), kBandage)), 0);

  use();
  s.net.Frames(60);
  EXPECT_EQ(medic->HP.Get(), 65) << "no second bandage";
  EXPECT_EQ(host().CountLogs("no medicine to use", LogLevel::Warning), 1);
  // The owner's copy may lag behind or differ for a moment, so the test waits until it agrees with
  // the server.
  EXPECT_TRUE(Settle([&] { return patient.HP.Get() == 65; })) << "the owner sees the server's health";
}

TEST_P(HeldItemsNetworkTest, ShotsComeNoFasterThanTheWeaponAndNoMoreThanItsRoundsAndReserve) {
  // Six rounds in the magazine and the four given later as reserve set the limit for the whole
  // test: ten shots, however many are asked for.
  Give(*gunner, kRifle, 1, 6);
  CharacterInventory& own = Inv(client(0), *gunner);
  ASSERT_TRUE(Settle([&] { return own.Items.size() == 1; }));
  ItemSession::In(client(0), [&] {
    own.EquipItemByCollector(own.Items[0]);
    own.ToggleUseEquipped(own.Items[0]);
  });
  CharacterInventory& account = Inv(host(), *gunner);
  ASSERT_TRUE(Settle([&] { return ModelOn(*account.itemStickers[kHandSlot]) == "RifleModel"; }));
  Marksman& shooter = OwnCopy<Marksman>(*gunner, 0);
  auto traced = [&] {
    std::vector<size_t> n;
    for (Peer* p : s.Peers()) n.push_back(static_cast<Marksman*>(ItemSession::On<CharacterSystem>(*p, gunner->netId()))->shots.size());
    return n;
  };
  auto hurts = [&] { return medic->HP.Get(); };
  const int health = hurts();
  // Shots go out along +x, the side on which the medic stands, so that its health can tell whether
  // anyone was hurt.
  const Vector3 origin = gunner->transform().Position() + Vector3(0, 1, 0);
  auto fire = [&](int shots, int framesApart) {
    for (int i = 0; i < shots; ++i) {
      ItemSession::In(client(0), [&] { shooter.DoDamageByItemIndex(origin, {1, 0, 0}, kRifle, 0); });
      s.net.Frames(framesApart);
    }
  };
  // Twelve shots at once: only the short burst the weapon's rate allows.
  Give(*gunner, kAmmo, 4);
  // With no frames in between all twelve requests are made at the same moment. Six get through,
  // which is also what the magazine held, and the rest are refused as too fast.
  fire(12, 0);
  s.net.Frames(60);
  EXPECT_EQ(traced(), std::vector<size_t>(3, 6));
  EXPECT_GE(host().CountLogs("strikes come too fast", LogLevel::Warning), 1);
  // At a fair pace: an empty magazine, then one reload of the four in reserve, then nothing.
  fire(8, 20);
  s.net.Frames(30);
  EXPECT_EQ(traced(), std::vector<size_t>(3, 10));
  EXPECT_EQ(ItemSession::In(host(), [&] { return account.GetItemNum(s.Def(host(), kAmmo)); }), 0)
      << "the reload spent the reserve";
  EXPECT_EQ(hurts(), health) << "the refused shots hurt nobody";
  EXPECT_TRUE(client(0).Net().Client().IsConnected());
}

// GoogleTest does not hand a base class's tests down to a derived fixture, so each of the two
// suites needs its own instantiation, here and below.
INSTANTIATE_TEST_SUITE_P(Wires, HeldItemsNetworkTest, ::testing::Values(Wire::InProcess, Wire::Enet),
                         [](const auto& info) { return info.param == Wire::Enet ? "Enet" : "InProcess"; });

INSTANTIATE_TEST_SUITE_P(Wires, InventoryNetworkTest, ::testing::Values(Wire::InProcess, Wire::Enet),
                         [](const auto& info) { return info.param == Wire::Enet ? "Enet" : "InProcess"; });

}  // namespace
}  // namespace corvel::test
