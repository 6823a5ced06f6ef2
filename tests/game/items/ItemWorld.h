/*
 * Turns JSON templates kept in a map into a running host with clients. The ItemSession constructor
 * hands the harness the component types, the templates and the manager object, and Start then
 * brings up the peers, so a test adds its own templates between the two. Spawn and Drop create
 * objects on the host; On and InventoryOn find one peer's copy of them by net id. Items and
 * stickers are addressed by index, so the enums must keep the order of the lists in the JSON.
 */
#pragma once
// Test support for items: a small catalogue of test templates (helmets, a vest, a rifle, a
// knife, ammunition, a medical kit; on request a crate to place, a grenade and a bandage), a
// character with one sticker of each kind (also as a marksman and as a survivor), and a store box;
// a host with clients built on NetHarness, with the managers the inventory reads (game manager,
// registry filler, item registry, bot manager for who-sees-whom).

#include <string>

#include "support/NetHarness.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/net/NetworkConnection.h"
#include "engine/net/NetworkServer.h"
#include "game/GameComponents.h"
#include "game/characters/CharacterSystem.h"
#include "game/characters/ShotParameters.h"
#include "game/core/Corvel.h"
#include "game/core/GameManager.h"
#include "game/items/CharacterInventory.h"
#include "game/items/ConsumableEffect.h"
#include "game/items/ItemData.h"
#include "game/items/ItemManager.h"
#include "game/items/ItemSticker.h"

namespace corvel::test {

// The effect object of the test consumables.
class TestEffects : public Component, public ConsumableEffects {
public:
  // Amounts stay 0 unless a template sets them: the medical kit's effect names Heal 40 and Pill 10
  // and so gives no food or water.
  int Heal = 0;
  int Pill = 0;
  int Food = 0;
  int Water = 0;
  // The strings are the keys used in the templates, so "Heal": 40 in effect_medkit.json fills
  // Heal. The base call keeps the fields of Component itself in the visit.
  void Fields(FieldVisitor& v) override {
    Component::Fields(v);
    v("Heal", Heal);
    v("Pill", Pill);
    v("Food", Food);
    v("Water", Water);
  }
  int EffectAmount(ConsumableEffect e) const override {
    switch (e) {
      case ConsumableEffect::Heal: return Heal;
      case ConsumableEffect::Pill: return Pill;
      case ConsumableEffect::Food: return Food;
      case ConsumableEffect::Water: return Water;
    }
    // Reached only by a value outside the four cases; without it the function could end without
    // returning a number.
    return 0;
  }
};

// Registry indices of the test catalogue; the tools that place, throw and heal come after it
// when the session asks for them.
enum TestItem { kHelmet = 0, kCap = 1, kRifle = 2, kKnife = 3, kAmmo = 4, kMedkit = 5, kVest = 6,
                // These three indices are valid only in a session made with tools; otherwise the
                // list ends at kVest.
                kCrate = 7, kGrenade = 8, kBandage = 9 };

// A character whose shots are recorded where the interaction ray would trace them.
class Marksman : public CharacterSystem {
public:
  // Shots in the order they were traced. Each peer's copy of the character has its own list.
  std::vector<ShotParameters> shots;

protected:
  // Does not call the base version, so the trace of CharacterSystem never runs for this character;
  // the shot is only noted.
  bool TraceShot(const ShotParameters& shot) override {
    shots.push_back(shot);
    return false;
  }
};
// Sticker indices of the test character.
enum TestSticker { kHeadSlot = 0, kBodySlot = 1, kPrimarySlot = 2, kSecondarySlot = 3, kMeleeSlot = 4, kHandSlot = 5,
                   // The numbers follow the order of the children in the stickers text below, from
                   // Head at 0 to Back2 at 7. They are not the equipType values: Back and Back2
                   // are 2 and 7 here, yet both have equipType 7.
                   kFpsSlot = 6, kPrimary2Slot = 7 };

// The type is written as itemType and uses the same numbers as equipType on the stickers: 2 for
// Head, 3 for Body, 7 for Back and Back2, 9 for Belt. The name goes into the JSON unescaped, so it
// must not contain quotes.
inline std::string Model(const char* name, int type, int usingType = 0) {
  return Str(R"({"name": ")", name, R"(", "components": [{"type": "ItemEquipment", "itemType": )", type,
             R"(, "UsingType": )", usingType, R"(}, {"type": "MeshRenderer", "mesh": "Box"}]})");
}

// The fields text is pasted in after a comma, so it needs at least one JSON member and no comma at
// its end. The registry overwrites the id "stale" when it numbers its list, so nothing may depend
// on it.
inline std::string Item(const char* name, const std::string& fields) {
  return Str(R"({"name": ")", name, R"(", "tag": "Item", "components": [{"type": "NetworkIdentity"},
    {"type": "ItemData", "ItemName": ")", name, R"(", "ItemID": "stale", )", fields, "}]}");
}

// Templates refer to each other by path, as rifle.json does to fps_rifle.json and that one to
// ammo.json. The order of the assignments is therefore free, but the whole chain has to be in the
// map before the first of them is loaded.
inline void AddItemTemplates(std::map<std::string, std::string>& a) {
  a["templates/test/hands.json"] = R"({"name": "Hands", "components": [{"type": "FPSItemEquipment"}]})";
  a["templates/test/m_helmet.json"] = Model("HelmetModel", 2);
  a["templates/test/m_cap.json"] = Model("CapModel", 2);
  a["templates/test/m_vest.json"] = Model("VestModel", 3);
  a["templates/test/m_rifle.json"] = Model("RifleModel", 7);
  a["templates/test/m_knife.json"] = Model("KnifeModel", 9);
  // UsingType is set here and not in m_rifle.json; the registry test relies on that difference.
  // ItemUsed ties the rifle to the ammunition item.
  a["templates/test/fps_rifle.json"] =
      R"({"name": "RifleFPS", "components": [{"type": "FPSWeaponEquipment", "AmmoMax": 30, "UsingType": 3,
        "BulletNum": 0, "Spread": 30, "Damage": 25, "Distance": 250, "MaxPenetrate": 2,
        "ItemUsed": {"template": "templates/test/ammo.json"}}]})";
  a["templates/test/fps_knife.json"] =
      R"({"name": "KnifeFPS", "components": [{"type": "FPSWeaponEquipment", "AmmoMax": 0, "UsingType": 1}]})";
  a["templates/test/effect_medkit.json"] = R"({"name": "MedkitEffect", "components": [{"type": "TestEffects", "Heal": 40, "Pill": 10}]})";
  a["templates/test/fps_medkit.json"] = R"({"name": "MedkitFPS", "components": [{"type": "FPSItemUsing",
    "Item": {"template": "templates/test/effect_medkit.json"}}]})";
  a["templates/test/helmet.json"] = Item("Helmet", R"("Stack": false, "UniqueItem": true,
    "ItemEquip": {"template": "templates/test/m_helmet.json"})");
  a["templates/test/cap.json"] = Item("Cap", R"("Stack": false, "UniqueItem": true,
    "ItemEquip": {"template": "templates/test/m_cap.json"})");
  a["templates/test/rifle.json"] = Item("Rifle", R"("Stack": false, "NumTag": 30,
    "ItemEquip": {"template": "templates/test/m_rifle.json"}, "ItemFPS": {"template": "templates/test/fps_rifle.json"})");
  a["templates/test/knife.json"] = Item("Knife", R"("Stack": false,
    "ItemEquip": {"template": "templates/test/m_knife.json"}, "ItemFPS": {"template": "templates/test/fps_knife.json"})");
  // The one definition with neither a worn model nor a first-person object, which makes it the
  // case for lookups that must find nothing.
  a["templates/test/ammo.json"] = Item("Ammo", R"("Stack": true)");
  a["templates/test/medkit.json"] = Item("Medkit", R"("Stack": true, "ItemFPS": {"template": "templates/test/fps_medkit.json"})");
  a["templates/test/vest.json"] = Item("Vest", R"("Stack": false, "ItemEquip": {"template": "templates/test/m_vest.json"})");

  // The tools: a crate placed within 4 m, a grenade thrown with 15 or 5, a bandage that heals 15.
  a["templates/test/placed_crate.json"] = R"({"name": "PlacedCrate", "components": [{"type": "NetworkIdentity"},
    {"type": "ObjectPlacing"}]})";
  // The references form a circle: crate.json names this template as ItemFPS, and this one names
  // crate.json as ItemUsed. Item is the separate object that gets placed. The grenade and the
  // bandage follow the same pattern.
  a["templates/test/fps_crate.json"] = R"({"name": "CrateFPS", "components": [{"type": "FPSItemPlacing",
    "Item": {"template": "templates/test/placed_crate.json"}, "ItemUsed": {"template": "templates/test/crate.json"},
    "Ranged": 4}]})";
  a["templates/test/crate.json"] = Item("Crate", R"("Stack": true, "ItemFPS": {"template": "templates/test/fps_crate.json"})");
  a["templates/test/thrown_grenade.json"] = R"({"name": "ThrownGrenade", "components": [{"type": "NetworkIdentity"},
    {"type": "Rigidbody", "mass": 0.5}, {"type": "SphereCollider", "radius": 0.05}]})";
  a["templates/test/fps_grenade.json"] = R"({"name": "GrenadeFPS", "components": [{"type": "FPSItemThrow",
    "Item": {"template": "templates/test/thrown_grenade.json"}, "ItemUsed": {"template": "templates/test/grenade.json"},
    "Force1": 15, "Force2": 5}]})";
  a["templates/test/grenade.json"] = Item("Grenade", R"("Stack": true, "ItemFPS": {"template": "templates/test/fps_grenade.json"})");
  a["templates/test/effect_bandage.json"] = R"({"name": "BandageEffect", "components": [{"type": "ApplyFood",
    "HealthPlus": 15, "DrinkPlus": 0}]})";
  a["templates/test/fps_bandage.json"] = R"({"name": "BandageFPS", "components": [{"type": "FPSItemUsing",
    "Item": {"template": "templates/test/effect_bandage.json"}, "ItemUsed": {"template": "templates/test/bandage.json"}}]})";
  a["templates/test/bandage.json"] = Item("Bandage", R"("Stack": true, "ItemFPS": {"template": "templates/test/fps_bandage.json"})");

  // Shared by all the character templates, so a TestSticker index means the same sticker on each
  // of them. A new sticker belongs at the end, or the indices after it shift. Belt starts
  // inactive, so the melee sticker sits on an object that is switched off.
  const std::string stickers = R"("children": [
    {"name": "Head", "components": [{"type": "ItemSticker", "equipType": 2, "Tag": "head"}]},
    {"name": "Body", "components": [{"type": "ItemSticker", "equipType": 3, "Tag": "body"}]},
    {"name": "Back", "components": [{"type": "ItemSticker", "equipType": 7, "Tag": "primary"}]},
    {"name": "Hip", "components": [{"type": "ItemSticker", "equipType": 8, "Tag": "secondary"}]},
    {"name": "Belt", "active": false, "components": [{"type": "ItemSticker", "equipType": 9, "Tag": "melee"}]},
    {"name": "Hand", "components": [{"type": "ItemSticker", "equipType": 1, "Tag": "hand"}]},
    {"name": "View", "components": [{"type": "ItemSticker", "equipType": 6, "Tag": "fps"}]},
    {"name": "Back2", "components": [{"type": "ItemSticker", "equipType": 7, "Tag": "primary2"}]}])";
  // Stops inside the CharacterInventory component with its brace still open. The plain hero closes
  // it at once, while the starter first adds its list of items.
  const std::string hero = R"({"name": "Hero", "tag": "Player", "components": [{"type": "NetworkIdentity"},
    {"type": "CharacterSystem"}, {"type": "CharacterInventory", "DefaultHand": {"template": "templates/test/hands.json"})";
  a["templates/test/hero.json"] = hero + "}], " + stickers + "}";
  a["templates/test/marksman.json"] = R"({"name": "Marksman", "tag": "Player", "components": [{"type": "NetworkIdentity"},
    {"type": "Marksman"}, {"type": "CharacterInventory", "DefaultHand": {"template": "templates/test/hands.json"}}], )" +
                                      stickers + "}";
  a["templates/test/survivor.json"] = R"({"name": "Survivor", "tag": "Player", "components": [{"type": "NetworkIdentity"},
    {"type": "HumanCharacter", "DestroyOnDead": false}, {"type": "CharacterLiving"},
    {"type": "CharacterInventory", "DefaultHand": {"template": "templates/test/hands.json"}}], )" + stickers + "}";
  a["templates/test/starter.json"] = hero + R"(, "EquipStarter": true, "StarterItems": [
    {"item": {"template": "templates/test/ammo.json"}, "Num": 60},
    {"item": {"template": "templates/test/knife.json"}, "Num": 1},
    {"item": {"template": "templates/test/rifle.json"}, "Num": 1}]}], )" + stickers + "}";
  // The box has an inventory but no CharacterSystem. Spawn cannot be used for it, since it reads
  // the character it has just made, and InventoryOn finds it by its second lookup.
  a["templates/test/box.json"] = R"({"name": "Box", "components": [{"type": "NetworkIdentity"},
    {"type": "CharacterInventory", "Limited": true, "LimitedSlot": 4}]})";
}

// The list order is what gives each item its TestItem index. The tools come last, so indices 0 to
// 6 mean the same with and without them. The added text starts with its own comma, which keeps the
// JSON valid when it is empty. Players are not created automatically; tests make them through
// Spawn.
inline std::string ItemManagers(bool tools) {
  const std::string more = tools ? R"(, {"template": "templates/test/crate.json"},
      {"template": "templates/test/grenade.json"}, {"template": "templates/test/bandage.json"})" : "";
  return R"({"type": "NetworkManager", "autoCreatePlayer": false, "spawnPrefabs": [
      {"template": "templates/test/hero.json"}, {"template": "templates/test/starter.json"},
      {"template": "templates/test/box.json"}, {"template": "templates/test/marksman.json"},
      {"template": "templates/test/survivor.json"}]},
    {"type": "GameManager"}, {"type": "CorvelManager"}, {"type": "AIManager"},
    {"type": "ItemManager", "ItemsList": [{"template": "templates/test/helmet.json"},
      {"template": "templates/test/cap.json"}, {"template": "templates/test/rifle.json"},
      {"template": "templates/test/knife.json"}, {"template": "templates/test/ammo.json"},
      {"template": "templates/test/medkit.json"}, {"template": "templates/test/vest.json"})" + more + "]}";
}

// A host (and clients) running the test catalogue.
class ItemSession {
public:
  // With `tools`, the registry lists the crate, the grenade and the bandage after the catalogue.
  explicit ItemSession(Wire wire = Wire::InProcess, bool tools = false) : net(wire) {
    // TestEffects and Marksman are defined in this header, so the game's own registration does not
    // cover them. Without these two lines the templates naming them would have no type to build.
    net.registerComponents = [](ComponentRegistry& r) {
      RegisterGameComponents(r);
      r.Register<TestEffects>();
      r.Register<Marksman>();
    };
    AddItemTemplates(net.assets);
    net.managerJson = ItemManagers(tools);
  }

  // Clients join one at a time, each ready before the next is added, which keeps the harness index
  // and the place on the server in step.
  void Start(int clients) {
    net.StartHost();
    Game(net.Host()).UserID = "host-user";
    for (int i = 0; i < clients; ++i) AddClient();
  }
  size_t AddClient() {
    const size_t c = net.AddClient();
    EXPECT_TRUE(net.Until([&] {
      const auto& client = net.Client(c).Net().Client();
      return client.IsConnected() && client.Connection()->IsReady();
    }));
    // The same text that Spawn gives to a character owned by this client, so client 0 and its
    // character both have "user-0".
    Game(net.Client(c)).UserID = Str("user-", c);
    return c;
  }

  // Both lookups search the given peer's own world, so the host and each client have their own
  // managers. They need a peer whose managers are already loaded.
  static GameManager& Game(Peer& peer) { return *peer.world->FindObjectOfType<GameManager>(); }
  static ItemManager& Items(Peer& peer) { return *peer.world->FindObjectOfType<ItemManager>(); }
  ItemData* Def(Peer& peer, int index) { return Items(peer).GetItem(index); }
  // Clients count from 0 in the harness and from 1 here, so client 0 is found at 1, the same
  // number that Spawn stores as its NetID.
  net::NetworkConnection* ConnectionOf(size_t client) { return net.Host().Net().Server().Connections().at(client + 1); }

  // A character from `path` made on the host: owned by client `owner` (with that client's user
  // id), or by the server (-1, NetID -1: the server drives it). Waits until every peer has it.
  CharacterSystem* Spawn(const std::string& path, int owner = -1, Vector3 position = {}) {
    World& host = *net.Host().world;
    CharacterSystem* character = nullptr;
    {
      // The host's world is current only while the object is made and spawned; the wait further
      // down looks into the worlds of all peers.
      World::Scope scope(host);
      GameObject* go = host.Instantiate(*host.LoadTemplate(path), position, Quaternion::Identity());
      character = go->GetComponent<CharacterSystem>();
      // Set before the object is spawned, so that it already has its owner's ids when it goes out
      // to the peers. Owner 1 gives NetID 2 and "user-1".
      if (owner >= 0) {
        character->NetID = owner + 1;
        character->UserID = Str("user-", owner);
      }
      auto& server = net.Host().Net().Server();
      EXPECT_TRUE(owner < 0 ? server.Spawn(go) : server.AddPlayerForConnection(*ConnectionOf(size_t(owner)), go));
    }
    const net::NetId id = character->netId();
    // Having a copy is enough on most peers, but the owner's copy must also have authority before
    // a test can act through it. A wait that fails is reported and the test carries on.
    EXPECT_TRUE(net.Until([&] {
      for (Peer* p : Peers())
        if (!On<CharacterSystem>(*p, id)) return false;
      return owner < 0 || On<CharacterSystem>(net.Client(size_t(owner)), id)->HasAuthority();
    }));
    net.Frames(2);
    // This is the host's copy; use On with its net id to reach the copy on a client.
    return character;
  }

  // A world item of kind `index` lying at `position`, spawned by the host.
  ItemData* Drop(int index, Vector3 position, int num, int numtag = -1) {
    // SpawnDrop takes the tag before the amount, the reverse of the parameters here. Both are
    // integers, so the compiler would not notice a swap. Drop(kRifle, p, 1, 17) makes one rifle
    // with tag 17. There is no wait for the clients.
    World::Scope scope(*net.Host().world);
    return ItemData::SpawnDrop(*Def(net.Host(), index), position, Quaternion::Identity(), numtag, num);
  }

  // The host comes first, so client 0 is at index 1. The list is built on each call and includes
  // clients added since the last one.
  std::vector<Peer*> Peers() {
    std::vector<Peer*> out{&net.Host()};
    for (size_t i = 0; i < net.ClientCount(); ++i) out.push_back(&net.Client(i));
    return out;
  }

  // The net id is the same on every peer while pointers are not, so this is the way from one
  // peer's object to another's copy. Null means the peer has no such object, which is what the
  // wait in Spawn tests for.
  template <class T>
  static T* On(Peer& peer, net::NetId id) {
    for (T* t : peer.world->FindObjectsOfType<T>(true))
      if (t->netId() == id) return t;
    return nullptr;
  }
  // A character leads to its inventory through its own pointer; anything else, such as the box, is
  // searched for an inventory with the same net id. Null if the peer has neither.
  static CharacterInventory* InventoryOn(Peer& peer, const net::NetworkBehaviour& of) {
    CharacterSystem* c = On<CharacterSystem>(peer, of.netId());
    return c ? c->inventory.Get() : On<CharacterInventory>(peer, of.netId());
  }
  // Runs f with the peer's world as the current one and returns its result by value, so a
  // reference returned by f becomes a copy.
  template <class F>
  static auto In(Peer& peer, F&& f) {
    World::Scope scope(*peer.world);
    return f();
  }

  NetHarness net;
};

// The model shown on a sticker: its object's name, or "" when it is empty.
inline std::string ModelOn(const ItemSticker& sticker) {
  // Looks at the first child only; any further children are ignored.
  const Transform& t = sticker.transform();
  return t.ChildCount() == 0 ? std::string() : t.GetChild(0)->gameObject().Name();
}

// Alice on the first client and Bob on the second, two metres apart, over the test's wire.
class TwoHeroesTest : public ::testing::TestWithParam<Wire> {
protected:
  // The tools are switched on, so kCrate, kGrenade and kBandage are valid in these tests.
  TwoHeroesTest() : s(GetParam(), true) {}

  // The clients must exist before the characters they own. Both pointers refer to the host's
  // copies, and Spawn has waited until every peer has its own.
  void SetUp() override {
    s.Start(2);
    alice = s.Spawn("templates/test/hero.json", 0, {0, 0, 0});
    bob = s.Spawn("templates/test/hero.json", 1, {2, 0, 0});
  }
  Peer& host() { return s.net.Host(); }
  Peer& client(size_t i) { return s.net.Client(i); }
  // Takes either hero as the host knows it and finds the inventory on the given peer:
  // Inv(client(0), *bob) is Bob's inventory as Alice's client sees it. The character must exist on
  // that peer, because the result is dereferenced.
  CharacterInventory& Inv(Peer& p, const CharacterSystem& c) { return *ItemSession::InventoryOn(p, c); }

  ItemSession s;
  CharacterSystem* alice = nullptr;
  CharacterSystem* bob = nullptr;
};

}  // namespace corvel::test
