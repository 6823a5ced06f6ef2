// Loot over the network, in-process and over ENet on 127.0.0.1, with a host and two clients: a dead
// player's things lie on the ground split or in one bag (which one picker takes whole), spawners
// fill their areas only while a player is near, crates and boxes leave their drops, and a forged
// drop command makes nothing.

#include "ItemWorld.h"

#include <set>
#include <tuple>

#include "engine/core/Random.h"
#include "game/items/BreakableObject.h"
#include "game/items/CharacterItemDroper.h"
#include "game/items/InventoryText.h"
#include "game/items/ItemBackpack.h"
#include "game/items/ItemDropAfterDead.h"
#include "game/items/ItemSpawner.h"
#include "game/items/ObjectsSpawner.h"
#include "game/items/SpawnArea.h"
#include "game/items/TreasureBox.h"

namespace corvel::test {
namespace {

using Entry = std::tuple<std::string, int, int>;  // key, count, tag

// Derives the dead-player variants from the survivor template by editing its JSON text, so they
// keep whatever that template holds. The matched strings must stay letter for letter as the
// survivor has them, spaces included, because a failed find makes replace throw. Each path added
// here is also listed in LootManagers.
void AddLootTemplates(std::map<std::string, std::string>& a) {
  std::string survivor = a.at("templates/test/survivor.json");
  const std::string living = R"({"type": "CharacterLiving"},)";
  auto withDroper = [&](const char* name, const std::string& droper) {
    std::string t = survivor;
    // The matched text ends in a comma, so the new component goes between two commas and the JSON
    // stays valid.
    t.replace(t.find(living), living.size(), living + droper + ",");
    // 10 is the length of the name together with its two quotes.
    t.replace(t.find("\"Survivor\""), 10, Str("\"", name, "\""));
    return t;
  };
  a["templates/test/bag.json"] = R"({"name": "Bag", "components": [{"type": "NetworkIdentity"},
    {"type": "ItemBackpack", "ItemName": "Bag"}]})";
  // The looter and the bagger differ in DropSplit: true leaves each entry loose on the ground,
  // false puts them all in one bag made from bag.json.
  a["templates/test/looter.json"] = withDroper("Looter", R"({"type": "CharacterItemDroper", "DropSplit": true})");
  a["templates/test/bagger.json"] = withDroper("Bagger", R"({"type": "CharacterItemDroper", "DropSplit": false,
    "Backpack": {"template": "templates/test/bag.json"}})");
  a["templates/test/hunter.json"] = withDroper("Hunter", R"({"type": "ItemDropAfterDead"})");
  a["templates/test/animal.json"] = R"({"name": "Animal", "tag": "Animal", "components": [{"type": "NetworkIdentity"},
    {"type": "AnimalCharacter", "DestroyOnDead": false}, {"type": "ItemDropAfterDead"}]})";
  a["templates/test/breakable.json"] = R"({"name": "Breakable", "components": [{"type": "NetworkIdentity"},
    {"type": "BreakableObject", "DestroyOnDead": false}]})";
  a["templates/test/treasure.json"] = R"({"name": "Treasure", "components": [{"type": "NetworkIdentity"},
    {"type": "TreasureBox", "DestroyOnDead": false}]})";
  a["templates/test/objects_spawner.json"] = R"({"name": "ObjectsSpawner", "components": [{"type": "NetworkIdentity"},
    {"type": "ObjectsSpawner"}]})";
  a["templates/test/spawner.json"] = R"({"name": "Spawner", "components": [{"type": "NetworkIdentity"},
    {"type": "ItemSpawner"}]})";
}

std::string LootManagers() {
  std::string managers = ItemManagers(false);
  const std::string last = R"({"template": "templates/test/survivor.json"})";
  // Writes the survivor's own entry back and appends the loot templates after it, which keeps the
  // list's commas right. A new networked template in AddLootTemplates needs an entry here too.
  managers.replace(managers.find(last), last.size(),
                   last + R"(, {"template": "templates/test/bag.json"}, {"template": "templates/test/looter.json"},
      {"template": "templates/test/bagger.json"}, {"template": "templates/test/hunter.json"},
      {"template": "templates/test/animal.json"}, {"template": "templates/test/breakable.json"},
      {"template": "templates/test/treasure.json"},
      {"template": "templates/test/spawner.json"}, {"template": "templates/test/objects_spawner.json"})");
  return managers;
}

// Runs each test on a host and two clients. The constructor puts the extra templates and the
// manager list in place, and SetUp starts the session afterwards, so anything that changes them
// has to come before Start.
class LootTest : public ::testing::TestWithParam<Wire> {
protected:
  LootTest() : s(GetParam()) {
    AddLootTemplates(s.net.assets);
    s.net.managerJson = LootManagers();
  }
  void SetUp() override {
    s.Start(2);
    ItemSession::Game(host()).IsBattleStart = true;
  }

  Peer& host() { return s.net.Host(); }
  Peer& client(size_t i) { return s.net.Client(i); }
  // Dereferences the result directly, so the character must already exist on that peer.
  CharacterInventory& Inv(Peer& p, const CharacterSystem& c) { return *ItemSession::InventoryOn(p, c); }
  bool Settle(const std::function<bool()>& done, int frames = 240) { return s.net.Until(done, frames); }
  // Game time passes in long frames (a spawner's pauses are minutes), within the clock's longest step.
  void Wait(float seconds) { s.net.Frames(static_cast<int>(seconds / kLongFrame), kLongFrame); }
  // Wait(10) runs 40 of these frames and Wait(260) runs 1040. The division is cut to a whole
  // number, so a remainder shorter than a frame is dropped.
  static constexpr float kLongFrame = 0.25f;

  // The host hands `num` of item `index` to the character, as a pick-up does.
  void Give(CharacterSystem& to, int index, int num, int numtag = -1) {
    // The item first becomes a real world object at the character's feet and is then picked up on
    // the host, so the inventory fills through the ordinary pick-up path. Clients learn of it some
    // frames later, which is why tests wait before they go on.
    ItemData* item = s.Drop(index, to.transform().Position(), num, numtag);
    ItemSession::In(host(), [&] { item->Pickup(&to.gameObject()); });
  }
  // The five entries the dead characters carry.
  void GiveFive(CharacterSystem& to) {
    // Must stay in step with Five(). The rifle gets tag 12 rather than the 30 a treasure box's
    // rifle shows, so a drop that lost the carried tag and fell back to the template's would be
    // noticed.
    Give(to, kHelmet, 1);
    Give(to, kRifle, 1, 12);
    Give(to, kKnife, 1);
    Give(to, kAmmo, 25);
    Give(to, kMedkit, 3);
  }
  // A multiset, because the order of entries does not matter while duplicates must still count.
  static std::multiset<Entry> Five() {
    return {{"CV0", 1, -1}, {"CV2", 1, 12}, {"CV3", 1, -1}, {"CV4", 25, -1}, {"CV5", 3, -1}};
  }
  static std::multiset<Entry> Entries(const CharacterInventory& inventory) {
    std::multiset<Entry> out;
    for (const Collector& c : inventory.Items)
      if (c->Item) out.insert({c->Item->ItemID, c->Num, c->NumTag});
    return out;
  }
  // The loose world items of a peer (bags not counted), and what they are.
  static std::vector<ItemData*> LyingItems(Peer& p) {
    std::vector<ItemData*> out;
    // A bag is itself an ItemData, so the search finds it too and the cast has to filter it out.
    for (ItemData* d : p.world->FindObjectsOfType<ItemData>())
      if (!dynamic_cast<ItemBackpack*>(d)) out.push_back(d);
    return out;
  }
  // Compares the synchronised count and tag as well as the key, so a client matches only once
  // those values have arrived as well.
  static std::multiset<Entry> Lying(Peer& p) {
    std::multiset<Entry> out;
    for (const ItemData* d : LyingItems(p)) out.insert({d->ItemID, d->Quantity.Get(), d->NumTag.Get()});
    return out;
  }
  static std::vector<ItemBackpack*> Bags(Peer& p) { return p.world->FindObjectsOfType<ItemBackpack>(); }

  // Works for characters, animals and crates alike through their common damage base, and always
  // strikes on the host.
  void Kill(DamageManager& victim) {
    ItemSession::In(host(), [&] { victim.ApplyDamage(255, {0, 0, 1}, -1, 0); });
  }
  // Creates the object on the host without announcing it to the network, which leaves room to set
  // its fields before SpawnOnNetwork.
  template <class T>
  T* Make(const std::string& path, Vector3 position) {
    return ItemSession::In(host(), [&] {
      World& w = *host().world;
      return w.Instantiate(*w.LoadTemplate(path), position, Quaternion::Identity())->template GetComponent<T>();
    });
  }
  void SpawnOnNetwork(Component& c) {
    ItemSession::In(host(), [&] { EXPECT_TRUE(host().Net().Server().Spawn(&c.gameObject())); });
  }
  // A spawner of `scale` at `position`, set up by `setup` before it starts.
  ItemSpawner* Spawner(Vector3 position, Vector3 scale, const std::function<void(ItemSpawner&)>& setup) {
    ItemSpawner* spawner = Make<ItemSpawner>("templates/test/spawner.json", position);
    // The scale is the size of the area: items land within half of it from the centre, and its x
    // also sets how near a player must come.
    spawner->transform().SetLocalScale(scale);
    setup(*spawner);
    SpawnOnNetwork(*spawner);
    return spawner;
  }
  // An entry whose object has been picked up or destroyed tests false, so this counts what is
  // still there and not the length of the list.
  int Existing(const ItemSpawner& spawner) {
    int n = 0;
    for (const Ref<GameObject>& item : spawner.itemList) n += item ? 1 : 0;
    return n;
  }
  // A player (server-driven, tagged "Player") standing at `position`.
  CharacterSystem* Player(Vector3 position) { return s.Spawn("templates/test/hero.json", -1, position); }
  void MoveTo(CharacterSystem& c, Vector3 position) {
    ItemSession::In(host(), [&] { c.transform().SetPosition(position); });
  }

  ItemSession s;
};

// ---- a dead player's things ----

TEST_P(LootTest, ADeadPlayersThingsLieWhereItDiedEachWithItsCountAndTag) {
  const Vector3 deathPoint{3, 0, 1};
  CharacterSystem* alice = s.Spawn("templates/test/looter.json", 0, deathPoint);
  GiveFive(*alice);
  // Waits for the owning client's copy because that copy is what asks for the drop when its
  // character dies.
  ASSERT_TRUE(Settle([&] { return Entries(Inv(client(0), *alice)) == Five(); }));

  Kill(*alice);
  for (Peer* p : s.Peers()) {
    EXPECT_TRUE(Settle([&] { return Lying(*p) == Five(); })) << p->world->Name();
    // The distance limit shows that the entries are not scattered: all five lie on the very spot.
    for (ItemData* item : LyingItems(*p))
      EXPECT_LT(Vector3::Distance(item->transform().Position(), deathPoint), 0.01f) << p->world->Name();
  }
  EXPECT_TRUE(Inv(host(), *alice).Items.empty()) << "the server's account no longer holds what lies on the ground";
  EXPECT_TRUE(Bags(host()).empty());
}

TEST_P(LootTest, ADeadPlayersBagGoesWholeToExactlyOneOfTwoPickersOfTheSameFrame) {
  // Alice belongs to the first client and Bob to the second, while Carl is driven by the server,
  // so the two pickers are of different kinds.
  CharacterSystem* alice = s.Spawn("templates/test/bagger.json", 0, {3, 0, 1});
  CharacterSystem* bob = s.Spawn("templates/test/hero.json", 1, {4, 0, 1});
  CharacterSystem* carl = s.Spawn("templates/test/hero.json", -1, {5, 0, 1});
  GiveFive(*alice);
  ASSERT_TRUE(Settle([&] { return Entries(Inv(client(0), *alice)) == Five(); }));

  Kill(*alice);
  for (Peer* p : s.Peers()) {
    EXPECT_TRUE(Settle([&] { return Bags(*p).size() == 1; })) << p->world->Name();
    EXPECT_TRUE(Lying(*p).empty()) << "nothing lies loose beside the bag on " << p->world->Name();
  }
  ItemBackpack* bag = Bags(host()).front();
  // Both pick-ups run in one call with no frame between them, so the bag itself has to refuse the
  // second one. It cannot rely on having vanished from the world by then.
  ItemSession::In(host(), [&] {
    bag->Pickup(&bob->gameObject());
    bag->Pickup(&carl->gameObject());
  });

  EXPECT_TRUE(Settle([&] { return Entries(Inv(client(1), *bob)) == Five(); })) << "the picker's own inventory";
  EXPECT_EQ(Entries(Inv(host(), *bob)), Five()) << "the server's account of the picker";
  EXPECT_TRUE(carl->inventory->Items.empty()) << "the second pick-up of the frame took nothing";
  for (Peer* p : s.Peers()) EXPECT_TRUE(Settle([&] { return Bags(*p).empty(); })) << p->world->Name();
}

TEST_P(LootTest, AForgedDropCommandMakesNothing) {
  CharacterSystem* alice = s.Spawn("templates/test/looter.json", 0, {3, 0, 1});
  CharacterSystem* bob = s.Spawn("templates/test/looter.json", 1, {5, 0, 1});
  Give(*alice, kAmmo, 5);
  ASSERT_TRUE(Settle([&] { return Entries(Inv(client(0), *alice)).size() == 1; }));
  // Lists split by bars and matched by position: CV2 and CV6, one of each, with tags 30 and -1.
  // Alice holds neither, so either one on the ground would have come from this text.
  const std::string madeUp = "CV2,CV6,|1,1,|30,-1,|-1,-1,";
  // Finds the given peer's own copy of the character by its network id, since the pointers held by
  // the test belong to the host's world.
  auto droperOn = [](Peer& p, const CharacterSystem& c) {
    return ItemSession::On<CharacterSystem>(p, c.netId())->GetComponent<CharacterItemDroper>();
  };

  // Alive, and for someone else's character.
  ItemSession::In(client(0), [&] { droperOn(client(0), *alice)->CmdDropItem(madeUp); });
  ItemSession::In(client(0), [&] { droperOn(client(0), *bob)->CmdDropItem(madeUp); });
  // There is no change to wait for when nothing should happen, so a fixed number of frames gives
  // both commands time to arrive.
  s.net.Frames(60);
  EXPECT_TRUE(Lying(host()).empty());
  EXPECT_EQ(Entries(Inv(host(), *alice)), (std::multiset<Entry>{{"CV4", 5, -1}})) << "the account is untouched";
  EXPECT_GE(host().CountLogs("CmdDropItem", LogLevel::Warning), 1);

  // Dead, with the owner's copy silent: the client's text claims a rifle and a vest; the server
  // drops what its account holds, once.
  ItemSession::Game(client(0)).UserID = "someone-else";
  Kill(*alice);
  s.net.Frames(30);
  ASSERT_TRUE(Lying(host()).empty()) << "the owner's copy did not ask";
  // Sent three times to show that only the first request after a death counts.
  for (int i = 0; i < 3; ++i) ItemSession::In(client(0), [&] { droperOn(client(0), *alice)->CmdDropItem(madeUp); });
  for (Peer* p : s.Peers())
    EXPECT_TRUE(Settle([&] { return Lying(*p) == std::multiset<Entry>{{"CV4", 5, -1}}; })) << p->world->Name();
  // Gives the second and third commands time to arrive before the ground is compared again.
  s.net.Frames(30);
  EXPECT_EQ(Lying(host()), (std::multiset<Entry>{{"CV4", 5, -1}})) << "one death, one drop";
  EXPECT_TRUE(Bags(host()).empty());
}

TEST_P(LootTest, AfterDeathLootOfCharactersAndAnimalsDropsOnTheServerWithItsCount) {
  for (const char* path : {"templates/test/hunter.json", "templates/test/animal.json"}) {
    SCOPED_TRACE(path);
    CharacterSystem* victim = s.Spawn(path, -1, {-2, 0, 4});
    // Item and DropNum are parallel lists, so the medkit at index 0 drops with count 4. They are
    // set on the host alone, which does the dropping.
    ItemSession::In(host(), [&] {
      auto* loot = victim->GetComponent<ItemDropAfterDead>();
      loot->Item = {s.Def(host(), kMedkit)};
      loot->DropNum = {4};
    });
    Kill(*victim);
    for (Peer* p : s.Peers())
      EXPECT_TRUE(Settle([&] { return Lying(*p) == std::multiset<Entry>{{"CV5", 4, -1}}; })) << p->world->Name();
    ASSERT_FALSE(LyingItems(host()).empty());
    EXPECT_LT(Vector3::Distance(LyingItems(host()).front()->transform().Position(), {-2, 0, 4}), 0.01f)
        << "a character's area (scale 1) is its own place";
    ItemSession::In(host(), [&] {
      // LyingItems returns its own vector, so destroying objects does not disturb the loop.
      for (ItemData* item : LyingItems(host())) host().world->Destroy(&item->gameObject());
    });
    // Both passes expect the same single entry. Without these frames a client could still show the
    // first victim's medkits and satisfy the second pass before anything new had dropped.
    s.net.Frames(10);
  }
}

// ---- spawners ----

TEST_P(LootTest, AOnceOnlySpawnerSpawnsOneToItemMaxWhenAPlayerFirstComesNearAndNeverAgain) {
  // The spawners stand at z 40, so the player starts 80 m away, far beyond their reach of 6.
  CharacterSystem* player = Player({0, 0, -40});
  std::vector<ItemSpawner*> spawners;
  for (int i = 0; i < 8; ++i)
    spawners.push_back(Spawner({10.0f * static_cast<float>(i), 0, 40}, {6, 1, 6}, [&](ItemSpawner& sp) {
      // SpawnJustOnce is not set here: the test relies on its default being once only, while the
      // repeating tests switch it off.
      sp.SpawnOnStart = false;
      sp.ItemMax = 3;
      sp.Item = {s.Def(host(), kAmmo), s.Def(host(), kRifle)};
    }));
  Wait(10);
  EXPECT_TRUE(LyingItems(host()).empty()) << "nobody near";

  std::set<int> batchSizes;
  for (ItemSpawner* sp : spawners) {
    const Vector3 at = sp->transform().Position();
    // 5.5 m is near enough to trigger but outside the item area, which reaches only 3 m from the
    // centre. The next spawner is 10 m along x, about 11.4 m from the player, so one spawner fires
    // at a time.
    MoveTo(*player, at + Vector3(0, 0, -5.5f));  // within the x scale of 6
    s.net.Frames(20);
    const int batch = static_cast<int>(sp->itemList.size());
    EXPECT_GE(batch, 1);
    EXPECT_LE(batch, 3);
    batchSizes.insert(batch);
    for (const Ref<GameObject>& item : sp->itemList) {
      const Vector3 p = item->transform().Position();
      EXPECT_TRUE(std::abs(p.x - at.x) <= 3 && std::abs(p.z - at.z) <= 3) << "inside the area";
    }
  }
  // If sizes 1 to 3 are equally likely, eight spawners would all agree about once in 2187 runs.
  EXPECT_GT(batchSizes.size(), 1u) << "the batch size is drawn";
  // Taken before the second round of visits, so any spawner that fires again raises the count
  // above it.
  const size_t total = LyingItems(host()).size();
  for (ItemSpawner* sp : spawners) {
    MoveTo(*player, sp->transform().Position());
    s.net.Frames(5);
  }
  Wait(300);
  EXPECT_EQ(LyingItems(host()).size(), total) << "once only";
  for (size_t c = 0; c < 2; ++c)
    EXPECT_TRUE(Settle([&] { return LyingItems(client(c)).size() == total; })) << "every client sees them";
  EXPECT_TRUE(ItemSession::In(client(0), [&] { return client(0).world->FindObjectsOfType<ItemSpawner>().empty(); }))
      << "the spawner itself stays on the server";
}

// The pause is measured from the last moment the area was full, and the waits are chosen around
// 120 s to tell that apart from a pause measured from the last spawn.
TEST_P(LootTest, ARepeatedSpawnerRefillsTimeSpawnAfterItStoppedBeingFullAndOnlyWithAPlayerNear) {
  CharacterSystem* player = Player({0, 0, 0});
  ItemSpawner* spawner = Spawner({2, 0, 0}, {8, 1, 8}, [&](ItemSpawner& sp) {
    sp.SpawnJustOnce = false;
    sp.SpawnOnStart = true;
    sp.ItemMax = 3;
    sp.timeSpawn = 120;
    sp.Item = {s.Def(host(), kMedkit)};
  });
  s.net.Frames(2);
  EXPECT_EQ(Existing(*spawner), 1) << "one on start";
  // The second item comes at about 120 s and the third at about 240 s, so 260 s covers both with
  // some room to spare.
  Wait(260);
  EXPECT_EQ(Existing(*spawner), 3) << "one more each 120 s up to ItemMax";
  Wait(150);
  EXPECT_EQ(Existing(*spawner), 3) << "full for a while";

  // A pick-up makes room; the pause starts then, not at the last spawn long ago.
  ItemSession::In(host(), [&] { spawner->itemList.front()->GetComponent<ItemData>()->Pickup(&player->gameObject()); });
  // The last spawn is by now far more than 120 s ago. A pause counted from it would have refilled
  // the area at once, so still finding two items after 100 s shows that the count began at the
  // pick-up.
  Wait(100);
  EXPECT_EQ(Existing(*spawner), 2);
  Wait(30);
  EXPECT_EQ(Existing(*spawner), 3) << "refilled 120 s after the pick-up";

  // Nobody near: no refill however long.
  ItemSession::In(host(), [&] { spawner->itemList.front()->GetComponent<ItemData>()->Pickup(&player->gameObject()); });
  MoveTo(*player, {0, 0, 60});
  Wait(400);
  EXPECT_EQ(Existing(*spawner), 2);
}

TEST_P(LootTest, ASpawnerWithoutAnItemListSpawnsAnyItemOfTheRegistryWithItsOwnCountAndTag) {
  // Every automatic trigger is off or out of reach, so the 60 direct calls below are the only
  // source of items and the total can be compared exactly.
  ItemSpawner* spawner = Spawner({0, 0, 0}, {1, 1, 1}, [&](ItemSpawner& sp) {
    sp.SpawnOnStart = false;
    sp.SpawnByPlayerEnter = false;
    sp.SpawnJustOnce = false;
    sp.timeSpawn = 1e9f;
  });
  ItemSession::In(host(), [&] {
    for (int i = 0; i < 60; ++i) spawner->Spawn();
  });
  std::set<std::string> kinds;
  const ItemManager& registry = ItemSession::Items(host());
  for (ItemData* item : LyingItems(host())) {
    const ItemData* def = registry.GetItemDataByID(item->ItemID);
    ASSERT_NE(def, nullptr) << item->ItemID;
    EXPECT_EQ(item->NumTag.Get(), def->NumTag.Get()) << item->ItemID;
    EXPECT_EQ(item->Quantity.Get(), def->Quantity.Get()) << item->ItemID;
    kinds.insert(item->ItemID);
  }
  EXPECT_EQ(LyingItems(host()).size(), 60u);
  // If each of the seven kinds is equally likely, 60 draws miss at least one of them in roughly 1
  // run of 1500.
  EXPECT_EQ(kinds.size(), registry.ItemsList.size()) << "sixty draws reach every one of the seven kinds";
}

TEST_P(LootTest, SpawnPointsFallOnWholeMetresWithinHalfTheScale) {
  struct Case {
    Vector3 scale;
    std::set<int> offsets;  // of x and of z
  };
  // A centre off the whole metres shows that the steps are counted from the spawner and not from a
  // world grid.
  const Vector3 centre{7.3f, 0, -3.2f};
  // The offsets fit a whole-number draw from -h up to but not including h, where h is half the
  // scale cut to a whole number. Scale 3 gives h 1 and so -1 and 0, scale 4 gives h 2 and so -2 to
  // 1, and scales 1 and 0.5 give h 0, the centre itself.
  for (const Case& c : {Case{{1, 1, 1}, {0}}, Case{{0.5f, 1, 0.5f}, {0}}, Case{{3, 1, 3}, {-1, 0}},
                        Case{{4, 1, 4}, {-2, -1, 0, 1}}}) {
    SCOPED_TRACE(Str("scale ", c.scale.x));
    ItemSpawner* spawner = Spawner(centre, c.scale, [&](ItemSpawner& sp) {
      sp.SpawnOnStart = false;
      sp.SpawnByPlayerEnter = false;
      sp.timeSpawn = 1e9f;
      sp.SpawnJustOnce = false;
      sp.Item = {s.Def(host(), kAmmo)};
    });
    std::set<int> xs, zs;
    ItemSession::In(host(), [&] {
      for (int i = 0; i < 40; ++i) spawner->Spawn();
    });
    // Reads this spawner's own list, because the items of earlier cases are still lying in the
    // world.
    for (const Ref<GameObject>& item : spawner->itemList) {
      const Vector3 p = item->transform().Position() - centre;
      xs.insert(static_cast<int>(std::lround(p.x)));
      zs.insert(static_cast<int>(std::lround(p.z)));
      // The sets above are built from rounded values, which would hide a fractional offset; this
      // check catches it.
      EXPECT_NEAR(p.x, std::round(p.x), 1e-4f);
      EXPECT_NEAR(p.y, 0, 1e-4f) << "no ground: the point itself";
    }
    EXPECT_EQ(xs, c.offsets);
    EXPECT_EQ(zs, c.offsets);
  }
}

TEST_P(LootTest, AnObjectsSpawnerKeepsItsNumberAndRefillsAFreePlaceAtOnceWhenThePauseIsLongOver) {
  // No player is spawned in this test, so this kind of spawner works without one near. Its fields
  // are set before SpawnOnNetwork because it places its first object on start.
  ObjectsSpawner* spawner = Make<ObjectsSpawner>("templates/test/objects_spawner.json", {0, 0, 20});
  spawner->transform().SetLocalScale({6, 1, 6});
  spawner->Obj = {ItemSession::In(host(), [&] { return host().world->LoadTemplate("templates/test/breakable.json"); })};
  spawner->ObjMax = 2;
  spawner->timeSpawn = 60;
  SpawnOnNetwork(*spawner);
  auto crates = [](Peer& p) { return p.world->FindObjectsOfType<BreakableObject>().size(); };
  s.net.Frames(2);
  EXPECT_EQ(crates(host()), 1u) << "one on start";
  Wait(70);
  EXPECT_EQ(crates(host()), 2u);
  // More than three pauses pass while the area is full, which proves the limit and also leaves the
  // pause long over for the step below.
  Wait(200);
  for (Peer* p : s.Peers()) EXPECT_TRUE(Settle([&] { return crates(*p) == 2; })) << "no more than ObjMax";
  ItemSession::In(host(), [&] { host().world->Destroy(spawner->itemList.front().Get()); });
  // Two short frames are far less than the 60 s pause, so the refill is due at once. An
  // ItemSpawner differs here: being full holds its pause back.
  s.net.Frames(2);
  EXPECT_EQ(crates(host()), 2u) << "a full area did not restart the pause";
}

// ---- crates and boxes ----

TEST_P(LootTest, ABrokenCrateLeavesOneEntryOfItsDropTableWhereItStood) {
  struct Case {
    std::vector<std::pair<int, int>> drops;  // item, number
  };
  const Vector3 at{-4, 0.5f, 6};
  for (const Case& c : {Case{{{kAmmo, 25}}}, Case{{{kMedkit, 2}, {kAmmo, 40}, {kKnife, 1}}}}) {
    BreakableObject* crate = Make<BreakableObject>("templates/test/breakable.json", at);
    // The table is filled before the crate goes onto the network. One entry of it is drawn with
    // its own number, so a table of one makes the result certain: 25 of the ammo.
    for (const auto& [item, number] : c.drops) crate->Drops.push_back({s.Def(host(), item), number});
    SpawnOnNetwork(*crate);
    const std::multiset<Entry> before = Lying(host());
    Kill(*crate);
    for (Peer* p : s.Peers()) EXPECT_TRUE(Settle([&] { return Lying(*p).size() == before.size() + 1; }));
    std::multiset<Entry> added = Lying(host());
    // Erasing through an iterator removes one equal entry; erasing by value would remove every
    // duplicate, the new drop among them.
    for (const Entry& e : before) added.erase(added.find(e));
    ASSERT_EQ(added.size(), 1u);
    const Entry dropped = *added.begin();
    bool fromTable = false;
    for (const auto& [item, number] : c.drops)
      fromTable |= dropped == Entry{s.Def(host(), item)->ItemID, number, -1};
    EXPECT_TRUE(fromTable) << std::get<0>(dropped) << " x" << std::get<1>(dropped);
    for (ItemData* item : LyingItems(host())) {
      if (std::get<0>(dropped) == item->ItemID) {
        EXPECT_LT(Vector3::Distance(item->transform().Position(), at), 0.01f);
      }
    }
    ItemSession::In(host(), [&] {
      for (ItemData* item : LyingItems(host())) host().world->Destroy(&item->gameObject());
    });
    s.net.Frames(10);
  }
}

TEST(TreasureRollTest, ADropHappensWhenTheRollReachesTheRatesShareOfNinetyNine) {
  struct Case {
    float rate;
    int roll;
    bool drops;
  };
  // The cases fit a threshold of 99 times (1 - rate). Rate 0.5 gives 49.5, so 49 fails and 50
  // drops; rate 0.9 gives 9.9, so 9 fails and 10 drops. Even rate 0 drops on a roll of 99.
  for (const Case& c : {Case{0, 0, false}, Case{0, 98, false}, Case{0, 99, true}, Case{1, 0, true}, Case{1, 99, true},
                        Case{0.5f, 49, false}, Case{0.5f, 50, true}, Case{0.9f, 9, false}, Case{0.9f, 10, true}})
    EXPECT_EQ(spawn_area::RollDrops(c.rate, c.roll), c.drops) << "rate " << c.rate << " roll " << c.roll;
}

TEST_P(LootTest, ATreasureBoxDropsItsItemAsTheTemplateHasItAndWithRateZeroOnlyOnNinetyNine) {
  // Seeds of the host's gameplay random whose first roll in [0, 99] is 99, and is not.
  int lucky = -1, unlucky = -1;
  // Searches for seeds instead of fixing them, so the test survives a change of generator. Rolls
  // below 49 count as unlucky because they also miss the 49.5 that rate 0.5 needs.
  for (int seed = 1; seed < 100000 && (lucky < 0 || unlucky < 0); ++seed) {
    Random probe(seed);
    const int roll = probe.Range(0, 100);
    if (roll == 99) lucky = seed;
    else if (roll < 49) unlucky = seed;
  }
  ASSERT_GE(lucky, 0);
  struct Case {
    float rate;
    int seed;
    bool byDeath;  // else the roll alone, right after the seed
    bool drops;
  };
  const Vector3 at{6, 0, -6};
  // The case by death uses rate 1, where any roll drops, because the seed is not applied on that
  // path.
  for (const Case& c : {Case{1, unlucky, true, true}, Case{0, unlucky, false, false}, Case{0, lucky, false, true},
                        Case{0.5f, unlucky, false, false}}) {
    SCOPED_TRACE(Str("rate ", c.rate, " seed ", c.seed));
    TreasureBox* box = Make<TreasureBox>("templates/test/treasure.json", at);
    box->DropRate = c.rate;
    box->Item = {s.Def(host(), kRifle)};
    SpawnOnNetwork(*box);
    ItemSession::In(host(), [&] {
      if (c.byDeath) return box->ApplyDamage(255, {0, 0, 1}, -1, 0);
      // Reseeded right before the roll in the same call, so no other use of the world's random can
      // take the first number.
      host().world->Rand().Reseed(c.seed);
      box->Spawn();
    });
    // Count 1 and tag 30 come from the rifle's template, since the box has no number of its own to
    // give.
    const std::multiset<Entry> expected = c.drops ? std::multiset<Entry>{{"CV2", 1, 30}} : std::multiset<Entry>{};
    for (Peer* p : s.Peers()) EXPECT_TRUE(Settle([&] { return Lying(*p) == expected; }, 60)) << p->world->Name();
    for (ItemData* item : LyingItems(host()))
      EXPECT_LT(Vector3::Distance(item->transform().Position(), at + Vector3(0, 1, 0)), 0.01f)
          << "no ground below: the search point itself";
    ItemSession::In(host(), [&] {
      for (ItemData* item : LyingItems(host())) host().world->Destroy(&item->gameObject());
    });
    s.net.Frames(10);
  }
}

TEST(ItemDropAfterDeadTest, ACountListShorterThanTheItemListBecomesAllOnes) {
  struct Case {
    size_t items;
    std::vector<int> counts;
    std::vector<int> after;
  };
  // Needs no clients, so it starts a host alone instead of using the fixture.
  ItemSession s;
  s.Start(0);
  // A list that is too short is replaced as a whole: {5} for three items becomes {1, 1, 1} and the
  // 5 is lost. A list as long as the items or longer stays as it is, zero and negative counts
  // included.
  for (const Case& c : {Case{2, {}, {1, 1}}, Case{3, {5}, {1, 1, 1}}, Case{2, {0, -2, 7}, {0, -2, 7}},
                        Case{2, {4, 6}, {4, 6}}, Case{0, {}, {}}}) {
    ItemDropAfterDead* loot = ItemSession::In(s.net.Host(), [&] {
      auto* added = s.net.Host().world->CreateGameObject("Loot")->AddComponent<ItemDropAfterDead>();
      added->Item.assign(c.items, Ref<ItemData>(s.Def(s.net.Host(), kAmmo)));
      added->DropNum = c.counts;
      return added;
    });
    // The lists are filled before the component's first frame, and the correction happens once it
    // starts, so the result is read only after these frames.
    s.net.Frames(2);
    EXPECT_EQ(loot->DropNum, c.after) << c.items << " items, " << c.counts.size() << " counts";
  }
}

// Runs every LootTest once per transport; the generator puts the transport's name at the end of
// each test's name.
INSTANTIATE_TEST_SUITE_P(Wires, LootTest, ::testing::Values(Wire::InProcess, Wire::Enet),
                         [](const auto& info) { return info.param == Wire::Enet ? "Enet" : "InProcess"; });

}  // namespace
}  // namespace corvel::test
