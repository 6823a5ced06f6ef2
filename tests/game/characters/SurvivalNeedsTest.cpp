// Survival needs over the in-process network: pills and heals of human characters, hunger and
// thirst and what they cost, the food and medicine effect, the refill on respawn, and the calls
// used on the wrong side.

#include "support/NetHarness.h"

#include <functional>

#include "engine/anim/AnimComponents.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioComponents.h"
#include "engine/net/InternalMessages.h"
#include "engine/net/Message.h"
#include "engine/net/NetworkWriter.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/render/RenderComponents.h"
#include "game/characters/AnimalCharacter.h"
#include "game/characters/CharacterAnimation.h"
#include "game/characters/CharacterComponents.h"
#include "game/characters/CharacterLiving.h"
#include "game/characters/HumanCharacter.h"
#include "game/characters/PlayerCharacter.h"
#include "game/core/CoreComponents.h"
#include "game/core/GameManager.h"
#include "game/items/ApplyFood.h"
#include "game/items/ItemComponents.h"

namespace corvel::test {
namespace {

using net::NetId;

// Plays out eating, healing, starving and dying on a host with real client peers, and checks the
// numbers on the server's copy and, where it matters, on the clients' copies. A test calls Start
// to connect the peers and begin the battle, then Spawn to create a character on the host and wait
// until each peer has it. It then acts inside one peer's world through In, lets time pass with
// Seconds and finds another peer's copy by network id through On. The component clocks run from
// the character's start, so the waits are chosen to fall between ticks.
std::string CharacterTemplate(const std::string& name, const std::string& type) {
  // DestroyOnDead is off because the death tests go on reading the same character after its health
  // has reached zero.
  return Str(R"({"name": ")", name, R"(", "components": [{"type": "NetworkIdentity"},
    {"type": ")", type, R"(", "DestroyOnDead": false}, {"type": "CharacterLiving"},
    {"type": "Animator", "parameters": [{"name": "Velocity", "type": "Float"}, {"name": "SideVelocity", "type": "Float"},
      {"name": "BodyState", "type": "Int"}, {"name": "Falling", "type": "Bool"}, {"name": "Shoot_Type", "type": "Int"},
      {"name": "Shoot", "type": "Trigger"}, {"name": "StateAnimation", "type": "Int"},
      {"name": "Attacking", "type": "Trigger"}]}]})");
}

class SurvivalNeedsTest : public ::testing::Test {
protected:
  // Only fills in the harness; the host and clients are made in Start, which needs these settings
  // in place.
  SurvivalNeedsTest() {
    net.registerComponents = [](ComponentRegistry& r) {
      RegisterRenderComponents(r);
      RegisterPhysicsComponents(r);
      RegisterAudioComponents(r);
      RegisterAnimComponents(r);
      RegisterCoreComponents(r);
      RegisterCharacterComponents(r);
      RegisterItemComponents(r);
    };
    net.assets["templates/human.json"] = CharacterTemplate("human", "HumanCharacter");
    net.assets["templates/player.json"] = CharacterTemplate("player", "PlayerCharacter");
    net.assets["templates/animal.json"] = CharacterTemplate("animal", "AnimalCharacter");
    net.assets["templates/food.json"] = R"({"name": "food", "components": [{"type": "ApplyFood"}]})";
    // A list of components without enclosing brackets. autoCreatePlayer is off because Spawn adds
    // the player objects itself. The food template is not among spawnPrefabs: its effect is
    // instantiated locally on one device and never spawned over the network.
    net.managerJson = R"({"type": "NetworkManager", "autoCreatePlayer": false, "spawnPrefabs": [
        {"template": "templates/human.json"}, {"template": "templates/player.json"},
        {"template": "templates/animal.json"}]},
      {"type": "GameManager"}, {"type": "CorvelManager"})";
  }

  // With 0 clients only the host runs and the wait below is over at once.
  void Start(int clients) {
    net.StartHost();
    for (int i = 0; i < clients; ++i) net.AddClient();
    // IsConnected is asked first, so Connection() is only followed on a client that has one.
    ASSERT_TRUE(net.Until([&] {
      for (size_t i = 0; i < net.ClientCount(); ++i)
        if (!net.Client(i).Net().Client().IsConnected() || !net.Client(i).Net().Client().Connection()->IsReady())
          return false;
      return true;
    }));
    Game(net.Host()).UserID = "host-user";
    // Has to match the "user-" ids that Spawn gives to owned characters; this match makes the
    // character the device's own.
    for (size_t i = 0; i < net.ClientCount(); ++i) Game(net.Client(i)).UserID = Str("user-", i);
    StartBattle(true);
  }
  static GameManager& Game(Peer& peer) { return *peer.world->FindObjectOfType<GameManager>(); }
  // Sets the flag on each peer by hand, so a test does not have to wait for it to travel.
  void StartBattle(bool started) {
    Game(net.Host()).IsBattleStart = started;
    for (size_t i = 0; i < net.ClientCount(); ++i) Game(net.Client(i)).IsBattleStart = started;
  }
  // The host comes first, then the clients in the order they were added.
  std::vector<Peer*> Peers() {
    std::vector<Peer*> out{&net.Host()};
    for (size_t i = 0; i < net.ClientCount(); ++i) out.push_back(&net.Client(i));
    return out;
  }
  // A character from `path`, owned by client `owner` as its player (the user id makes it that
  // device's own) or by the server (-1); `setup` runs on the host's copy before the spawn.
  CharacterSystem* Spawn(const std::string& path, int owner = -1,
                         const std::function<void(CharacterSystem&)>& setup = {}) {
    World& host = *net.Host().world;
    CharacterSystem* c = nullptr;
    {
      // The host's world is current only while the object is built and spawned; the scope closes
      // before the frames of the wait below run.
      World::Scope scope(host);
      GameObject* go = host.Instantiate(*host.LoadTemplate(path), Vector3::Zero(), Quaternion::Identity());
      c = go->GetComponent<CharacterSystem>();
      if (owner >= 0) {
        c->UserID = Str("user-", owner);
        // Clients count from 1 on the server: client 0 has NetID 1 here and connection index 1
        // below.
        c->NetID = owner + 1;
      }
      // Runs after the ids are set, so setup can replace them, and before the spawn, so its values
      // are in place when the character starts.
      if (setup) setup(*c);
      auto& server = net.Host().manager->Server();
      EXPECT_TRUE(owner < 0 ? server.Spawn(go)
                            : server.AddPlayerForConnection(*server.Connections()[static_cast<size_t>(owner) + 1], go));
    }
    const NetId id = c->netId();
    // A copy on each peer is not enough for an owned character: its client must also hold
    // authority before it can send commands for it.
    EXPECT_TRUE(net.Until([&] {
      for (Peer* p : Peers())
        if (!On<CharacterSystem>(*p, id)) return false;
      return owner < 0 || On<CharacterSystem>(net.Client(static_cast<size_t>(owner)), id)->HasAuthority();
    }));
    net.Frames(2);
    return c;
  }
  template <class T>
  static T* On(Peer& peer, NetId id) {
    // The argument takes in inactive objects too, so a character that is hidden after its death is
    // still found.
    for (T* t : peer.world->FindObjectsOfType<T>(true))
      if (t->netId() == id) return t;
    return nullptr;
  }
  static int HP(const CharacterSystem* c) { return c->HP.Get(); }
  // The harness runs 60 frames a second. Adding a half rounds to the nearest frame, so 3.2 s is
  // 192 frames even if the product falls just short of it.
  void Seconds(float s) { net.Frames(static_cast<int>(s * 60 + 0.5f)); }
  template <class F>
  static void In(Peer& peer, F f) {
    // Makes the peer's world current for the call, so that f acts as code running on that device.
    World::Scope scope(*peer.world);
    f();
  }

  NetHarness net;
};

// The owner's client makes the call and the host's copy is checked, so each amount crosses the
// network. 90 + 255 is 345, which would wrap to 89 in a byte; the cap must hold before the value
// is stored. Pills tick at 1 s, 2 s and so on: ten pills after 0.5 + 4.0 s have had four ticks,
// giving 54 health and 6 pills left.
TEST_F(SurvivalNeedsTest, HealsAndPillsFromTheOwnerStayWithinTheirCaps) {
  struct Case {
    const char* name;
    uint8_t hp;
    uint8_t pill;
    std::function<void(HumanCharacter&)> use;  // on the owner's device
    float wait;
    int hpAfter;
    int pillAfter;
  } cases[] = {
      {"a heal of 50 at 90 gives 100", 90, 0, [](HumanCharacter& h) { h.UseHeal(50); }, 0.5f, 100, 0},
      {"a heal of 255 at 90 gives 100, not a wrapped value", 90, 0, [](HumanCharacter& h) { h.UseHeal(255); }, 0.5f,
       100, 0},
      {"a small heal adds", 40, 0, [](HumanCharacter& h) { h.UseHeal(5); }, 0.5f, 45, 0},
      {"pills fill up to the cap", 100, 0, [](HumanCharacter& h) { h.UsePill(250); }, 0.2f, 100, 100},
      {"pills add to what is left", 100, 20, [](HumanCharacter& h) { h.UsePill(30); }, 0.2f, 100, 50},
      {"three pills at full health: spent in three seconds, health unchanged", 100, 3, [](HumanCharacter&) {}, 3.5f,
       100, 0},
      {"three pills at 50: three points back", 50, 3, [](HumanCharacter&) {}, 3.5f, 53, 0},
      {"a pill unit a second, one point each", 50, 10, [](HumanCharacter&) {}, 4.0f, 54, 6},
  };
  Start(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* host = static_cast<HumanCharacter*>(Spawn("templates/player.json", 0, [&](CharacterSystem& s) {
      s.HP = c.hp;
      static_cast<HumanCharacter&>(s).Pill = c.pill;
    }));
    // The clock of the pills starts one second after the character does.
    Seconds(0.5f);
    auto* own = On<HumanCharacter>(net.Client(0), host->netId());
    In(net.Client(0), [&] { c.use(*own); });
    Seconds(c.wait);
    EXPECT_EQ(HP(host), c.hpAfter);
    EXPECT_EQ(host->Pill.Get(), c.pillAfter);
    // Time for the last change to reach the client, yet short enough that ten pills do not get
    // their fifth tick.
    Seconds(0.3f);
    EXPECT_EQ(HP(own), HP(host)) << "the owner sees the server's health";
  }
  // Amounts above the cap are cut without a warning, unlike the zero amounts in the next test.
  EXPECT_EQ(net.Host().CountLogs("", LogLevel::Warning), 0);
}

// The host must refuse two kinds of command: one with an amount of zero, which leaves a warning
// for each command, and one for a character that is already dead, which must not bring it back.
TEST_F(SurvivalNeedsTest, ARemoteClaimOfNothingOrForTheDeadChangesNothing) {
  Start(1);
  auto* host = static_cast<HumanCharacter*>(Spawn("templates/player.json", 0, [](CharacterSystem& s) { s.HP = 50; }));
  auto* own = On<HumanCharacter>(net.Client(0), host->netId());
  auto* living = own->GetComponent<CharacterLiving>();
  In(net.Client(0), [&] {
    own->UseHeal(0);
    own->UsePill(0);
    living->Eating(0);
    living->Healing(0);
  });
  Seconds(0.3f);
  EXPECT_EQ(HP(host), 50);
  EXPECT_EQ(host->Pill.Get(), 0);
  for (const char* command : {"CmdUseheal", "CmdUsepill", "CmdEatUpdate", "CmdHealthUpdate"})
    EXPECT_EQ(net.Host().CountLogs(command, LogLevel::Warning), 1) << command;

  // 255 is far more than the 50 points left; health has to stop at 0 and not wrap around.
  In(net.Host(), [&] { host->ApplyDamage(255, Vector3::Up(), 9, 0); });
  Seconds(0.3f);
  ASSERT_EQ(HP(host), 0);
  In(net.Client(0), [&] {
    own->UseHeal(50);
    living->Healing(50);
    own->UsePill(50);
  });
  Seconds(1.5f);
  EXPECT_EQ(HP(host), 0) << "only a respawn brings the dead back";
  EXPECT_FALSE(On<HumanCharacter>(net.Client(0), host->netId())->IsAlive);
  // The server's own healing does not raise the dead either, nor do pills already taken.
  In(net.Host(), [&] {
    // Set directly on the host, as if the pills had been taken before the death; the 2.5 s below
    // cover at least two pill ticks.
    host->Pill = 5;
    host->UseHeal(50);
    host->GetComponent<CharacterLiving>()->Healing(50);
  });
  Seconds(2.5f);
  EXPECT_EQ(HP(host), 0);
}

// Food ticks at 1, 16 and 31 s, water at 1, 11, 21 and 31 s. The checks come 0.2 s after a tick,
// at 1.2, 11.2, 16.2 and 31.2 s, so water has lost four points by the end, and food, starting at
// 2, meets its third tick already at zero.
TEST_F(SurvivalNeedsTest, HungerAndThirstFallOnTheirClocksAndStopAtZero) {
  Start(1);
  CharacterSystem* c = Spawn("templates/human.json", -1, [](CharacterSystem& s) {
    s.GetComponent<CharacterLiving>()->Hungry = 2;
  });
  auto* living = c->GetComponent<CharacterLiving>();
  auto* seen = On<CharacterLiving>(net.Client(0), c->netId());
  // Both tick one second after the start, then every 15 s (food) and 10 s (water).
  Seconds(1.2f);
  EXPECT_EQ(living->Hungry.Get(), 1);
  EXPECT_EQ(living->Water.Get(), 99);
  Seconds(10);
  EXPECT_EQ(living->Hungry.Get(), 1);
  EXPECT_EQ(living->Water.Get(), 98);
  Seconds(5);
  EXPECT_EQ(living->Hungry.Get(), 0);
  Seconds(15);
  EXPECT_EQ(living->Hungry.Get(), 0) << "stays at zero at the next tick";
  EXPECT_EQ(living->Water.Get(), 96);
  EXPECT_EQ(seen->Hungry.Get(), 0) << "clients see the server's levels";
  EXPECT_EQ(seen->Water.Get(), 96);
}

// Hunger costs 1 and thirst 2, and they add up: both together take 15 points in five seconds.
// Levels of 50 lose a point or so during a case and stay far from zero.
TEST_F(SurvivalNeedsTest, StarvingAndThirstCostHitPointsEverySecondOnceTheBattleHasStarted) {
  struct Case {
    const char* name;
    const char* path;
    uint8_t hungry;
    uint8_t water;
    bool battle;
    int perSecond;
  } cases[] = {
      {"starving: 1 a second", "templates/human.json", 0, 50, true, 1},
      {"thirsty: 2 a second", "templates/human.json", 50, 0, true, 2},
      {"both: 3 a second", "templates/human.json", 0, 0, true, 3},
      {"a player, both: 3 a second", "templates/player.json", 0, 0, true, 3},
      {"a human before the battle: nothing", "templates/human.json", 0, 0, false, 0},
      {"a player before the battle: nothing", "templates/player.json", 0, 0, false, 0},
      {"an animal feels it before the battle too", "templates/animal.json", 0, 0, false, 3},
      {"fed and watered: nothing", "templates/human.json", 50, 50, true, 0},
  };
  Start(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set anew for each case, since an earlier one may have left the flag off.
    StartBattle(c.battle);
    CharacterSystem* ch = Spawn(c.path, -1, [&](CharacterSystem& s) {
      s.GetComponent<CharacterLiving>()->Hungry = c.hungry;
      s.GetComponent<CharacterLiving>()->Water = c.water;
    });
    Seconds(1.5f);
    // Taken half a second after the first tick, so the five seconds that follow hold exactly five
    // ticks with half a second to spare at either end.
    const int before = HP(ch);
    Seconds(5);
    EXPECT_EQ(before - HP(ch), 5 * c.perSecond);
  }
}

// Thirst takes 2 a second from 4 points, so the second tick kills, well within the 3.2 s. With no
// attacker involved, the damage is booked under the character's own NetID, 6.
TEST_F(SurvivalNeedsTest, AStarvingCharacterDiesOfItWithItsOwnIdAsTheKiller) {
  Start(0);
  CharacterSystem* c = Spawn("templates/human.json", -1, [](CharacterSystem& s) {
    s.HP = 4;
    s.NetID = 6;
    s.GetComponent<CharacterLiving>()->Water = 0;
  });
  Seconds(3.2f);
  EXPECT_EQ(HP(c), 0);
  EXPECT_EQ(c->LastHitByID.Get(), 6);
  // Despite its name this is a number of warnings, not a time: damage still sent to the dead would
  // raise it during the next three seconds.
  const int deadAt = net.Host().CountLogs("", LogLevel::Warning);
  Seconds(3);
  EXPECT_EQ(HP(c), 0);
  EXPECT_EQ(net.Host().CountLogs("", LogLevel::Warning), deadAt) << "the dead are left alone";
}

// Starts from low but different levels, 0 and 3, so that 100 in both shows a refill and not an
// added amount.
TEST_F(SurvivalNeedsTest, ARespawnedCharacterHasFullFoodAndWater) {
  Start(1);
  for (const char* path : {"templates/human.json", "templates/player.json"}) {
    SCOPED_TRACE(path);
    // The player belongs to client 0 and the human to the server, which covers both kinds of
    // ownership.
    CharacterSystem* c = Spawn(path, std::string(path) == "templates/player.json" ? 0 : -1, [](CharacterSystem& s) {
      s.GetComponent<CharacterLiving>()->Hungry = 0;
      s.GetComponent<CharacterLiving>()->Water = 3;
    });
    In(net.Host(), [&] {
      c->ApplyDamage(255, Vector3::Up(), 9, 0);
    });
    // All within the first second, before the levels' clocks first tick.
    Seconds(0.2f);
    ASSERT_EQ(HP(c), 0);
    In(net.Host(), [&] { c->ReSpawn(0); });
    Seconds(0.25f);
    // The refill happens on the host, so the clients' copies show whether it was also passed on.
    for (Peer* p : Peers()) {
      auto* living = On<CharacterLiving>(*p, c->netId());
      EXPECT_EQ(living->Hungry.Get(), 100) << p->world->Name();
      EXPECT_EQ(living->Water.Get(), 100) << p->world->Name();
      EXPECT_EQ(On<CharacterSystem>(*p, c->netId())->HP.Get(), 100) << p->world->Name();
    }
  }
}

// By default the effect gives 10 health and 10 pill and leaves food and water alone. DrinkPlus
// feeds Pill, not Water. In the last case 50 + 20 gives 70 food, and 50 + 70 would be 120 water
// but stops at 100.
TEST_F(SurvivalNeedsTest, FoodAndMedicineActOnTheCharacterAtTheirRootThenGo) {
  struct Case {
    const char* name;
    int owner;  // whose device makes the effect: the owner's (0) or the server's own bot (-1)
    std::function<void(ApplyFood&)> setup;
    int hp, pill, hungry, water;
  } cases[] = {
      {"medicine on a bot: 10 health and 10 pill by default", -1, [](ApplyFood&) {}, 60, 10, 50, 50},
      {"medicine on the owner's device", 0, [](ApplyFood&) {}, 60, 10, 50, 50},
      {"food and drink", 0,
       [](ApplyFood& f) {
         f.HealthPlus = 0;
         f.DrinkPlus = 0;
         f.FoodPlus = 20;
         f.WaterPlus = 70;
       },
       50, 0, 70, 100},
  };
  Start(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CharacterSystem* ch = Spawn(c.owner < 0 ? "templates/human.json" : "templates/player.json", c.owner,
                                [](CharacterSystem& s) {
                                  s.HP = 50;
                                  s.GetComponent<CharacterLiving>()->Hungry = 50;
                                  s.GetComponent<CharacterLiving>()->Water = 50;
                                });
    // The effect is made on the device that controls the character, while the results are read
    // from ch, the host's copy.
    Peer& where = c.owner < 0 ? net.Host() : net.Client(0);
    CharacterSystem* local = On<CharacterSystem>(where, ch->netId());
    GameObject* effect = nullptr;
    In(where, [&] {
      World& w = *where.world;
      // Deep under the character, as a held item's effect would be.
      GameObject* hand = w.CreateGameObject("hand");
      hand->transform().SetParent(&local->transform());
      effect = w.Instantiate(*w.LoadTemplate("templates/food.json"), &hand->transform());
      // Amounts are set before a frame runs, so the effect starts with them.
      c.setup(*effect->GetComponent<ApplyFood>());
    });
    // The Ref turns empty when its object is destroyed; the plain pointer could not show that.
    const Ref<GameObject> gone = effect;
    // Ends before the first tick at one second, which would turn a pill into health and lower both
    // levels.
    Seconds(0.3f);
    EXPECT_FALSE(gone) << "the effect removes itself";
    auto* living = ch->GetComponent<CharacterLiving>();
    EXPECT_EQ(HP(ch), c.hp);
    EXPECT_EQ(static_cast<HumanCharacter*>(ch)->Pill.Get(), c.pill);
    EXPECT_EQ(living->Hungry.Get(), c.hungry);
    EXPECT_EQ(living->Water.Get(), c.water);
  }
  // A zero that reached the host would have been logged there, as the test of empty claims shows,
  // so the effect itself must leave zeros out.
  EXPECT_EQ(net.Host().CountLogs("", LogLevel::Warning), 0) << "zero amounts are not sent";
}

// Two routes lead to the animator: MovementIndex is picked up in the next frame, while the Play
// calls and the equipment message write their parameters at once, so no frame is run before those
// checks.
TEST_F(SurvivalNeedsTest, TheAnimatorShowsWalkingShootingBodyStateAndEquipment) {
  Start(0);
  // AttackType is set before the character starts, because its start copies the value to
  // Shoot_Type.
  auto* h = static_cast<HumanCharacter*>(Spawn("templates/human.json", -1, [](CharacterSystem& s) {
    s.AttackType = 3;
  }));
  World::Scope scope(*net.Host().world);
  Animator& a = *h->GetComponent<Animator>();
  EXPECT_EQ(a.GetInteger("Shoot_Type"), 3) << "the attack kind at start";
  h->MovementIndex = 2;
  net.Frames(1);
  EXPECT_EQ(a.GetInteger("BodyState"), 2);
  h->PlayMoveAnimation(2.5f, -0.5f);
  EXPECT_FLOAT_EQ(a.GetFloat("Velocity"), 2.5f);
  EXPECT_FLOAT_EQ(a.GetFloat("SideVelocity"), -0.5f);
  // With false only the attack kind changes and the Shoot trigger stays unset; with true both are
  // written.
  h->PlayAttackAnimation(false, 1);
  EXPECT_FALSE(a.GetBool("Shoot"));
  EXPECT_EQ(a.GetInteger("Shoot_Type"), 1);
  h->PlayAttackAnimation(true, 2);
  EXPECT_TRUE(a.GetBool("Shoot"));
  EXPECT_EQ(a.GetInteger("Shoot_Type"), 2);
  // The message is found by its name, and a true result means that some component handled it.
  EXPECT_TRUE(h->gameObject().SendMessage("OnEquipChanged", 5));
  EXPECT_EQ(a.GetInteger("Shoot_Type"), 5);
}

// Covers both wrong sides: a command called in a world without any network, and a command message
// that arrives at a client. Each is logged as an error and changes no value.
TEST_F(SurvivalNeedsTest, CallsUsedOnTheWrongSideAreDroppedWithTheirTexts) {
  {
    World plain("plain");
    World::Scope scope(plain);
    std::vector<std::string> errors;
    plain.Logs().Subscribe([&](const LogEntry& e) {
      if (e.level >= LogLevel::Error) errors.push_back(e.message);
    });
    GameObject* go = plain.CreateGameObject("lone");
    auto* human = go->AddComponent<HumanCharacter>();
    auto* living = go->AddComponent<CharacterLiving>();
    auto* animation = go->AddComponent<CharacterAnimation>();
    // No frame runs in this world, so the link is made by hand.
    living->character = human;
    human->HP = 50;
    struct Case {
      std::function<void()> call;
      const char* text;
    } cases[] = {
        {[&] { human->UsePill(5); }, "Command function CmdUsepill called on server."},
        {[&] { human->UseHeal(5); }, "Command function CmdUseheal called on server."},
        {[&] { living->Eating(5); }, "Command function CmdEatUpdate called on server."},
        {[&] { living->Drinking(5); }, "Command function CmdDrinkUpdate called on server."},
        {[&] { living->Healing(5); }, "Command function CmdHealthUpdate called on server."},
        {[&] { animation->CmdCameraUpdate(10); }, "Command function CmdCameraUpdate called on server."},
    };
    for (const Case& c : cases) {
      errors.clear();
      c.call();
      // Compares the whole list, so a second error from the same call would fail as well.
      EXPECT_EQ(errors, (std::vector<std::string>{c.text}));
    }
    EXPECT_EQ(human->HP.Get(), 50);
    EXPECT_EQ(human->Pill.Get(), 0);
    EXPECT_EQ(living->Hungry.Get(), 100);
  }

  // A command arriving at a client.
  Start(1);
  CharacterSystem* c = Spawn("templates/human.json");
  auto* living = c->GetComponent<CharacterLiving>();
  // A command names its component by its position on the network identity, so the index must come
  // from there.
  const uint32_t index = static_cast<uint32_t>(c->Identity()->IndexOf(*living));
  for (const char* op : {"CmdHealthUpdate", "CmdEatUpdate"}) {
    // Builds the message by hand, because the normal calls do not send a command from the server
    // to a client. The order is fixed: object id, component index, operation id, then the amount
    // as a byte.
    net::NetworkWriter w;
    w.WritePackedUInt32(c->netId());
    w.WritePackedUInt32(index);
    w.WritePackedUInt32(net::NetOperationId(op));
    net::NetCodec<uint8_t>::Write(w, 5);
    // The last connection is that of the only client.
    In(net.Host(), [&] { net.Host().Net().Server().Connections().back()->SendBytes(net::MakeMessage(net::msg::Command, w), 0); });
  }
  net.Frames(5);
  EXPECT_EQ(net.Client(0).CountLogs("Command CmdHealthUpdate called on client.", LogLevel::Error), 1);
  EXPECT_EQ(net.Client(0).CountLogs("Command CmdEatUpdate called on client.", LogLevel::Error), 1);
  // Still 100, as the command was dropped and the first hunger tick is not yet due.
  EXPECT_EQ(On<CharacterLiving>(net.Client(0), c->netId())->Hungry.Get(), 100);
}

}  // namespace
}  // namespace corvel::test
