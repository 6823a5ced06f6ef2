// Items in a whole session with the shipped assets: three devices in the test level and a fourth
// that joins late. Ben takes a rifle and a helmet with the pick-up key, wears the one and holds
// the other, and every device sees them on his body; he drops the rifle with the drop key, it
// lies on every device with its count and rounds, and so does his stack of bandages, taken into
// his hands with a shortcut key; Cleo takes the rifle, and Ben's forged claim to the rifle he gave
// away changes nothing.

#include "support/SessionWorlds.h"

#include <algorithm>
#include <memory>

#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/net/NetworkClient.h"
#include "game/characters/CharacterSystem.h"
#include "game/items/CharacterInventory.h"
#include "game/core/GameManager.h"
#include "game/core/MouseLock.h"
#include "game/items/Crosshair.h"
#include "game/items/Explosion.h"
#include "game/items/FPSItemEquipment.h"
#include "game/items/Projectile.h"
#include "game/items/ItemData.h"
#include "game/items/ItemEquipment.h"
#include "game/items/ItemManager.h"
#include "game/items/ItemSticker.h"
#include "game/match/GameLobby.h"
#include "game/match/NetworkGameplayManager.h"
#include "game/match/PlayerLobby.h"
#include "game/match/PlayerManager.h"
#include "game/match/PlayersManager.h"
#include "game/ui/GUIKillBadgeManager.h"

namespace corvel::test {
namespace {

constexpr int kTestLevel = 3;
constexpr const char* kRifle = "Assault Rifle";
constexpr const char* kHelmet = "Level 2 Helmet";
constexpr const char* kBandage = "Bandage";
constexpr const char* kGrenade = "Frag Grenade";
constexpr int kRounds = 30;

class ItemSessionTest : public ::testing::TestWithParam<Wire> {
protected:
  ItemSessionTest() : worlds(GetParam()) {}

  // Host, Ben and Cleo from the lobby into the test level, each with a character.
  void PlayToLevel() {
    host = &worlds.Add("host", "host-user", "Hana");
    ben = &worlds.Add("ben", "ben-user", "Ben");
    cleo = &worlds.Add("cleo", "cleo-user", "Cleo");
    host->In([&] { host->Session().HostGame(kTestLevel, false); });
    ASSERT_TRUE(worlds.Until([&] { return host->Session().GetLobbyPlayerCount() == 1; }));
    for (Device* d : {ben, cleo}) Join(*d);
    ASSERT_TRUE(worlds.Until([&] { return host->Session().GetLobbyPlayerCount() == 3 && InLobby(*ben) && InLobby(*cleo); }));
    for (Device* d : {ben, cleo}) d->In([&] { GameLobby::instance()->GetReady(); });
    ASSERT_TRUE(worlds.Until([&] {
      for (const auto& slot : host->Session().lobbySlots)
        if (slot && !slot->readyToBegin.Get()) return false;
      return true;
    }));
    host->In([&] { GameLobby::instance()->StartMatch(); });
    ASSERT_TRUE(worlds.Until(
        [&] {
          for (Device* d : All())
            if (d->Scene() != "testlevel" || !Own(*d) || !Own(*d)->HasAuthority() || !Inventory(*d, Own(*d)->UserID))
              return false;
          return true;
        },
        900));
    // Ben's keyboard.
    keys = ben->In([&] { return &InputSystem::Of(*ben->world).AddSource(std::make_unique<ScriptedInputSource>()); });
  }
  void Join(Device& d) {
    d.Session().networkPort = worlds.PortOf(*host);
    d.In([&] { d.Session().JoinGame(); });
  }
  // Taps a key on Ben's keyboard; it reaches the game in his next frame.
  void Tap(KeyCode key) {
    keys->TapKey(0, key);
    worlds.Frames(1);
  }

  std::vector<Device*> All() { return {host, ben, cleo}; }
  static bool InLobby(Device& d) { return dynamic_cast<PlayerLobby*>(d.Session().LocalLobbyPlayer()) != nullptr; }
  static CharacterSystem* Own(Device& d) {
    PlayerManager* players = d.Registry().playerManager.Get();
    return players ? players->PlayingCharacter.Get() : nullptr;
  }
  // A user's character as this device has it, and its inventory.
  static CharacterSystem* Character(Device& d, const std::string& user) {
    for (CharacterSystem* c : d.world->FindObjectsOfType<CharacterSystem>())
      if (c->UserID.Get() == user) return c;
    return nullptr;
  }
  static CharacterInventory* Inventory(Device& d, const std::string& user) {
    CharacterSystem* c = Character(d, user);
    return c ? c->inventory.Get() : nullptr;
  }
  static ItemData* Definition(Device& d, const std::string& name) {
    return d.In([&] { return d.Registry().itemManager->GetItemDataByName(name); });
  }
  // The items lying in this device's world.
  static std::vector<ItemData*> Lying(Device& d, const std::string& name) {
    std::vector<ItemData*> found;
    for (ItemData* item : d.world->FindObjectsOfType<ItemData>())
      if (item->ItemName == name) found.push_back(item);
    return found;
  }
  // The network identities of everything lying in this device's world, in order; 0 for what is
  // not networked.
  static std::vector<net::NetId> LyingIds(Device& d) {
    std::vector<net::NetId> ids;
    for (ItemData* item : d.world->FindObjectsOfType<ItemData>()) ids.push_back(item->netId());
    std::sort(ids.begin(), ids.end());
    return ids;
  }
  // The server lays one of an item at Ben's feet (his character as the host has it), a little to
  // his side: nearer than anything the level lays.
  ItemData* LayAtBensFeet(const std::string& name, int numtag, const Vector3& side) {
    return host->In([&] {
      const Vector3 feet = Character(*host, "ben-user")->transform().Position();
      return ItemData::SpawnDrop(*Definition(*host, name), feet + side, Quaternion::Identity(), numtag, 1);
    });
  }
  // The name of the model on a user's sticker on this device; empty when the sticker shows nothing.
  static std::string ModelOn(Device& d, const std::string& user, EquipType type, const std::string& tag) {
    CharacterInventory* inventory = Inventory(d, user);
    ItemSticker* sticker = inventory ? inventory->GetItemSticker(type, tag) : nullptr;
    if (!sticker || sticker->transform().ChildCount() == 0) return "";
    return sticker->transform().GetChild(0)->gameObject().Name();
  }
  // A character's entry of an item, if it carries one.
  static Collector Entry(const CharacterInventory& inventory, const std::string& name) {
    for (const Collector& entry : inventory.Items)
      if (entry->Item && entry->Item->ItemName == name) return entry;
    return nullptr;
  }
  static std::string EquipModel(Device& d, const std::string& name) {
    return Definition(d, name)->ItemEquip->gameObject().Name();
  }
  // Ben wears the helmet and holds the rifle, its holster showing nothing (hidden on his own
  // device, empty on the others), as this device sees him.
  bool BenShowsHelmetAndRifle(Device& d) {
    CharacterInventory* inventory = Inventory(d, "ben-user");
    const ItemSticker* holster = inventory ? inventory->GetItemSticker(EquipType::PrimaryGun, "Primary") : nullptr;
    return holster && (holster->IsEmpty() || !holster->IsVisible) &&
           ModelOn(d, "ben-user", EquipType::Head, "Head") == EquipModel(d, kHelmet) &&
           ModelOn(d, "ben-user", EquipType::PrimaryUse, "Hand") == EquipModel(d, kRifle);
  }
  // Ben takes what lies nearest with the pick-up key, and waits until it has left his world.
  void BenPicksUpTheNearest(const std::string& name) {
    const size_t before = Lying(*ben, name).size();
    Tap(KeyCode::E);
    ASSERT_TRUE(worlds.Until([&] { return Lying(*ben, name).size() < before; })) << name;
  }

  SessionWorlds worlds;
  Device* host = nullptr;
  Device* ben = nullptr;
  Device* cleo = nullptr;
  ScriptedInputSource* keys = nullptr;
};

TEST_P(ItemSessionTest, BensPickedUpHelmetAndRifleShowOnHisBodyOnEveryDeviceAndALateJoiners) {
  PlayToLevel();
  ASSERT_NE(LayAtBensFeet(kRifle, kRounds, {0.4f, 0, 0.3f}), nullptr);
  ASSERT_NE(LayAtBensFeet(kHelmet, -1, {-0.5f, 0, 0.6f}), nullptr);
  for (Device* d : All())
    ASSERT_TRUE(worlds.Until([&] { return Lying(*d, kRifle).size() == 2 && Lying(*d, kHelmet).size() == 2; }))
        << d->world->Name() << ": the level's and the server's";
  // The level's pickups are networked scene objects: one identity for each, the same everywhere.
  ASSERT_EQ(LyingIds(*host).size(), 9u) << "seven from the level, two from the server";
  EXPECT_NE(LyingIds(*host).front(), net::kInvalidNetId) << "every one spawned";
  for (Device* d : {ben, cleo}) EXPECT_EQ(LyingIds(*d), LyingIds(*host)) << d->world->Name();

  BenPicksUpTheNearest(kRifle);
  BenPicksUpTheNearest(kHelmet);
  CharacterInventory& own = *Inventory(*ben, "ben-user");
  ASSERT_TRUE(worlds.Until([&] { return Entry(own, kRifle) && Entry(own, kHelmet); })) << own.GetItemDataText();
  // The rifle is in his hands by itself, its rounds loaded; the helmet on his head.
  const Collector rifle = Entry(own, kRifle);
  const Collector helmet = Entry(own, kHelmet);
  EXPECT_EQ(rifle->NumTag, kRounds);
  EXPECT_TRUE(rifle->InUse);
  EXPECT_EQ(own.GetStickerByItemCollector(helmet), own.GetItemSticker(EquipType::Head, "Head"));
  EXPECT_EQ(Inventory(*host, "ben-user")->GetItemDataText(), own.GetItemDataText()) << "the server's account";

  for (Device* d : All()) {
    SCOPED_TRACE(d->world->Name());
    EXPECT_TRUE(worlds.Until([&] { return BenShowsHelmetAndRifle(*d); }));
    EXPECT_EQ(Lying(*d, kRifle).size(), 1u) << "the level's own is still there";
    EXPECT_EQ(Lying(*d, kHelmet).size(), 1u);
  }

  // Dana joins the match under way: she gets the level, Ben as he is, and only what still lies.
  Device& dana = worlds.Add("dana", "dana-user", "Dana");
  Join(dana);
  ASSERT_TRUE(worlds.Until([&] { return dana.Scene() == "testlevel" && Character(dana, "ben-user"); }, 900))
      << "a session takes players after the start";
  EXPECT_TRUE(worlds.Until([&] { return BenShowsHelmetAndRifle(dana); }));
  EXPECT_EQ(Lying(dana, kRifle).size(), 1u);
  EXPECT_EQ(Lying(dana, kHelmet).size(), 1u);
  EXPECT_EQ(LyingIds(dana), LyingIds(*host));
  EXPECT_EQ(host->CountLogsAtLeast(LogLevel::Warning), 0) << "an honest session costs the host no warning";
}

TEST_P(ItemSessionTest, BensDroppedRifleLiesEverywhereCleoTakesItAndHisForgedDropChangesNothing) {
  PlayToLevel();
  // Handed over by the server through Ben's own interaction with it.
  ItemData* laid = LayAtBensFeet(kRifle, kRounds, {0.4f, 0, 0.3f});
  ASSERT_NE(laid, nullptr);
  const net::NetId laidId = laid->netId();
  ASSERT_TRUE(worlds.Until([&] { return ben->Session().Client().Find(laidId) != nullptr; }));
  ben->In([&] { Own(*ben)->Interactive(&ben->Session().Client().Find(laidId)->gameObject()); });
  CharacterInventory& own = *Inventory(*ben, "ben-user");
  ASSERT_TRUE(worlds.Until([&] { return Entry(own, kRifle) && Entry(own, kRifle)->InUse; })) << own.GetItemDataText();
  const size_t carried = own.Items.size();

  // G drops what he holds: it lies on every device with its count and its rounds.
  Tap(KeyCode::G);
  EXPECT_EQ(Entry(own, kRifle), nullptr);
  EXPECT_EQ(own.Items.size(), carried - 1) << "the rest stays";
  auto dropped = [&](Device& d) -> ItemData* {
    for (ItemData* item : Lying(d, kRifle))
      if (item->NumTag.Get() == kRounds) return item;
    return nullptr;
  };
  for (Device* d : All()) {
    SCOPED_TRACE(d->world->Name());
    ASSERT_TRUE(worlds.Until([&] { return dropped(*d) != nullptr; }));
    EXPECT_EQ(dropped(*d)->Quantity.Get(), 1);
    EXPECT_LT(Vector3::Distance(dropped(*d)->transform().Position(), Character(*d, "ben-user")->transform().Position()),
              0.5f)
        << "at his feet";
    EXPECT_TRUE(worlds.Until([&] { return ModelOn(*d, "ben-user", EquipType::PrimaryUse, "Hand") != EquipModel(*d, kRifle); }))
        << "gone from his hands";
  }
  EXPECT_EQ(Inventory(*host, "ben-user")->GetItemDataText(), own.GetItemDataText()) << "the server's account";

  // 3 takes the bandages (the third shortcut) into his hands, G drops the stack whole, and his
  // hands are empty on every device.
  Tap(KeyCode::Alpha3);
  ASSERT_TRUE(Entry(own, kBandage) && Entry(own, kBandage)->InUse);
  const int bandages = Entry(own, kBandage)->Num;
  ASSERT_GT(bandages, 1);
  for (Device* d : All())
    EXPECT_TRUE(worlds.Until([&] { return ModelOn(*d, "ben-user", EquipType::PrimaryUse, "Hand") == EquipModel(*d, kBandage); }))
        << d->world->Name();
  Tap(KeyCode::G);
  EXPECT_EQ(Entry(own, kBandage), nullptr);
  for (Device* d : All()) {
    SCOPED_TRACE(d->world->Name());
    EXPECT_TRUE(worlds.Until([&] { return Lying(*d, kBandage).size() == 1 && Lying(*d, kBandage)[0]->Quantity.Get() == bandages; }));
    EXPECT_TRUE(worlds.Until([&] { return ModelOn(*d, "ben-user", EquipType::PrimaryUse, "Hand").empty(); }));
  }
  EXPECT_EQ(Inventory(*host, "ben-user")->GetItemDataText(), own.GetItemDataText());

  // Cleo, two metres away, takes the rifle.
  cleo->In([&] { Own(*cleo)->Interactive(&dropped(*cleo)->gameObject()); });
  CharacterInventory& cleos = *Inventory(*cleo, "cleo-user");
  ASSERT_TRUE(worlds.Until([&] { return Entry(cleos, kRifle) != nullptr; })) << cleos.GetItemDataText();
  EXPECT_EQ(Entry(cleos, kRifle)->NumTag, kRounds);
  for (Device* d : All()) EXPECT_TRUE(worlds.Until([&] { return dropped(*d) == nullptr; })) << d->world->Name();
  EXPECT_EQ(host->CountLogsAtLeast(LogLevel::Warning), 0);

  // Ben claims the rifle he gave away: the server refuses, nothing falls anywhere.
  const std::string bensAccount = Inventory(*host, "ben-user")->GetItemDataText();
  const std::string key = Definition(*ben, kRifle)->ItemID;
  ben->In([&] { own.CmdDropitem(key, kRounds, 1, Own(*ben)->transform().Position(), Quaternion::Identity()); });
  worlds.Frames(60);
  for (Device* d : All()) EXPECT_EQ(Lying(*d, kRifle).size(), 1u) << d->world->Name() << ": the level's alone";
  EXPECT_EQ(Inventory(*host, "ben-user")->GetItemDataText(), bensAccount);
  EXPECT_EQ(Inventory(*host, "cleo-user")->GetItemDataText(), cleos.GetItemDataText());
  EXPECT_EQ(host->CountLogsAtLeast(LogLevel::Warning), 1) << "one line for the refused claim";
  EXPECT_TRUE(ben->Session().IsClientActive());
}

TEST_P(ItemSessionTest, BensBandageHealsHimOnTheServerAndHisGrenadeBlowsUpOnEveryDeviceUnderHisName) {
  PlayToLevel();
  CharacterSystem& bensOnHost = *Character(*host, "ben-user");
  host->In([&] { bensOnHost.HP = 50; });
  ASSERT_TRUE(worlds.Until([&] { return Own(*ben)->HP.Get() == 50; }));
  CharacterInventory& own = *Inventory(*ben, "ben-user");
  CharacterInventory& account = *Inventory(*host, "ben-user");

  // 3 takes a bandage into his hands and the fire button uses it: one is gone, the server heals
  // him by what a bandage gives, and his hands go back to the pistol.
  Tap(KeyCode::Alpha3);
  ASSERT_TRUE(Entry(own, kBandage) && Entry(own, kBandage)->InUse);
  const int bandages = Entry(own, kBandage)->Num;
  worlds.Frames(2);  // the held bandage starts
  ben->In([&] { own.FPSEquipment->Trigger(); });
  ASSERT_TRUE(worlds.Until([&] { return bensOnHost.HP.Get() == 65; })) << int{bensOnHost.HP.Get()};
  EXPECT_EQ(Entry(own, kBandage)->Num, bandages - 1);
  EXPECT_TRUE(worlds.Until([&] { return account.GetItemDataText() == own.GetItemDataText(); }))
      << account.GetItemDataText() << " / " << own.GetItemDataText();
  EXPECT_TRUE(worlds.Until([&] { return ModelOn(*host, "ben-user", EquipType::PrimaryUse, "Hand") == EquipModel(*host, "Pistol"); }));

  // A grenade from the server, into his hands, thrown: the body flies on every device and, when
  // its fuse ends, every device has the blast under Ben's NetID.
  const net::NetId laidId = LayAtBensFeet(kGrenade, -1, {0.4f, 0, 0.3f})->netId();
  ASSERT_TRUE(worlds.Until([&] { return ben->Session().Client().Find(laidId) != nullptr; }));
  ben->In([&] { Own(*ben)->Interactive(&ben->Session().Client().Find(laidId)->gameObject()); });
  ASSERT_TRUE(worlds.Until([&] { return Entry(own, kGrenade) != nullptr; }));
  ben->In([&] { own.ToggleUseEquipped(Entry(own, kGrenade)); });
  ASSERT_TRUE(worlds.Until([&] { return ModelOn(*host, "ben-user", EquipType::PrimaryUse, "Hand") == EquipModel(*host, kGrenade); }));
  worlds.Frames(10);
  ben->In([&] { own.FPSEquipment->Trigger(); });
  for (Device* d : All())
    EXPECT_TRUE(worlds.Until([&] { return !d->world->FindObjectsOfType<Projectile>().empty(); }, 60)) << d->world->Name();
  EXPECT_EQ(Entry(own, kGrenade), nullptr) << "the only one was thrown";
  EXPECT_TRUE(worlds.Until([&] { return account.GetItemDataText() == own.GetItemDataText(); }));
  for (Device* d : All()) {
    SCOPED_TRACE(d->world->Name());
    ASSERT_TRUE(worlds.Until([&] { return !d->world->FindObjectsOfType<Explosion>().empty(); }, 300));
    EXPECT_EQ(d->world->FindObjectsOfType<Explosion>().front()->OwnerID.Get(), Own(*ben)->NetID.Get());
    EXPECT_TRUE(d->world->FindObjectsOfType<Projectile>().empty());
  }
  EXPECT_EQ(host->CountLogsAtLeast(LogLevel::Warning), 0);
}

TEST_P(ItemSessionTest, BensRifleKillsCleoFromTheTriggerAndTheScoreAndKillFeedReachEveryDevice) {
  PlayToLevel();
  host->In([&] { host->Game().IsBattleStart = true; });  // no one is hurt before the battle starts
  const net::NetId laidId = LayAtBensFeet(kRifle, kRounds, {0.4f, 0, 0.3f})->netId();
  ASSERT_TRUE(worlds.Until([&] { return ben->Session().Client().Find(laidId) != nullptr; }));
  ben->In([&] { Own(*ben)->Interactive(&ben->Session().Client().Find(laidId)->gameObject()); });
  ASSERT_TRUE(worlds.Until([&] { return ModelOn(*host, "ben-user", EquipType::PrimaryUse, "Hand") == EquipModel(*host, kRifle); }));
  CharacterInventory& own = *Inventory(*ben, "ben-user");
  worlds.Frames(10);  // the rifle comes up

  // Cleo stands five metres down Ben's line of fire, facing him.
  const auto [eye, ahead] = ben->In([&] {
    const Transform& pointer = *own.Pointer;
    return std::pair{pointer.Position(), pointer.Forward()};
  });
  const Vector3 flat = Vector3{ahead.x, 0, ahead.z}.Normalized();
  const Vector3 cleoAt = Vector3{eye.x, Own(*ben)->transform().Position().y, eye.z} + flat * 5;
  cleo->In([&] { Own(*cleo)->transform().SetPositionAndRotation(cleoAt, Quaternion::LookRotation(-flat)); });
  ASSERT_TRUE(worlds.Until([&] { return Vector3::Distance(Character(*host, "cleo-user")->transform().Position(), cleoAt) < 0.3f; }));

  // Ben, his pointer locked to the game, holds the fire button until she falls.
  ben->In([&] { MouseLock::SetMouseLocked(true); });
  const int benID = Own(*ben)->NetID, cleoID = Own(*cleo)->NetID;
  keys->PressKey(0, KeyCode::Mouse0);
  const bool fell = worlds.Until([&] { return !Character(*host, "cleo-user")->IsAlive; }, 300);
  keys->ReleaseKey(0, KeyCode::Mouse0);
  ASSERT_TRUE(fell) << "Cleo's HP on the server " << int(Character(*host, "cleo-user")->HP.Get()) << ", "
                    << Entry(own, kRifle)->NumTag << " rounds left";
  for (Device* d : All()) {
    SCOPED_TRACE(d->world->Name());
    ASSERT_TRUE(worlds.Until([&] {
      NetworkGameplayManager* gameplay = d->Registry().NetworkGameplay.Get();
      PlayersManager* list = gameplay ? gameplay->playersManager.Get() : nullptr;
      return list && list->GetPlayerData(benID).Score == 1 && list->GetPlayerData(cleoID).Dead == 1;
    }));
    const auto* feed = d->world->FindObjectOfType<GUIKillBadgeManager>();
    ASSERT_TRUE(worlds.Until([&] { return feed && !feed->kills.empty(); }));
    EXPECT_EQ(feed->kills.back(), (KillBadgeText{"Ben(1)", "Cleo", "Kill"}));
    EXPECT_FALSE(Character(*d, "cleo-user")->IsAlive);
  }
  // Only the shooter's own crosshair marked the hits.
  const Crosshair* crosshair = own.FPSEquipment ? own.FPSEquipment->GetComponent<Crosshair>() : nullptr;
  ASSERT_NE(crosshair, nullptr);
  EXPECT_GT(crosshair->timeTemp, 0);
  EXPECT_LT(Entry(own, kRifle)->NumTag, kRounds) << "rounds were spent";
  EXPECT_EQ(host->CountLogsAtLeast(LogLevel::Warning), 0);
}

INSTANTIATE_TEST_SUITE_P(Wires, ItemSessionTest, ::testing::Values(Wire::InProcess, Wire::Enet),
                         [](const auto& info) { return info.param == Wire::Enet ? "Enet" : "InProcess"; });

}  // namespace
}  // namespace corvel::test
