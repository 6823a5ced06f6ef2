// A character's actions over the in-process network, with a host and two clients: attack
// animations, strikes, weapon shots and bites replayed on every peer, looking and using, handing
// an object over, stored-data requests, and what the server refuses of a client's claims.
// The classes behind the seams (interaction ray, inventory, item registry, save store) are
// stood in for by Actor, which writes what each seam was asked into its journal.

#include "support/NetHarness.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/net/NetworkConnection.h"
#include "engine/net/NetworkServer.h"
#include "game/characters/CharacterComponents.h"
#include "game/characters/CharacterSystem.h"
#include "game/core/CoreComponents.h"
#include "game/core/GameManager.h"

namespace corvel::test {
namespace {

using net::NetId;

// The one item index for which WeaponStatsOf has stats. The expected journal lines spell out the
// ray count and spread as "num 3 spread 40", so changing either constant below means changing
// those strings too.
constexpr int kRifle = 3;
constexpr uint8_t kRifleRays = 3;
constexpr uint8_t kRifleSpread = 40;

// Each override writes down the request instead of acting on it. Every peer holds its own copy of
// a spawned Actor, so comparing the copies' journals shows on which peers a call arrived and how
// often.
class Actor : public CharacterSystem {
public:
  // Lines are matched by how they begin, so the first words are part of the contract with the
  // tests: renaming "shot" or "replay" here breaks the counts below.
  std::vector<std::string> journal;
  // The shots are also kept whole, because the journal line leaves out origin and direction and
  // the spread test needs RayDirections().
  std::vector<ShotParameters> shots;
  // With a save store: the host keeps saves by key and answers "data for <key>".
  bool hasStore = true;
  std::string saveText;

  void PlayAttackAnimation(bool attacking, int attacktype) override {
    journal.push_back(Str("attack ", attacking, " ", attacktype));
  }
  // Counts lines by prefix, not by equality. "shot" counts every shot whatever its numbers, and
  // "attack 1 5" would also count a line "attack 1 50", so attack types in a test should not begin
  // with one another.
  int Count(std::string_view prefix) const {
    return static_cast<int>(std::count_if(journal.begin(), journal.end(),
                                          [&](const std::string& line) { return line.starts_with(prefix); }));
  }

protected:
  bool TraceShot(const ShotParameters& s) override {
    shots.push_back(s);
    journal.push_back(Str("shot id ", s.id, " team ", int(s.team), " num ", int(s.num), " spread ", int(s.spread),
                          " seed ", int(s.seed), " damage ", int(s.damage), " distance ", s.distance, " penetrate ",
                          int(s.penetrate)));
    return false;
  }
  bool TraceOverlap(const OverlapParameters& o) override {
    journal.push_back(Str("overlap id ", o.id, " damage ", int(o.damage), " distance ", o.distance, " dot ", o.dot));
    return false;
  }
  // The three ray seams get lines with different beginnings: a search for "use" does not match
  // "local use", which keeps a use on the server apart from one on the device.
  void CheckRay(const Vector3&, const Vector3&) override { journal.push_back("look"); }
  void ActivateRay(const Vector3&, const Vector3&) override { journal.push_back("use"); }
  void ActivateLocalRay(const Vector3&, const Vector3&) override { journal.push_back("local use"); }
  // Only the three bytes are recorded. The int casts make them print as numbers, since a uint8_t
  // counts as a character when streamed.
  void ReplayShotForOnlookers(const Vector3&, uint8_t num, uint8_t spread, uint8_t seed) override {
    journal.push_back(Str("replay ", int(num), " ", int(spread), " ", int(seed)));
  }
  // Fills in only what belongs to the weapon. Id, team and seed are left at their defaults here,
  // yet the shots recorded by TraceShot carry them, which is how the tests see that they come from
  // the character and the call.
  std::optional<ShotParameters> WeaponStatsOf(int itemIndex) const override {
    if (itemIndex != kRifle) return std::nullopt;
    ShotParameters rifle;
    rifle.num = kRifleRays;
    rifle.spread = kRifleSpread;
    rifle.damage = 25;
    rifle.distance = 300;
    rifle.penetrate = 2;
    return rifle;
  }
  // With hasStore off, this and the two read overrides fall through to CharacterSystem, so the
  // tests without a store run the base class's own answer rather than a made-up one.
  std::string SaveText() override { return hasStore ? saveText : CharacterSystem::SaveText(); }
  std::optional<std::string> ReadLocalSave(const std::string& key) override {
    journal.push_back("local read " + key);
    return hasStore ? std::optional<std::string>("local data") : CharacterSystem::ReadLocalSave(key);
  }
  void StoreOnHost(const std::string& text) override {
    // Forty characters are enough to recognise a save, and they keep the oversized texts of the
    // save test from filling the journal.
    if (hasStore) journal.push_back("store " + text.substr(0, 40));
  }
  std::optional<std::string> ReadHostSave(const std::string& key) override {
    // The key is noted before the store is consulted, so a test can count reads that went
    // unanswered as well.
    journal.push_back("host read " + key);
    return hasStore ? std::optional<std::string>("data for " + key) : CharacterSystem::ReadHostSave(key);
  }
  void ApplySaveData(const std::string& text) override {
    if (hasStore) journal.push_back("apply " + text);
  }
};

// A world object that answers "Pickup" (the handing over of an object from the inventory screens).
class PickupProbe : public Component {
public:
  // Binds the message name to the method, so a "Pickup" sent to the object ends up in takers on
  // the peer where it was delivered, and on no other.
  static void Messages(MessageTable& t) { t.On("Pickup", &PickupProbe::Pickup); }
  void Pickup(GameObject* character) { takers.push_back(character); }
  std::vector<GameObject*> takers;
};

// The constructor only describes the session; nothing runs until a test calls Start(). Characters
// come from Spawn(), which needs the clients connected. Start() is not SetUp() because the last
// test first works in a world without any network.
class CharacterActionsTest : public ::testing::Test {
protected:
  CharacterActionsTest() {
    // Actor and PickupProbe are registered next to the game's components because the templates
    // below refer to them by type name.
    net.registerComponents = [](ComponentRegistry& r) {
      RegisterCoreComponents(r);
      RegisterCharacterComponents(r);
      r.Register<Actor>();
      r.Register<PickupProbe>();
    };
    // These values are the measure for the claims tested below: an honest strike has damage 10,
    // reach 2 and penetration 1 and starts one unit above the character's position. The forged
    // ones exceed one of them at a time.
    net.assets["templates/actor.json"] = R"({"name": "actor", "components": [{"type": "NetworkIdentity"},
      {"type": "Actor", "Damage": 10, "DamageLength": 2, "Penetrate": 1, "DamageOffset": [0, 1, 0]}]})";
    net.assets["templates/crate.json"] = R"({"name": "crate", "components": [{"type": "NetworkIdentity"},
      {"type": "PickupProbe"}]})";
    // Automatic players are off so that each test decides who owns which character. Both templates
    // are listed as spawnable so that clients can build their copies of what the host spawns.
    net.managerJson = R"({"type": "NetworkManager", "autoCreatePlayer": false,
        "spawnPrefabs": [{"template": "templates/actor.json"}, {"template": "templates/crate.json"}]},
      {"type": "GameManager"}, {"type": "CorvelManager"})";
  }

  void Start() {
    net.StartHost();
    for (int i = 0; i < 2; ++i) net.AddClient();
    // Being connected is not enough, the connection must also be ready before anything is spawned
    // for it. IsConnected() is asked first because Connection() is dereferenced right after.
    ASSERT_TRUE(net.Until([&] {
      for (size_t i = 0; i < net.ClientCount(); ++i)
        if (!net.Client(i).Net().Client().IsConnected() || !net.Client(i).Net().Client().Connection()->IsReady())
          return false;
      return true;
    }));
    // Tests hand these same ids to Spawn() to make a character belong to a device: "host-user" for
    // the host, "client-user-0" and "client-user-1" for the clients.
    Game(net.Host()).UserID = "host-user";
    for (size_t i = 0; i < net.ClientCount(); ++i) Game(net.Client(i)).UserID = Str("client-user-", i);
  }
  static GameManager& Game(Peer& peer) { return *peer.world->FindObjectOfType<GameManager>(); }
  // The order matters: index 0 is the host and index i + 1 is client i. The shooter index in the
  // first test relies on it.
  std::vector<Peer*> Peers() { return {&net.Host(), &net.Client(0), &net.Client(1)}; }

  // A character on the host for `user`, owned by client `owner` or by the server (-1); returns
  // the host's copy once every peer has one (and the owner its authority).
  Actor* Spawn(const std::string& user, int netID, int owner, Vector3 position = {}) {
    World& host = *net.Host().world;
    Actor* actor = nullptr;
    {
      World::Scope scope(host);
      GameObject* go = host.Instantiate(*host.LoadTemplate("templates/actor.json"), position, Quaternion::Identity());
      actor = go->GetComponent<Actor>();
      // The identity is set between instantiating and spawning, so it is in place when the
      // character goes out to the clients. Team 2, "Ann" and "k1" turn up again in the expected
      // shot lines and in the stored-data key.
      actor->UserID = user;
      actor->NetID = netID;
      actor->Team = 2;
      actor->UserName = "Ann";
      actor->CharacterKey = "k1";
      auto& server = net.Host().manager->Server();
      // Client i's connection is entry i + 1 of the server's list, so owner 0 takes entry 1. With
      // owner -1 the object is spawned without an owning connection.
      EXPECT_TRUE(owner < 0 ? server.Spawn(go)
                            : server.AddPlayerForConnection(*server.Connections().at(size_t(owner) + 1), go));
    }
    // Read only after spawning, which is what gives the object its network id. The id is the same
    // on every peer and is how On() finds the other copies.
    const NetId id = actor->netId();
    EXPECT_TRUE(net.Until([&] {
      for (Peer* p : Peers())
        if (!On<Actor>(*p, id)) return false;
      // The owner's copy can exist before its authority does, so both are waited for; otherwise a
      // test might issue a command as owner too early.
      return owner < 0 || On<Actor>(net.Client(size_t(owner)), id)->HasAuthority();
    }));
    net.Frames(2);
    return actor;
  }
  NetId SpawnCrate(Vector3 position) {
    World& host = *net.Host().world;
    World::Scope scope(host);
    GameObject* go = host.Instantiate(*host.LoadTemplate("templates/crate.json"), position, Quaternion::Identity());
    EXPECT_TRUE(net.Host().manager->Server().Spawn(go));
    const NetId id = go->GetComponent<net::NetworkIdentity>()->netId();
    // Waits for client 0 alone, since that is the client that hands the crates over.
    EXPECT_TRUE(net.Until([&] { return Crate(net.Client(0), id) != nullptr; }));
    return id;
  }
  // Gives null while the peer has no copy with this id, which the wait in Spawn() depends on.
  // Other callers dereference the result and so must come after that wait.
  template <class T>
  static T* On(Peer& peer, NetId id) {
    for (T* t : peer.world->FindObjectsOfType<T>(true))
      if (t->netId() == id) return t;
    return nullptr;
  }
  static PickupProbe* Crate(Peer& peer, NetId id) {
    // The probe is a plain component without a network id of its own, so the id is read from the
    // NetworkIdentity beside it, and a probe without one is passed over.
    for (PickupProbe* t : peer.world->FindObjectsOfType<PickupProbe>(true))
      if (auto* identity = t->GetComponent<net::NetworkIdentity>(); identity && identity->netId() == id) return t;
    return nullptr;
  }
  // The offset is added without turning it by the character's rotation. That is exact here because
  // the offset points straight up and the tests only turn a character about the vertical axis.
  static Vector3 StrikeOrigin(const Actor& a) { return a.transform().Position() + a.DamageOffset; }
  // Makes the peer's world the current one while fn runs. All peers live in one process, so calls
  // made on a peer's behalf go through here to act in the right world.
  void In(Peer& peer, const std::function<void()>& fn) {
    World::Scope scope(*peer.world);
    fn();
  }
  // Lets enough frames pass for a command to reach the host and for its calls to come back to the
  // clients. Checks that something did not happen need this wait as much as the others.
  void Settle(int frames = 10) { net.Frames(frames); }

  NetHarness net;
};


TEST_F(CharacterActionsTest, AShotReachesEveryPeerAndOnlyTheOnlookersReplayIt) {
  Start();
  struct Case {
    const char* name;
    std::string user;
    int netID;
    int owner;    // client index, -1: the host's own
    size_t shooter;  // index into Peers()
  };
  const Case cases[] = {{"the host's own character", "host-user", 0, -1, 0},
                        {"a client's own character", "client-user-0", 1, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Actor* host = Spawn(c.user, c.netID, c.owner);
    const NetId id = host->netId();
    Peer& shooterPeer = *Peers()[c.shooter];
    Actor* shooter = On<Actor>(shooterPeer, id);
    ASSERT_TRUE(shooter->IsMine);
    In(shooterPeer, [&] { shooter->DoDamageByItemIndex(StrikeOrigin(*shooter), {0, 0, 1}, kRifle, 77); });
    ASSERT_TRUE(net.Until([&] {
      for (Peer* p : Peers())
        if (On<Actor>(*p, id)->shots.empty()) return false;
      return true;
    }, 30));
    // The wait above ends as soon as each peer has one shot. These extra frames give a second
    // trace time to appear, so a size of 1 below means exactly once.
    Settle();
    for (size_t i = 0; i < Peers().size(); ++i) {
      Actor* here = On<Actor>(*Peers()[i], id);
      SCOPED_TRACE(Peers()[i]->world->Name());
      // The host is the peer most likely to count twice, being the server and a client in the same
      // world.
      ASSERT_EQ(here->shots.size(), 1u) << "traced once on every peer, the host's own client included";
      // Every peer looked the weapon up itself; the shooter's identity comes from the character.
      EXPECT_EQ(here->journal.front(), Str("shot id ", c.netID, " team 2 num 3 spread 40 seed 77 damage 25 distance "
                                           "300 penetrate 2"));
      EXPECT_EQ(here->shots[0].origin, StrikeOrigin(*host));
      EXPECT_EQ(here->Count("replay 3 40 77"), i == c.shooter ? 0 : 1) << "the owner's peer shows its own shot";
    }
  }
}

TEST_F(CharacterActionsTest, PeersTracingTheSameSeedDrawTheSameSpread) {
  Start();
  Actor* host = Spawn("client-user-0", 1, 0);
  Actor* own = On<Actor>(net.Client(0), host->netId());
  const Vector3 aim{0, 0, 1};
  // The order fixes the indices used below: shots 0 and 1 have different non-zero seeds, shot 2
  // has seed 0. Twenty frames between shots keep them in order and apart.
  for (uint8_t seed : {77, 78, 0}) {
    In(net.Client(0), [&] { own->DoDamageByItemIndex(StrikeOrigin(*own), aim, kRifle, seed); });
    Settle(20);
  }
  // Neither of the two compared peers fired: one is the onlooking client, the other the host.
  // Equal rays therefore show that the seed they received is enough to rebuild the pattern.
  Actor* a = On<Actor>(net.Client(1), host->netId());
  Actor* b = host;
  ASSERT_EQ(a->shots.size(), 3u);
  ASSERT_EQ(b->shots.size(), 3u);
  std::vector<std::vector<Vector3>> patterns;
  for (size_t i = 0; i < 3; ++i) {
    const std::vector<Vector3> rays = a->shots[i].RayDirections();
    EXPECT_EQ(rays, b->shots[i].RayDirections()) << "shot " << i;
    ASSERT_EQ(rays.size(), kRifleRays);
    for (const Vector3& ray : rays) {
      // Turns the deviation from the aim back into spread units of 0.001. A ray of (0.02, 0, 0.99)
      // gives (20, 0, -10), inside the range from -40 up to but not including 40. The small slack
      // on the lower bound is for float rounding.
      const Vector3 offset = (ray - aim) / 0.001f;
      for (float axis : {offset.x, offset.y, offset.z}) {
        EXPECT_GE(axis, -kRifleSpread - 0.01f);
        EXPECT_LT(axis, kRifleSpread);
      }
    }
    patterns.push_back(rays);
  }
  EXPECT_NE(patterns[0][0], patterns[0][1]) << "the rays of one shot spread apart";
  EXPECT_NE(patterns[0], patterns[1]) << "another seed, another pattern";
  for (const Vector3& ray : patterns[2]) EXPECT_EQ(ray, aim) << "seed 0: no spread";
}

TEST_F(CharacterActionsTest, TheCharactersOwnStrikeABiteAndTheAttackAnimationsReachThePeers) {
  Start();
  // A melee bot: ownerless, run by the server.
  Actor* bot = Spawn("", -1, -1, {5, 0, 5});
  // A yaw of 90 degrees turns forward from (0, 0, 1) to (1, 0, 0). The strike without arguments
  // takes its direction from this, which the direction check below expects.
  bot->transform().SetRotation(Quaternion::Euler(0, 90, 0));
  const NetId id = bot->netId();
  In(net.Host(), [&] {
    bot->DoDamage();
    bot->DoOverlapDamage(StrikeOrigin(*bot), {1, 0, 0}, 7, 1.5f, 0.5f, -1, 2);
    bot->AttackAnimation(5);
    bot->AttackTo({1, 0, 0}, 6);
  });
  // CmdattackTo runs on the server only, and at once.
  EXPECT_EQ(bot->journal, (std::vector<std::string>{"attack 1 6"}));
  Settle(20);
  EXPECT_EQ(bot->AttackType, 5);
  for (Peer* p : Peers()) {
    SCOPED_TRACE(p->world->Name());
    Actor* here = On<Actor>(*p, id);
    ASSERT_EQ(here->shots.size(), 1u);
    const ShotParameters& s = here->shots[0];
    // The bot stands at (5, 0, 5) and the template's offset adds 1 upwards, giving (5, 1, 5).
    EXPECT_LT((s.origin - Vector3(5, 1, 5)).Magnitude(), 1e-4f);
    EXPECT_LT((s.direction - Vector3(1, 0, 0)).Magnitude(), 1e-4f);
    // Five lines on each peer: the shot, the overlap, a replay for each of them and the attack
    // animation. The host has one more from AttackTo, taken off here. Checking the total also
    // catches lines that the counts below do not name.
    EXPECT_EQ(here->journal.size() - (p == &net.Host() ? 1 : 0), 5u);
    EXPECT_EQ(here->Count("shot id -1 team 2 num 1 spread 0 seed 1 damage 10 distance 2 penetrate 1"), 1);
    EXPECT_EQ(here->Count("overlap id -1 damage 7 distance 1.5 dot 0.5"), 1);
    EXPECT_EQ(here->Count("replay 1 0 1"), 1) << "nobody owns a bot: every peer shows its strike";
    // The two replays differ only in the last number: the strike carries seed 1, the bite 0.
    EXPECT_EQ(here->Count("replay 1 0 0"), 1) << "and its bite";
    EXPECT_EQ(here->Count("attack 1 5"), 1);
    EXPECT_EQ(here->Count("attack 1 6"), p == &net.Host() ? 1 : 0);
  }
}

TEST_F(CharacterActionsTest, TheServerRefusesWhatAClientsCommandsClaimAndRunsTheHonestOnes) {
  Start();
  Actor* host = Spawn("client-user-0", 1, 0);
  const NetId id = host->netId();
  Actor* own = On<Actor>(net.Client(0), id);
  Actor* onlooker = On<Actor>(net.Client(1), id);
  const Vector3 o = StrikeOrigin(*host);
  const Vector3 fwd{0, 0, 1};
  const Vector3 far{100, 1, 0};
  const Vector3 eye = host->transform().Position() + Vector3(0, 1.6f, 0);

  struct Case {
    const char* name;
    std::function<void()> call;
    const char* hostSees;     // what the server's seam is asked, "" for nothing
    const char* onlookerSees;  // what another client's seam is asked, "" for nothing
  };
  // The strike's arguments after origin and direction are rays, spread, seed, damage, reach,
  // penetration, id and team; the bite's are damage, reach, dot, id and team. Id 1 and team 2 are
  // what Spawn() gave this character.
  const Case honest[] = {
      {"its own strike", [&] { own->DoDamage(o, fwd, 1, 0, 1, 10, 2, 1, 1, 2); }, "shot", "shot"},
      {"a weapon shot", [&] { own->DoDamageByItemIndex(o, fwd, kRifle, 9); }, "shot", "shot"},
      {"its own bite", [&] { own->DoOverlapDamage(o, fwd, 10, 2, 0.5f, 1, 2); }, "overlap", "overlap"},
      {"a use", [&] { own->Interactive(eye, fwd); }, "use", ""},
      {"an attack animation", [&] { own->AttackAnimation(2); }, "attack", "attack"},
      {"an attack on the server", [&] { own->AttackTo(fwd, 2); }, "attack", ""},
  };
  // Nearly every row takes an honest call and changes one argument, so a refusal points to one
  // check. They call the Cmd functions directly, as a client could that skips the owner-side
  // methods. The last row switches to client 1's world and uses a character that client does not
  // own.
  const Case forged[] = {
      {"a strike under another id", [&] { own->CmddoDamage(o, fwd, 1, 0, 1, 10, 2, 1, 7, 2); }, "", ""},
      {"a strike for another team", [&] { own->CmddoDamage(o, fwd, 1, 0, 1, 10, 2, 1, 1, 3); }, "", ""},
      {"a strike of 255", [&] { own->CmddoDamage(o, fwd, 1, 0, 1, 255, 2, 1, 1, 2); }, "", ""},
      {"a strike of longer reach", [&] { own->CmddoDamage(o, fwd, 1, 0, 1, 10, 50, 1, 1, 2); }, "", ""},
      {"a strike through more", [&] { own->CmddoDamage(o, fwd, 1, 0, 1, 10, 2, 9, 1, 2); }, "", ""},
      {"a strike of many rays", [&] { own->CmddoDamage(o, fwd, 8, 0, 1, 10, 2, 1, 1, 2); }, "", ""},
      {"a strike with spread", [&] { own->CmddoDamage(o, fwd, 1, 30, 1, 10, 2, 1, 1, 2); }, "", ""},
      {"a strike from far away", [&] { own->CmddoDamage(far, fwd, 1, 0, 1, 10, 2, 1, 1, 2); }, "", ""},
      {"a strike without direction", [&] { own->CmddoDamage(o, {}, 1, 0, 1, 10, 2, 1, 1, 2); }, "", ""},
      {"a shot from far away", [&] { own->CmddoDamagebyItemIndex(far, fwd, kRifle, 9); }, "", ""},
      {"a shot without direction", [&] { own->CmddoDamagebyItemIndex(o, {}, kRifle, 9); }, "", ""},
      {"a bite under another id", [&] { own->CmddoOverlapDamage(o, fwd, 10, 2, 0.5f, 7, 2); }, "", ""},
      {"a bite of 200", [&] { own->CmddoOverlapDamage(o, fwd, 200, 2, 0.5f, 1, 2); }, "", ""},
      {"a bite of longer reach", [&] { own->CmddoOverlapDamage(o, fwd, 10, 9, 0.5f, 1, 2); }, "", ""},
      {"a bite from far away", [&] { own->CmddoOverlapDamage(far, fwd, 10, 2, 0.5f, 1, 2); }, "", ""},
      {"a use from far away", [&] { own->CmdInteractive(far, fwd); }, "", ""},
      {"a use without direction", [&] { own->CmdInteractive(eye, {}); }, "", ""},
      {"a use on another's character", [&] { In(net.Client(1), [&] { onlooker->Interactive(eye, fwd); }); }, "", ""},
  };
  auto run = [&](const Case& c) {
    SCOPED_TRACE(c.name);
    // The journals keep growing across the cases, so each case remembers their state and looks
    // only at the lines added since.
    const auto hostBefore = host->journal;
    const auto onlookerBefore = onlooker->journal;
    In(net.Client(0), c.call);
    Settle(12);
    const std::vector<std::string> hostNew(host->journal.begin() + long(hostBefore.size()), host->journal.end());
    const std::vector<std::string> onlookerNew(onlooker->journal.begin() + long(onlookerBefore.size()),
                                               onlooker->journal.end());
    auto sees = [](const std::vector<std::string>& lines, std::string_view what) {
      return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(what); });
    };
    // A named prefix needs one matching new line, while an empty one demands no new line at all,
    // whatever its kind. The message calling front() is evaluated only when the check fails, that
    // is when there is a line to show.
    if (*c.hostSees) EXPECT_TRUE(sees(hostNew, c.hostSees));
    else EXPECT_TRUE(hostNew.empty()) << hostNew.front();
    if (*c.onlookerSees) EXPECT_TRUE(sees(onlookerNew, c.onlookerSees));
    else EXPECT_TRUE(onlookerNew.empty()) << onlookerNew.front();
  };
  // The honest calls come first: they show that these arguments do get through, so the silence
  // that follows is due to what the forged ones changed.
  for (const Case& c : honest) run(c);
  for (const Case& c : forged) run(c);
  EXPECT_GT(net.Host().CountLogs("refused", LogLevel::Warning), 0);
  EXPECT_TRUE(net.Client(0).Net().Client().IsConnected()) << "a few refusals cost no connection";

  // The dead strike no more.
  In(net.Host(), [&] { host->HP = 0; });
  Settle();
  ASSERT_FALSE(host->IsAlive);
  // The same shot and use were accepted above while the character lived, so its death is the only
  // thing that can stop them now.
  run({"a dead character's shot", [&] { own->DoDamageByItemIndex(o, fwd, kRifle, 9); }, "", ""});
  run({"a dead character's use", [&] { own->Interactive(eye, fwd); }, "", "" });
}

TEST_F(CharacterActionsTest, FloodsAreCutToTheCadenceOfTheFastestWeapon) {
  Start();
  Actor* host = Spawn("client-user-0", 1, 0);
  Actor* own = On<Actor>(net.Client(0), host->netId());
  Actor* onlooker = On<Actor>(net.Client(1), host->netId());
  const Vector3 o = StrikeOrigin(*host);

  // Holding the trigger for 3 s, a shot every 5 frames: a little faster than the fastest weapon's 0.09 s.
  for (int f = 0; f < 180; ++f) {
    // Over 180 frames this fires at frames 0, 5, 10 and so on up to 175, which makes the 36 shots
    // expected below. At 60 frames a second that is one every 0.083 s.
    if (f % 5 == 0) In(net.Client(0), [&] {
        own->DoDamageByItemIndex(o, {0, 0, 1}, kRifle, 1);
        own->AttackAnimation(1);
      });
    net.Frames(1);
  }
  Settle(20);
  EXPECT_EQ(onlooker->Count("shot"), 36) << "every honest shot";
  EXPECT_EQ(onlooker->Count("attack"), 36);

  // A modified client sends a hundred in one frame.
  Settle(120);
  // Counted after two quiet seconds, so the steady fire before does not weigh on the burst. The
  // checks below use differences from these values.
  const int shotsBefore = onlooker->Count("shot");
  const int animationsBefore = onlooker->Count("attack");
  const int serverAttacksBefore = host->Count("attack");
  In(net.Client(0), [&] {
    // All of this leaves the client within a single frame. AttackTo is mixed in to see that shots
    // and server attacks are each held back.
    for (int i = 0; i < 90; ++i) {
      own->DoDamageByItemIndex(o, {0, 0, 1}, kRifle, 1);
      own->AttackTo({0, 0, 1}, 1);
    }
  });
  Settle(20);
  // A range rather than an exact number: the upper bound shows that the flood is cut, the lower
  // one that the limit does not swallow a short burst whole.
  EXPECT_LE(onlooker->Count("shot") - shotsBefore, 11);
  EXPECT_GE(onlooker->Count("shot") - shotsBefore, 5) << "a burst gets through";
  // The burst contains no AttackAnimation, so every new "attack" line on the host comes from
  // AttackTo.
  EXPECT_LE(host->Count("attack") - serverAttacksBefore, 11);
  EXPECT_GE(host->Count("attack") - serverAttacksBefore, 5);
  EXPECT_EQ(onlooker->Count("attack"), animationsBefore) << "attacks on the server reach no client";
}

TEST_F(CharacterActionsTest, AnObjectHandedOverIsTakenOnlyWithinReach) {
  Start();
  Actor* host = Spawn("client-user-0", 1, 0, {0, 0, 0});
  Actor* own = On<Actor>(net.Client(0), host->netId());
  const NetId nearCrate = SpawnCrate({1.5f, 0, 0});
  const NetId farCrate = SpawnCrate({100, 0, 0});
  for (NetId crate : {nearCrate, farCrate}) {
    // The client passes its own copy of the crate, but the result is checked on the host's copy,
    // since the two peers share only the network id.
    In(net.Client(0), [&] { own->Interactive(&Crate(net.Client(0), crate)->gameObject()); });
    Settle();
  }
  // A made-up id: the server has to cope with a number that leads to no crate, and the takers
  // checked below must not change.
  In(net.Client(0), [&] { own->CmdDirectObjectInteractive(987654); });
  Settle();
  EXPECT_EQ(Crate(net.Host(), nearCrate)->takers, (std::vector<GameObject*>{&host->gameObject()}))
      << "the server's object gets the server's character";
  EXPECT_TRUE(Crate(net.Host(), farCrate)->takers.empty());
  for (Peer* client : {&net.Client(0), &net.Client(1)})
    EXPECT_TRUE(Crate(*client, nearCrate)->takers.empty()) << "the server alone hands things over";
  EXPECT_EQ(net.Host().CountLogs("an object out of reach", LogLevel::Warning), 1);
}

TEST_F(CharacterActionsTest, StoredDataIsAskedForOnlyByItsOwnerAndOnlyForItsOwnKey) {
  Start();
  Actor* host = Spawn("client-user-0", 1, 0);
  Actor* own = On<Actor>(net.Client(0), host->netId());
  Actor* onlooker = On<Actor>(net.Client(1), host->netId());
  // The parts are user id, level, character key and user name, joined by underscores.
  const std::string key = "client-user-0_nettest_k1_Ann";
  EXPECT_EQ(own->StoredDataKey(), key);

  // Another device's copy of the character asks for nothing, from the host or locally.
  In(net.Client(1), [&] {
    // True asks the host for the data, false reads the device's own save. Both are tried on a copy
    // that client 1 does not own.
    onlooker->LoadCharacterData(true);
    onlooker->LoadCharacterData(false);
  });
  In(net.Host(), [&] { host->LoadCharacterData(false); });
  Settle();
  EXPECT_EQ(host->Count("host read"), 0);
  EXPECT_EQ(host->Count("local read"), 0);
  EXPECT_EQ(onlooker->Count("local read"), 0);

  // The owner gets its own data, and only it.
  In(net.Client(0), [&] {
    own->LoadCharacterData(true);
    own->LoadCharacterData(false);
  });
  Settle();
  EXPECT_EQ(host->journal, (std::vector<std::string>{"host read " + key}));
  // The host was asked first but its answer has to cross the network, while the local read is
  // applied at once. That is why the local data comes before the host's.
  EXPECT_EQ(own->journal, (std::vector<std::string>{"local read " + key, "apply local data", "apply data for " + key}));
  EXPECT_EQ(onlooker->Count("apply"), 0);

  struct Case {
    const char* name;
    std::string key;
  };
  // Each key fails in a different way. The second begins with the own user id and an underscore,
  // so comparing beginnings would let it pass; the last begins with the complete right key and is
  // only too long.
  const Case others[] = {
      {"another user's", "client-user-1_nettest_k1_Bob"},
      {"a user id that extends the own", "client-user-0_x_nettest_k1_Ann"},
      {"another level's", "client-user-0_otherlevel_k1_Ann"},
      {"the bare user id", "client-user-0"},
      {"an oversized one", key + std::string(4000, 'x')},
  };
  for (const Case& c : others) {
    SCOPED_TRACE(c.name);
    In(net.Client(0), [&] { own->CmdGetSaveData(c.key); });
    Settle();
    // The one read is the owner's honest request from above; the count must not move for any of
    // these keys.
    EXPECT_EQ(host->Count("host read"), 1) << "no answer";
  }

  // Without a save store the key is read nowhere and nothing comes back.
  host->hasStore = false;
  In(net.Client(0), [&] { own->CmdGetSaveData(key); });
  Settle();
  // Still the two from before, one local and one from the host.
  EXPECT_EQ(own->Count("apply"), 2);

  // A character without a user id gets no answer either.
  host->hasStore = true;
  In(net.Host(), [&] { host->UserID = ""; });
  Settle();
  // This is the very key that an empty user id would produce, so a comparison of keys alone would
  // accept it. The empty id itself has to be the reason for silence.
  In(net.Client(0), [&] { own->CmdGetSaveData("_nettest_k1_Ann"); });
  Settle();
  EXPECT_EQ(own->Count("apply"), 2);
}

TEST_F(CharacterActionsTest, TheHostStoresASaveOnlyWhenItIsTheSendersOwn) {
  Start();
  Actor* host = Spawn("client-user-0", 1, 0);
  Actor* own = On<Actor>(net.Client(0), host->netId());
  struct Case {
    const char* name;
    std::string text;
    bool stored;
  };
  // The sender is the part before the first ^. "client-user-0x" starts with the right id, so the
  // whole part must be compared; the last text has the right sender and fails only by its length.
  const Case cases[] = {
      {"its own", "client-user-0^Ann^items^equip^0^1,2,3^nettest^50^60^70^k1", true},
      {"another user's", "client-user-1^Bob^items^equip^0^1,2,3^nettest^50^60^70^k1", false},
      {"one without a user", "^Ann^items^equip^0^1,2,3^nettest^50^60^70^k1", false},
      {"a user id that merely begins the own", "client-user-0x^Ann^items", false},
      {"an oversized own", "client-user-0^" + std::string(40000, 'x'), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set on the client's copy only, as SaveCharacterData takes the text from SaveText() on the
    // device that saves.
    own->saveText = c.text;
    const int before = host->Count("store");
    In(net.Client(0), [&] { own->SaveCharacterData(true); });
    Settle();
    EXPECT_EQ(host->Count("store") - before, c.stored ? 1 : 0);
  }

  // Saved locally, the text never leaves the device; without a store there is nothing to send.
  own->saveText = "client-user-0^Ann";
  const int before = host->Count("store");
  In(net.Client(0), [&] { own->SaveCharacterData(false); });
  // Only the client's copy loses its store. The host's copy would still record a text that
  // arrived, so an unchanged count shows that none was sent.
  own->hasStore = false;
  In(net.Client(0), [&] { own->SaveCharacterData(true); });
  Settle();
  EXPECT_EQ(host->Count("store"), before);
}

TEST_F(CharacterActionsTest, CallsUsedOnTheWrongSideAreDroppedWithTheirTexts) {
  {
    // A bare world with no network manager is neither server nor client, so commands, client calls
    // and targeted calls all find themselves on the wrong side.
    World plain("plain");
    World::Scope scope(plain);
    std::vector<std::string> errors;
    plain.Logs().Subscribe([&](const LogEntry& e) {
      if (e.level >= LogLevel::Error) errors.push_back(e.message);
    });
    plain.Registry().Register<Actor>();
    auto* lone = plain.CreateGameObject("lone")->AddComponent<Actor>();
    const Vector3 v{0, 0, 1};
    struct Case {
      std::function<void()> call;
      // The exact message, with the name of the network call. The first five rows go through the
      // public methods and still report the Cmd function behind them.
      const char* text;
    } cases[] = {
        {[&] { lone->AttackAnimation(1); }, "Command function CmdAttackAnimation called on server."},
        {[&] { lone->AttackTo(v, 1); }, "Command function CmdattackTo called on server."},
        {[&] { lone->DoDamage(); }, "Command function CmddoDamage called on server."},
        {[&] { lone->DoDamageByItemIndex(v, v, 1, 1); }, "Command function CmddoDamagebyItemIndex called on server."},
        {[&] { lone->DoOverlapDamage(v, v, 1, 1, 0, 1, 1); }, "Command function CmddoOverlapDamage called on server."},
        {[&] { lone->CmdInteractive(v, v); }, "Command function CmdInteractive called on server."},
        {[&] { lone->CmdDirectObjectInteractive(4); }, "Command function CmdDirectObjectInteractive called on server."},
        {[&] { lone->CmdSaveCharacterData("x"); }, "Command function CmdSaveCharacterData called on server."},
        {[&] { lone->CmdGetSaveData("x"); }, "Command function CmdGetSaveData called on server."},
        {[&] { lone->CmdRequestSpawnObject(v, {}, "CV0", ""); }, "Command function CmdRequestSpawnObject called on server."},
        {[&] { lone->CmdRequestThrowObject(v, {}, "CV0", v); }, "Command function CmdRequestThrowObject called on server."},
        {[&] { lone->RpcPushThrownObject(4, v); }, "RPC Function RpcPushThrownObject called on client."},
        {[&] { lone->RpcAttackAnimation(1); }, "RPC Function RpcAttackAnimation called on client."},
        {[&] { lone->RpcdoDamage(v, v, 1, 0, 1, 1, 1, 1, 1, 1); }, "RPC Function RpcdoDamage called on client."},
        {[&] { lone->RpcdoDamagebyItemIndex(v, v, 1, 1); }, "RPC Function RpcdoDamagebyItemIndex called on client."},
        {[&] { lone->RpcdoOverlapDamage(v, v, 1, 1, 0, 1, 1); }, "RPC Function RpcdoOverlapDamage called on client."},
        {[&] { lone->TargetGetData(nullptr, "x"); }, "TargetRPC Function TargetGetData called on client."},
    };
    for (const Case& c : cases) {
      // Cleared for each case, so the comparison demands exactly one error per call and no
      // leftovers.
      errors.clear();
      c.call();
      EXPECT_EQ(errors, (std::vector<std::string>{c.text}));
    }
    // The dropped calls must stop before the seams: not one of them left a line.
    EXPECT_TRUE(lone->journal.empty());
  }

  // On a host, a targeted call to its own client's connection to the server.
  Start();
  Actor* host = Spawn("host-user", 0, -1);
  // This is the client's end of the host's link, which leads to the server. A targeted call needs
  // the server's end, leading to a client, so it must be dropped with an error.
  In(net.Host(), [&] { host->TargetGetData(net.Host().Net().Client().Connection(), "x"); });
  EXPECT_EQ(net.Host().CountLogs("TargetRPC Function TargetGetData called on connection to server", LogLevel::Error),
            1);
  Settle();
  // The refused text must not reach ApplySaveData by way of the host's own client either.
  EXPECT_EQ(host->Count("apply"), 0);
}

}  // namespace
}  // namespace corvel::test
