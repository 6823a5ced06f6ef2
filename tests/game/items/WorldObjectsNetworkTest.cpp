// The world objects the interaction ray uses, with a host and two clients in-process and over
// ENet on 127.0.0.1: items picked up through the ray reach the right inventory once, whoever
// presses first and however the network delays the presses; a storage box opens for trading,
// shows its contents on every peer, closes when its trader walks away, refuses traders that never
// opened it, and (placed by a player) finds its contents again under its unique id after a host
// restart; a door opens on every peer and a second toggle within its cooldown changes nothing.

#include "ItemWorld.h"

#include <memory>

#include "engine/anim/Animator.h"
#include "engine/core/PreferenceStore.h"
#include "game/items/DoorFrame.h"
#include "game/items/FPSRayActive.h"
#include "game/items/ItemStocker.h"
#include "game/items/ObjectPlacing.h"

namespace corvel::test {
namespace {

// Counts the "OnPlacingReady" a placed object hears.
class PlacingReadyProbe : public Component {
public:
  int heard = 0;
  // The name is matched as text, so it has to stay equal to the message sent to placed objects;
  // otherwise the counter stays at 0 and the placing test fails.
  static void Messages(MessageTable& t) { t.On("OnPlacingReady", &PlacingReadyProbe::Heard); }
  void Heard() { ++heard; }
};

// A bare component entry with no comma on either side, because the append helper in
// AddWorldObjects supplies the separator.
constexpr const char* kCollider = R"({"type": "BoxCollider", "isTrigger": true, "size": [0.3, 0.3, 0.3]})";

// The test catalogue with an interaction ray on every hero, colliders on the ammunition and the
// medical kits (so the ray meets them), a storage box, a door and a placed crate that is a box.
void AddWorldObjects(ItemSession& session) {
  // The init-capture copies the previous callback before the assignment replaces it, so the new
  // one runs the earlier registrations first and does not call itself.
  session.net.registerComponents = [base = session.net.registerComponents](ComponentRegistry& r) {
    base(r);
    r.Register<PlacingReadyProbe>();
  };
  std::map<std::string, std::string>& a = session.net.assets;
  std::string& managers = session.net.managerJson;
  const std::string prefabs = R"({"template": "templates/test/box.json"})";
  // The two templates go directly after the existing box entry, inside the same JSON list. That
  // entry must appear exactly as spelled here, since the insert position is its offset plus its
  // length and a failed search is not checked.
  managers.insert(managers.find(prefabs) + prefabs.size(),
                  R"(, {"template": "templates/test/stockbox.json"}, {"template": "templates/test/door.json"})");
  auto append = [&](const std::string& path, const std::string& component) {
    std::string& t = a[path];
    // The last "}]" is taken as the end of the component list, and adding 1 lands between the
    // brace and the bracket: [{A}] becomes [{A}, {B}]. This holds only for templates where nothing
    // after the components, such as a list of children, ends in the same two characters.
    t.insert(t.rfind("}]") + 1, Str(", ", component));
  };
  std::string& hero = a["templates/test/hero.json"];
  // The ray component is placed ahead of CharacterSystem and brings its own trailing comma. The
  // search needs a CharacterSystem entry without further properties; if it finds none, insert
  // throws out_of_range.
  hero.insert(hero.find(R"({"type": "CharacterSystem"})"), R"({"type": "FPSRayActive"}, )");
  append("templates/test/ammo.json", kCollider);
  append("templates/test/medkit.json", kCollider);
  // A list of entries without the enclosing brackets, so that the plain stock box and the placed
  // crate can share it. Unlike the colliders on ammunition and kits, this one is not a trigger.
  const std::string box = R"({"type": "NetworkIdentity"}, {"type": "CharacterInventory", "Limited": true, "LimitedSlot": 6},
    {"type": "ItemStocker"}, {"type": "BoxCollider", "size": [0.8, 0.5, 0.5]})";
  a["templates/test/stockbox.json"] = Str(R"({"name": "StockBox", "components": [)", box, "]}");
  a["templates/test/placed_crate.json"] =
      Str(R"({"name": "PlacedCrate", "components": [{"type": "ObjectPlacing"}, {"type": "PlacingReadyProbe"}, )", box, "]}");
  // The only collider sits on the Handle child, 1 m above the door's root, so a press has to aim
  // there and not at the root. The animator moves between its two states on the bool IsOpen alone,
  // which is the name the door test reads back.
  a["templates/test/door.json"] = R"({"name": "Door", "components": [{"type": "NetworkIdentity"}, {"type": "DoorFrame"},
    {"type": "AudioSource"},
    {"type": "Animator", "parameters": [{"name": "IsOpen", "type": "Bool"}], "layers": [{"name": "Base",
      "defaultState": "Closed", "states": [
        {"name": "Closed", "clip": {"name": "closed", "length": 1, "loop": true},
         "transitions": [{"to": "Open", "conditions": [{"parameter": "IsOpen", "mode": "True"}]}]},
        {"name": "Open", "clip": {"name": "open", "length": 1, "loop": true},
         "transitions": [{"to": "Closed", "conditions": [{"parameter": "IsOpen", "mode": "False"}]}]}]}]}],
    "children": [
      {"name": "Handle", "position": [0, 1, 0], "components": [{"type": "DoorOpener"},
        {"type": "BoxCollider", "isTrigger": true, "size": [0.3, 0.3, 0.3]}]}]})";
}

class WorldObjectsNetworkTest : public TwoHeroesTest {
protected:
  // Runs before SetUp and the test body, so the templates and component types are already in place
  // when those begin.
  WorldObjectsNetworkTest() { AddWorldObjects(s); }
  // Finds client i's copy of a character by its net id. The result is dereferenced unchecked, so
  // the character must already exist on that client.
  CharacterSystem& Own(const CharacterSystem& c, size_t i) { return *ItemSession::On<CharacterSystem>(client(i), c.netId()); }
  // Gives the condition up to 240 frames, about 4 s at the 60 frames per second the door test
  // counts with, and tells whether it came true.
  bool Settle(const std::function<bool()>& done, int frames = 240) { return s.net.Until(done, frames); }
  // The eye is 1.6 m above the feet, which is why many objects here are placed at height 1.6: a
  // level ray then meets them.
  static Vector3 Eye(const CharacterSystem& c) { return c.transform().Position() + Vector3(0, 1.6f, 0); }

  // The owner presses interact looking from its eye at `at`.
  void Press(size_t i, const CharacterSystem& c, const Vector3& at) {
    CharacterSystem& own = Own(c, i);
    // Both the start and the direction come from the client's own copy, as the position known to
    // the host may lag behind it. The target must differ from the eye, or there is no direction to
    // normalize.
    ItemSession::In(client(i), [&] { own.Interactive(Eye(own), (at - Eye(own)).Normalized()); });
  }
  // A networked object from `path` made by the host at `at`, there on every peer.
  template <class T>
  T* SpawnObject(const std::string& path, const Vector3& at) {
    // The component must sit on the root of the template, because GetComponent is asked of the
    // instantiated object itself. The pointer returned belongs to the host's world; a client's
    // copy has to be looked up through its net id.
    T* made = nullptr;
    ItemSession::In(host(), [&] {
      GameObject* go = host().world->Instantiate(*host().world->LoadTemplate(path), at, Quaternion::Identity());
      made = go->GetComponent<T>();
      host().Net().Server().Spawn(go);
    });
    EXPECT_TRUE(Settle([&] {
      for (Peer* p : s.Peers())
        if (!ItemSession::On<T>(*p, made->netId())) return false;
      return true;
    }));
    s.net.Frames(2);
    return made;
  }
  // The host hands `num` of item `index` lying at the character's feet to that character.
  void Give(CharacterSystem& to, int index, int num) {
    // Calls Pickup on the host directly, without a ray or a client's press. The owner's copy of
    // the inventory learns of it later, so a test that reads the client's side has to wait for it.
    ItemData* item = s.Drop(index, to.transform().Position(), num);
    ItemSession::In(host(), [&] { item->Pickup(&to.gameObject()); });
  }
  int WorldItems(Peer& p) { return static_cast<int>(p.world->FindObjectsOfType<ItemData>().size()); }
  // The owner walks its character to `to` at a walking pace, as its samples show the server.
  void Walk(size_t i, const CharacterSystem& c, const Vector3& to) {
    CharacterSystem& own = Own(c, i);
    for (int frame = 0; frame < 600; ++frame) {
      const Vector3 here = own.transform().Position();
      // Stops within a millimetre of the goal, before the remaining step becomes too short to give
      // a usable direction.
      if (Vector3::Distance(here, to) < 1e-3f) break;
      const Vector3 step = to - here;
      // At most 3 cm a frame, or 1.8 m/s at 60 frames per second. The last step is cut to what is
      // left, so the walk does not overshoot: 4 m takes 133 full steps and one of 1 cm. The 600
      // frames limit a walk to 18 m.
      const float length = std::min(step.Magnitude(), 0.03f);
      ItemSession::In(client(i), [&] { own.transform().SetPosition(here + step.Normalized() * length); });
      s.net.Frames(1);
    }
    // The server follows the movement with a delay, so it gets another 60 frames to catch up and
    // react before the caller checks anything.
    s.net.Frames(60);
  }
};

TEST_P(WorldObjectsNetworkTest, LookingMarksTheBoxAndTheItemBehindItAndOnePressTakesTheItemAndOpensTheBox) {
  ItemStocker* box = SpawnObject<ItemStocker>("templates/test/stockbox.json", {0, 1.6f, 1});
  ItemData* kit = s.Drop(kMedkit, {0, 1.6f, 2.2f}, 2);
  ItemData* far = s.Drop(kAmmo, {0, 1.6f, 3.5f}, 7);  // beyond the ray's 3 m
  // The ids are copied now because the kit is destroyed when it is picked up, and its pointer must
  // not be used after that.
  const net::NetId kitId = kit->netId(), farId = far->netId();
  ASSERT_TRUE(Settle([&] { return WorldItems(client(0)) == 2; }));
  s.net.Frames(2);

  CharacterSystem& own = Own(*alice, 0);
  FPSRayActive& ray = *own.rayActive;
  // Only looks, without pressing, so the list of marked objects can be checked before anything is
  // taken or opened.
  ItemSession::In(client(0), [&] { own.Checking(Eye(own), {0, 0, 1}); });
  // Stops the test here if the count is off, since the next two lines index the list. They expect
  // it from near to far: the box at 1 m, then the kit at 2.2 m.
  ASSERT_EQ(ray.LookedAt.size(), 2u) << "the box and the item behind it, not the one out of reach";
  EXPECT_EQ(ray.LookedAt[0]->GetComponent<ItemStocker>()->netId(), box->netId());
  EXPECT_EQ(ray.LookedAt[1]->GetComponent<ItemData>()->netId(), kitId);

  Press(0, *alice, Eye(*alice) + Vector3(0, 0, 1));
  CharacterInventory& mine = Inv(client(0), *alice);
  ASSERT_TRUE(Settle([&] { return mine.GetItemNum(s.Def(client(0), kMedkit)) == 2; }));
  ItemStocker* boxSeen = ItemSession::On<ItemStocker>(client(0), box->netId());
  EXPECT_TRUE(Settle([&] { return mine.PeerTrade.Get() == boxSeen->inventory.Get(); })) << "the box opened here";
  EXPECT_EQ(boxSeen->characterTemp.Get(), &own);
  // Each peer has its own objects for the same net id, so the client's trade was compared with the
  // client's copy of the box, and the server's is compared with the host's.
  EXPECT_EQ(Inv(host(), *alice).PeerTrade.Get(), box->inventory.Get()) << "and on the server, for the trade commands";
  EXPECT_EQ(Inv(client(1), *bob).GetItemNum(s.Def(client(1), kMedkit)), 0);
  for (Peer* p : s.Peers()) {
    EXPECT_TRUE(Settle([&] { return !ItemSession::On<ItemData>(*p, kitId); })) << p->world->Name();
    EXPECT_NE(ItemSession::On<ItemData>(*p, farId), nullptr) << p->world->Name();
  }
}

TEST_P(WorldObjectsNetworkTest, AnItemPressedForByTwoPlayersOrTwiceGoesToOneInventoryOnce) {
  const bool inProcess = GetParam() == Wire::InProcess;
  struct Case {
    const char* name;
    // Frames after the start at which each press leaves its client (-1: no press).
    int alice1, alice2, bob;
    double delayMs, jitterMs;
  } cases[] = {
      {"alice, then bob a frame later", 0, -1, 1, 0, 0},
      {"bob, then alice a frame later", 1, -1, 0, 0, 0},
      {"both in the same frame", 0, -1, 0, 0, 0},
      {"both in the same frame over a jittery network", 0, -1, 0, 40, 80},
      {"bob a little later over a slow network", 0, -1, 2, 120, 0},
      {"alice twice in one frame", 0, 0, -1, 0, 0},
      {"alice twice, the second after the item went", 0, 30, -1, 30, 0},
      {"alice twice and bob between, jittery", 0, 3, 1, 20, 60},
  };
  const Vector3 at{1, 1.6f, 1};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!inProcess && c.jitterMs > 0) continue;  // loopback UDP cannot be made to jitter
    // Over ENet no fault is injected, so the case with a delay but no jitter still runs there, at
    // loopback speed. It is not counted as steady below, so only the single-winner checks apply to
    // it.
    if (inProcess) s.net.Network().SetFaults(net::ChannelKind::ReliableOrdered, {.delayMs = c.delayMs, .jitterMs = c.jitterMs});
    // Inventories carry over from one case to the next, so each case is judged by the difference:
    // if Alice ends the first case with 3 kits, a second win takes her to 6 and still counts as 3.
    const int aliceBefore = Inv(host(), *alice).GetItemNum(s.Def(host(), kMedkit));
    const int bobBefore = Inv(host(), *bob).GetItemNum(s.Def(host(), kMedkit));
    ItemData* kit = s.Drop(kMedkit, at, 3);
    const net::NetId kitId = kit->netId();
    // Every peer must have the kit before the first press, or a client's ray could find nothing
    // and the case would test no race.
    ASSERT_TRUE(Settle([&] {
      for (Peer* p : s.Peers())
        if (!ItemSession::On<ItemData>(*p, kitId)) return false;
      return true;
    }));
    s.net.Frames(2);
    // Presses are made before the frame advances, so equal numbers leave in the same frame. The
    // loop includes frame 30 for the latest press in the table, and -1 matches no frame.
    for (int frame = 0; frame <= 30; ++frame) {
      if (c.alice1 == frame) Press(0, *alice, at);
      if (c.alice2 == frame) Press(0, *alice, at);
      if (c.bob == frame) Press(1, *bob, at);
      s.net.Frames(1);
    }
    // Restores the default faults so the next case's drop is not delayed by this one's settings.
    s.net.Network().SetFaults(net::ChannelKind::ReliableOrdered, {});
    for (Peer* p : s.Peers())
      EXPECT_TRUE(Settle([&] { return !ItemSession::On<ItemData>(*p, kitId); })) << "gone on " << p->world->Name();
    // The kit is already gone, but a late press may still be on its way. These frames give a wrong
    // second grant time to show up in the counts.
    s.net.Frames(60);
    const int aliceGot = Inv(host(), *alice).GetItemNum(s.Def(host(), kMedkit)) - aliceBefore;
    const int bobGot = Inv(host(), *bob).GetItemNum(s.Def(host(), kMedkit)) - bobBefore;
    // One player has the whole stack of 3 and the other nothing. A split, a double grant (3 and 3)
    // and a lost item (0 and 0) all fail.
    EXPECT_TRUE((aliceGot == 3 && bobGot == 0) || (aliceGot == 0 && bobGot == 3)) << aliceGot << " and " << bobGot;
    if (c.bob < 0) EXPECT_EQ(aliceGot, 3) << "the only one who pressed";
    // The order of pressing decides the winner only when nothing delays the messages. With both
    // presses in the same frame neither comparison below holds, so either player may win.
    const bool steady = c.bob >= 0 && c.delayMs == 0 && c.jitterMs == 0;
    if (steady && c.alice1 < c.bob) EXPECT_EQ(aliceGot, 3) << "the first press wins";
    if (steady && c.bob < c.alice1) EXPECT_EQ(bobGot, 3) << "the first press wins";
    // Each owner holds what the server counts for it.
    EXPECT_EQ(Inv(client(0), *alice).GetItemNum(s.Def(client(0), kMedkit)), Inv(host(), *alice).GetItemNum(s.Def(host(), kMedkit)));
    EXPECT_EQ(Inv(client(1), *bob).GetItemNum(s.Def(client(1), kMedkit)), Inv(host(), *bob).GetItemNum(s.Def(host(), kMedkit)));
  }
}

TEST_P(WorldObjectsNetworkTest, ATradeWithABoxShowsEverywhereOnlyItsTraderMayTradeAndWalkingAwayClosesIt) {
  ItemData* ammo = s.Drop(kAmmo, {0, 1.6f, 0.5f}, 20);
  ASSERT_TRUE(Settle([&] { return ItemSession::On<ItemData>(client(0), ammo->netId()) != nullptr; }));
  Press(0, *alice, Eye(*alice) + Vector3(0, 0, 1));
  CharacterInventory& mine = Inv(client(0), *alice);
  ASSERT_TRUE(Settle([&] { return mine.GetItemNum(s.Def(client(0), kAmmo)) == 20; }));
  Give(*bob, kAmmo, 5);

  ItemStocker* box = SpawnObject<ItemStocker>("templates/test/stockbox.json", {0, 1.4f, 1.2f});
  s.net.Frames(30);  // the uses allowance refills
  Press(0, *alice, box->transform().Position());
  ItemStocker* boxSeen = ItemSession::On<ItemStocker>(client(0), box->netId());
  ASSERT_TRUE(Settle([&] { return mine.PeerTrade.Get() == boxSeen->inventory.Get(); }));

  // As the inventory screen moves eight rounds onto the box.
  ItemSession::In(client(0), [&] {
    // The handle is copied out of the list first, so both calls work on the same stack even as the
    // second one changes the inventory. The stack goes to the box before it is taken from the
    // player.
    const Collector rounds = mine.Items[0];
    mine.AddItemByCollectorSync(*rounds, 8, -1);
    mine.RemoveItemByCollector(rounds, 8);
  });
  // The box's entire contents as text: one stack of item CV4 with 8 rounds. Comparing the whole
  // string also catches an extra stack or a wrong number.
  const std::string eight = "CV4,|8,|-1,|-1,";
  EXPECT_TRUE(Settle([&] { return box->inventory->GetItemDataText() == eight; })) << box->inventory->GetItemDataText();
  for (size_t i = 0; i < 2; ++i) {
    ItemStocker* seen = ItemSession::On<ItemStocker>(client(i), box->netId());
    EXPECT_TRUE(Settle([&] { return seen->inventory->GetItemDataText() == eight; })) << "client " << i;
  }
  EXPECT_EQ(Inv(host(), *alice).GetItemNum(s.Def(host(), kAmmo)), 12) << "the account gave what went in";

  // Bob never opened it: the box does not take his rounds, nor give him any.
  CharacterInventory& his = Inv(client(1), *bob);
  // Sends the commands directly, past the interface that would need an open trade. Had the box
  // obeyed, its 8 rounds would have become 13 after the first alone, none after the second alone,
  // or 5 after both.
  ItemSession::In(client(1), [&] {
    his.CmdAddItemSync("CV4", 5, -1, -1);
    his.CmdRemoveItemSync(0, 8);
  });
  // A refusal gives no condition to wait for, so a fixed number of frames passes before checking
  // that nothing changed.
  s.net.Frames(60);
  EXPECT_EQ(box->inventory->GetItemDataText(), eight);
  EXPECT_EQ(Inv(host(), *bob).GetItemNum(s.Def(host(), kAmmo)), 5);

  // Alice walks away: the trade closes on her screen and on the server, and her claims go unheard.
  Walk(0, *alice, {0, 0, -4});
  EXPECT_EQ(mine.PeerTrade.Get(), nullptr);
  EXPECT_EQ(boxSeen->characterTemp.Get(), nullptr);
  EXPECT_TRUE(Settle([&] { return Inv(host(), *alice).PeerTrade.Get() == nullptr; }));
  // The same removal would have been valid while the trade was open; now it must leave both the
  // box and Alice's 12 rounds as they were.
  ItemSession::In(client(0), [&] { mine.CmdRemoveItemSync(0, 8); });
  s.net.Frames(60);
  EXPECT_EQ(box->inventory->GetItemDataText(), eight);
  EXPECT_EQ(Inv(host(), *alice).GetItemNum(s.Def(host(), kAmmo)), 12);
  // Refused commands are ignored and do not cost the sender its connection.
  EXPECT_TRUE(client(0).Net().Client().IsConnected());
  EXPECT_TRUE(client(1).Net().Client().IsConnected());
}

TEST_P(WorldObjectsNetworkTest, APlacedBoxFindsItsContentsUnderItsUniqueIdAfterTheHostRestarts) {
  auto store = PreferenceStore::InMemory();
  host().world->SetPreferences(store.get());
  Give(*alice, kCrate, 1);
  Give(*alice, kAmmo, 10);
  CharacterInventory& mine = Inv(client(0), *alice);
  ASSERT_TRUE(Settle([&] { return mine.Items.size() == 2; }));
  const Vector3 spot{0, 0, 1};
  CharacterSystem& own = Own(*alice, 0);
  // Goes through the owner's command, as a player's placing does. No other box exists in this
  // test, so the single ItemStocker the host then finds is the placed one.
  ItemSession::In(client(0), [&] { own.CmdRequestSpawnObject(spot, Quaternion::Identity(), "CV7", ""); });
  ASSERT_TRUE(Settle([&] { return host().world->FindObjectsOfType<ItemStocker>().size() == 1; }));
  ItemStocker* box = host().world->FindObjectsOfType<ItemStocker>()[0];
  const std::string uid = box->GetComponent<ObjectPlacing>()->ItemUID.Get();
  ASSERT_FALSE(uid.empty());
  ASSERT_TRUE(Settle([&] { return ItemSession::On<ItemStocker>(client(0), box->netId()) != nullptr; }));
  s.net.Frames(30);
  // The stocker takes the placed object's unique id as its own, and the same id is the key under
  // which the contents are found in the preference store below.
  EXPECT_EQ(box->StockID, uid);
  for (Peer* p : s.Peers()) {
    const ItemStocker* seen = ItemSession::On<ItemStocker>(*p, box->netId());
    EXPECT_EQ(seen->GetComponent<PlacingReadyProbe>()->heard, 1) << "told once, on " << p->world->Name();
    EXPECT_EQ(seen->GetComponent<ObjectPlacing>()->ItemUID.Get(), uid);
  }

  Press(0, *alice, spot + Vector3(0, 0.25f, 0));
  // Waits for both sides: the server must have the trade open before it accepts rounds, and the
  // client needs its own link before it can send them.
  ASSERT_TRUE(Settle([&] { return Inv(host(), *alice).PeerTrade.Get() == box->inventory.Get() && mine.PeerTrade; }));
  ItemSession::In(client(0), [&] {
    // Looked up by item, not by position, since the inventory was given both a crate and
    // ammunition.
    const Collector rounds = mine.GetItemCollectorByItemIndex(kAmmo);
    mine.AddItemByCollectorSync(*rounds, 6, -1);
    mine.RemoveItemByCollector(rounds, 6);
  });
  const std::string six = "CV4,|6,|-1,|-1,";
  ASSERT_TRUE(Settle([&] { return store->GetString(uid) == six; })) << store->GetString(uid);

  // A new host with the same stored preferences puts the saved box back; a client sees what it holds.
  ItemSession again(GetParam(), true);
  // The templates must be added before Start. The first session is still alive meanwhile; what the
  // two share is the preference store.
  AddWorldObjects(again);
  again.Start(1);
  // The store has to be attached before the box is placed, so the saved contents are there to be
  // read under the unique id.
  again.net.Host().world->SetPreferences(store.get());
  ItemSession::In(again.net.Host(), [&] {
    ItemSession::Items(again.net.Host()).DirectPlacingObject("CV7", uid, spot, Quaternion::Identity());
  });
  ASSERT_TRUE(again.net.Until([&] { return again.net.Host().world->FindObjectsOfType<ItemStocker>().size() == 1; }));
  ItemStocker* restored = again.net.Host().world->FindObjectsOfType<ItemStocker>()[0];
  // The inventory link may still be empty in the first frames, so it is tested before the text is
  // read.
  EXPECT_TRUE(again.net.Until([&] { return restored->inventory && restored->inventory->GetItemDataText() == six; }));
  EXPECT_TRUE(again.net.Until([&] {
    ItemStocker* seen = ItemSession::On<ItemStocker>(again.net.Client(0), restored->netId());
    return seen && seen->inventory && seen->inventory->GetItemDataText() == six;
  }));
  // The fixture's host world outlives this test body and the local store does not, so the store is
  // detached before it is destroyed.
  host().world->SetPreferences(nullptr);
  again.net.Host().world->SetPreferences(nullptr);
}

TEST_P(WorldObjectsNetworkTest, ADoorOpensOnEveryPeerAndASecondToggleWithinItsCooldownChangesNothing) {
  DoorFrame* door = SpawnObject<DoorFrame>("templates/test/door.json", {0, 0.6f, 1.2f});
  // The root at height 0.6 plus the handle's offset of 1 gives 1.6, level with the eye of a hero
  // standing at height 0.
  const Vector3 handle = door->transform().Position() + Vector3(0, 1, 0);
  auto shownEverywhere = [&](bool open) {
    for (Peer* p : s.Peers()) {
      DoorFrame* seen = ItemSession::On<DoorFrame>(*p, door->netId());
      // Checks the replicated value and the animator's parameter, so a door whose state arrived
      // but whose animation was not told does not pass.
      if (seen->IsOpen.Get() != open || seen->animator->GetBool("IsOpen") != open) return false;
    }
    return true;
  };
  Press(0, *alice, handle);
  ASSERT_TRUE(Settle([&] { return shownEverywhere(true); }));
  s.net.Frames(60);  // past the cooldown

  // Two presses 0.2 s apart: the door closes and stays closed.
  int changes = 0;
  bool last = door->IsOpen.Get();
  for (int frame = 0; frame < 60; ++frame) {
    if (frame == 0) Press(0, *alice, handle);
    if (frame == 12) Press(1, *bob, handle);
    s.net.Frames(1);
    // Compares the host's state after each frame, so a close followed by a reopening counts as 2
    // and would not be mistaken for no change. Exactly 1 also proves that the first press was past
    // the cooldown.
    if (door->IsOpen.Get() != last) ++changes, last = door->IsOpen.Get();
  }
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(Settle([&] { return shownEverywhere(false); }));
}

TEST_P(WorldObjectsNetworkTest, TheHostsOwnPlayerAndABotOpenABoxWithoutAMessageGoingAstray) {
  CharacterSystem* hana = nullptr;
  ItemSession::In(host(), [&] {
    World& w = *host().world;
    GameObject* go = w.Instantiate(*w.LoadTemplate("templates/test/hero.json"), {0, 0, -3}, Quaternion::Identity());
    hana = go->GetComponent<CharacterSystem>();
    hana->NetID = 9;
    hana->UserID = "host-user";
    // Connection 0 is the host's own, which makes this character the host's player; the IsMine
    // check below confirms it before the trades begin.
    EXPECT_TRUE(host().Net().Server().AddPlayerForConnection(*host().Net().Server().Connections().at(0), go));
  });
  CharacterSystem* bot = s.Spawn("templates/test/hero.json", -1, {1, 0, -3});
  ItemStocker* box = SpawnObject<ItemStocker>("templates/test/stockbox.json", {0.5f, 0, -2});
  s.net.Frames(5);
  ASSERT_TRUE(hana->IsMine);
  for (CharacterSystem* who : {hana, bot}) {
    SCOPED_TRACE(who == hana ? "the host's player" : "a bot");
    // Opens the box on the host directly, so neither the ray nor distance from the eye plays a
    // part. The bot comes second and takes over the box's trade from the host's player.
    ItemSession::In(host(), [&] { box->Pickup(&who->gameObject()); });
    EXPECT_TRUE(Settle([&] { return who->inventory->PeerTrade.Get() == box->inventory.Get(); }));
    EXPECT_EQ(box->inventory->PeerTrade.Get(), who->inventory.Get());
    EXPECT_TRUE(box->IsTrading(*who));
  }
  EXPECT_EQ(box->characterTemp.Get(), bot) << "the screen's trade follows the last to open it here";
  // Both spellings are counted, so a warning about a targeted message in either form fails the
  // test. Neither of these characters has a remote client to receive one.
  EXPECT_EQ(host().CountLogs("TargetRpc", LogLevel::Warning) + host().CountLogs("TargetRPC", LogLevel::Warning), 0);
}

// Runs every test above once per transport and ends its name with the transport's, so a failure
// shows which of the two it belongs to.
INSTANTIATE_TEST_SUITE_P(Wires, WorldObjectsNetworkTest, ::testing::Values(Wire::InProcess, Wire::Enet),
                         [](const auto& info) { return info.param == Wire::Enet ? "Enet" : "InProcess"; });

}  // namespace
}  // namespace corvel::test
