// The character system over the in-process network: who drives a character, how often its
// samples go out, how the other peers follow them, body states and the movement animation.

#include "support/NetHarness.h"

#include <cmath>
#include <vector>

#include "engine/audio/AudioComponents.h"
#include "engine/net/InternalMessages.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/render/RenderComponents.h"
#include "game/characters/AIManager.h"
#include "game/characters/CharacterComponents.h"
#include "game/characters/CharacterMotor.h"
#include "game/characters/CharacterSystem.h"
#include "game/core/CoreComponents.h"
#include "game/core/GameManager.h"

namespace corvel::test {
namespace {

using net::NetId;

// Keeps the last movement-animation call.
class Walker : public CharacterSystem {
public:
  // Only records the values and does not call the base method, so the tests see exactly what the
  // character system passed in.
  void PlayMoveAnimation(float magnitude, float side) override {
    lastMagnitude = magnitude;
    lastSide = side;
    ++moveAnimations;
  }
  float lastMagnitude = 0;
  float lastSide = 0;
  int moveAnimations = 0;
};

// Has neither motor nor controller, so nothing but the tests and the character system itself moves
// its transform.
constexpr const char* kWalker = R"({"name": "walker", "tag": "Player", "components": [
  {"type": "NetworkIdentity"}, {"type": "Walker"}]})";
// On a capsule with a motor: for body states on the ground and in the air.
constexpr const char* kMotorWalker = R"({"name": "motorwalker", "tag": "Player", "components": [
  {"type": "NetworkIdentity"},
  {"type": "CharacterController", "height": 1.8, "radius": 0.3, "center": [0, 0.9, 0]},
  {"type": "CharacterMotor"},
  {"type": "Walker", "MovementPreset": [{"MoveSpeed": 3, "MoveSpeedMax": 5}, {"MoveSpeed": 1.5, "MoveSpeedMax": 2},
                                        {"MoveSpeed": 0.8, "MoveSpeedMax": 1}]}]})";
// A player somewhere else: what makes a character's surroundings "near".
constexpr const char* kBystander = R"({"name": "bystander", "tag": "Player"})";

// Runs a host and a chosen number of clients in one process, each with a world of its own. A
// character therefore exists once per peer, and the tests find the copies by network id and
// compare them while the harness steps all peers together.
class CharacterSystemTest : public ::testing::Test {
protected:
  static constexpr float kFrame = NetHarness::kFrame;

  explicit CharacterSystemTest(Wire wire = Wire::InProcess) : net(wire) {
    // Runs for a peer's own registry, so each world knows the same types. Walker is registered
    // here as well, since the templates name it.
    net.registerComponents = [](ComponentRegistry& r) {
      RegisterRenderComponents(r);
      RegisterPhysicsComponents(r);
      RegisterAudioComponents(r);
      RegisterCoreComponents(r);
      RegisterCharacterComponents(r);
      r.Register<Walker>();
    };
    net.assets["templates/walker.json"] = kWalker;
    net.assets["templates/motorwalker.json"] = kMotorWalker;
    net.assets["templates/bystander.json"] = kBystander;
    // The registry, the game manager (whose UserID says which character is this device's) and
    // the bot manager (whose player list answers "is a player near") in every world.
    net.managerJson = R"({"type": "NetworkManager", "autoCreatePlayer": false,
        "spawnPrefabs": [{"template": "templates/walker.json"}, {"template": "templates/motorwalker.json"}]},
      {"type": "GameManager"}, {"type": "AIManager"}, {"type": "CorvelManager"})";
  }

  void Start(int clients) {
    net.StartHost();
    for (int i = 0; i < clients; ++i) net.AddClient();
    // Waits until each client is connected and its connection is ready, so that characters spawned
    // afterwards can reach all of them.
    ASSERT_TRUE(net.Until([&] {
      for (size_t i = 0; i < net.ClientCount(); ++i)
        if (!net.Client(i).Net().Client().IsConnected() || !net.Client(i).Net().Client().Connection()->IsReady())
          return false;
      return true;
    }));
    SetUser(net.Host(), "host-user");
    // The users are numbered by client, so "client-user-0" in a test means the first client.
    for (size_t i = 0; i < net.ClientCount(); ++i) SetUser(net.Client(i), Str("client-user-", i));
  }
  static void SetUser(Peer& peer, const std::string& user) {
    peer.world->FindObjectOfType<GameManager>()->UserID = user;
  }
  std::vector<Peer*> Peers() {
    std::vector<Peer*> out{&net.Host()};
    for (size_t i = 0; i < net.ClientCount(); ++i) out.push_back(&net.Client(i));
    return out;
  }
  // Spawns a character on the host owned by `user` (NetID -1: ownerless) and waits until every
  // peer has it.
  Walker* Spawn(const std::string& path, const std::string& user, int netID, Vector3 position = {0, 0, 0}) {
    World& host = *net.Host().world;
    Walker* walker = nullptr;
    {
      World::Scope scope(host);
      GameObject* go = host.Instantiate(*host.LoadTemplate(path), position, Quaternion::Identity());
      walker = go->GetComponent<Walker>();
      // Set before the spawn, so the object is announced to the peers with its owner already in
      // place.
      walker->UserID = user;
      walker->NetID = netID;
      EXPECT_TRUE(net.Host().manager->Server().Spawn(go));
    }
    // Read only after the spawn, which is what gives the object its network id.
    const NetId id = walker->netId();
    EXPECT_TRUE(net.Until([&] {
      for (Peer* p : Peers())
        if (!On(*p, id)) return false;
      return true;
    }));
    // One more frame, so that the copies which arrived last have also been updated once.
    net.Frames(1);
    return walker;
  }
  // Made in the host's world only: the template has no NetworkIdentity, so clients do not get it.
  // A test that needs a player near a client's character has to create one in that client's world.
  void Bystander(Vector3 position) {
    World& host = *net.Host().world;
    World::Scope scope(host);
    host.Instantiate(*host.LoadTemplate("templates/bystander.json"), position, Quaternion::Identity());
  }
  // The network id is the same for all copies of a character while the pointers differ from world
  // to world. Returns null when the peer has no copy yet, which Spawn relies on while waiting.
  static Walker* On(Peer& peer, NetId id) {
    for (Walker* w : peer.world->FindObjectsOfType<Walker>(true))
      if (w->netId() == id) return w;
    return nullptr;
  }
  // Steps `frames` frames moving the host's copy by `velocity` each; returns the frame numbers
  // (counted from 0) at which the host took a new sample.
  std::vector<int> WalkAndWatchSamples(Walker& walker, Vector3 velocity, int frames) {
    std::vector<int> samples;
    Vector3 last = walker.positionSync;
    for (int f = 0; f < frames; ++f) {
      walker.transform().SetPosition(walker.transform().Position() + velocity * kFrame);
      net.Frames(1);
      // A sample is noticed by its changed position, so this works only for a moving character: at
      // rest a new sample would look like the old one.
      if (walker.positionSync.Get() != last) samples.push_back(f);
      last = walker.positionSync;
    }
    return samples;
  }
  // Turns frame numbers into distances between them: {3, 15, 28} gives {12, 13}. Fewer than two
  // samples give an empty list, so callers check its size before looping over it.
  static std::vector<int> Gaps(const std::vector<int>& frames) {
    std::vector<int> gaps;
    for (size_t i = 1; i < frames.size(); ++i) gaps.push_back(frames[i] - frames[i - 1]);
    return gaps;
  }

  NetHarness net;
};

// The same fixture over the Enet wire instead of the in-process one.
class CharacterSystemEnetTest : public CharacterSystemTest {
protected:
  CharacterSystemEnetTest() : CharacterSystemTest(Wire::Enet) {}
};

TEST_F(CharacterSystemTest, DrivenHereFollowsTheOwnersIdentityEveryFrame) {
  Start(1);
  Walker* host = Spawn("templates/walker.json", "client-user-0", 1);
  Walker* client = On(net.Client(0), host->netId());
  // The character belongs to the client's user, so the host's copy is not its own although the
  // server created it.
  EXPECT_FALSE(host->IsMine);
  EXPECT_TRUE(client->IsMine);
  EXPECT_FALSE(host->IsDrivenHere());

  // The server hands the character over; the change of owner shows at the next frame.
  host->UserID = "host-user";
  // Ten frames give the change made on the server time to reach the client's copy.
  net.Frames(10);
  EXPECT_TRUE(host->IsMine);
  EXPECT_FALSE(client->IsMine);

  // No owning connection: nobody's own character, driven by the server alone.
  host->NetID = -1;
  net.Frames(10);
  EXPECT_FALSE(host->IsMine);
  // Being driven here and being one's own are separate answers: without an owner the server drives
  // the character, yet IsMine is false there too.
  EXPECT_TRUE(host->IsDrivenHere());
  EXPECT_FALSE(client->IsDrivenHere());

  // An empty identity is nobody's, also on a device that has none itself.
  SetUser(net.Client(0), "");
  host->UserID = "";
  // A NetID of 4 ends the ownerless case tested above, so only the comparison of identities is
  // left to decide.
  host->NetID = 4;
  net.Frames(10);
  EXPECT_FALSE(client->IsMine);
  EXPECT_FALSE(client->IsDrivenHere());
}

TEST_F(CharacterSystemTest, SamplesGoOutAtTheNearRateWithAPlayerNearAndAtTheFarRateWithout) {
  Start(0);
  Walker* near = Spawn("templates/walker.json", "host-user", 0, {0, 0, 0});
  Bystander({4, 0, 0});
  // The player list is made by the first near test and answers from the second, a second later.
  net.Frames(150);
  ASSERT_TRUE(near->isSeeAround);
  // Four seconds at 1 m/s take the character from 0 to 4 m, towards the bystander, so a player
  // stays near for the whole measurement.
  const std::vector<int> nearGaps = Gaps(WalkAndWatchSamples(*near, {1, 0, 0}, 240));
  // Samples 12 frames apart give up to 19 gaps in 240 frames; the lower bound makes sure the loop
  // below has something to check.
  ASSERT_GE(nearGaps.size(), 15u);
  // At 60 frames a second 0.2 s are 12 frames. A sample can only go out on a whole frame, on or
  // just after its due time, hence 13 as well.
  for (int gap : nearGaps) EXPECT_TRUE(gap == 12 || gap == 13) << gap;

  // Walks out of reach: at the next near test the rate drops to one sample every 2 s.
  near->transform().SetPosition({40, 0, 0});
  // 90 frames, 1.5 s, are sure to contain the next near test, as these are a second apart.
  net.Frames(90);
  ASSERT_FALSE(near->isSeeAround);
  const std::vector<int> farGaps = Gaps(WalkAndWatchSamples(*near, {1, 0, 0}, 600));
  ASSERT_GE(farGaps.size(), 3u);
  // Two seconds are 120 frames, again with one frame more allowed.
  for (int gap : farGaps) EXPECT_TRUE(gap == 120 || gap == 121) << gap;
}

TEST_F(CharacterSystemTest, TheDeadSendNothingWhileTheSlotTimeMovesOn) {
  Start(0);
  Walker* walker = Spawn("templates/walker.json", "host-user", 0);
  walker->IsAlive = false;
  const float slotBefore = walker->timeTmpsending;
  EXPECT_TRUE(WalkAndWatchSamples(*walker, {1, 0, 0}, 300).empty());
  // 300 frames are 5 s: the slot time has to move on with the clock by more than 4 s although no
  // sample was sent in any slot.
  EXPECT_GT(walker->timeTmpsending, slotBefore + 4);
}

TEST_F(CharacterSystemTest, AClientFollowsAHostDrivenCharacterAboutOneSampleBehind) {
  Start(1);
  Walker* host = Spawn("templates/walker.json", "host-user", 0);
  Walker* client = On(net.Client(0), host->netId());
  Bystander({2, 0, 0});
  // Lets the near test find the bystander first, so the walk is measured at the near rate from its
  // beginning.
  net.Frames(150);

  const Vector3 velocity{3, 0, 0};
  const float interval = 1 / host->SendRate;
  float lagSum = 0, worstLag = 0, clientDistance = 0;
  int measured = 0;
  float lastClientX = client->transform().Position().x;
  bool alwaysForward = true;
  for (int f = 0; f < 300; ++f) {
    host->transform().SetPosition(host->transform().Position() + velocity * kFrame);
    // The character turns to 90 degrees while it walks, so the heading has to travel with the
    // samples too; the last check reads it on the client.
    host->transform().SetRotation(Quaternion::Euler(0, 90, 0));
    net.Frames(1);
    const float clientX = client->transform().Position().x;
    if (clientX < lastClientX - 1e-4f) alwaysForward = false;
    // The first second is left out: the client starts from rest there and has yet to fall into its
    // steady distance behind the host.
    if (f >= 60) {
      const float lag = host->transform().Position().x - clientX;
      lagSum += lag;
      worstLag = std::max(worstLag, lag);
      clientDistance += clientX - lastClientX;
      ++measured;
    }
    lastClientX = clientX;
  }
  EXPECT_TRUE(alwaysForward) << "interpolation never pulls the body back";
  // About one sample interval behind, plus the time the newest sample spent on its way (up to
  // one state-send interval of the network layer).
  const float meanLagSeconds = lagSum / static_cast<float>(measured) / velocity.x;
  EXPECT_GT(meanLagSeconds, interval);
  EXPECT_LT(meanLagSeconds, interval * 1.75f);
  EXPECT_LT(worstLag / velocity.x, interval * 2.5f);
  EXPECT_NEAR(clientDistance / (static_cast<float>(measured) * kFrame), velocity.x, 0.25f) << "keeps pace";
  EXPECT_NEAR(client->transform().EulerAngles().y, 90, 1);
}

TEST_F(CharacterSystemTest, AClientsSamplesReachTheOthersNotItselfAndTheRestingPlaceArrivesExactly) {
  Start(2);
  Walker* host = Spawn("templates/walker.json", "client-user-0", 1);
  {
    // The owner decides its rate: a player near it there.
    World& client = *net.Client(0).world;
    World::Scope scope(client);
    client.Instantiate(*client.LoadTemplate("templates/bystander.json"), {1, 0, 0}, Quaternion::Identity());
  }
  {
    World::Scope scope(*net.Host().world);
    net::NetworkConnection* conn = net.Host().Net().Server().Connections().at(1);
    // Makes the character this connection's player. That gives the client authority over it, and
    // the test waits for this to arrive before moving its copy.
    ASSERT_TRUE(net.Host().manager->Server().AddPlayerForConnection(*conn, &host->gameObject()));
  }
  Walker* own = On(net.Client(0), host->netId());
  Walker* other = On(net.Client(1), host->netId());
  ASSERT_TRUE(net.Until([&] { return own->HasAuthority(); }));
  net.Frames(90);  // past the first look around: the bystander is near, samples go at the near rate
  // Looks up how many messages of one type the peer's client has received; a type that has not
  // come in yet counts as 0.
  auto received = [](Peer& peer, uint16_t type) {
    const auto& byType = peer.Net().Client().Connection()->Traffic().receivedByType;
    auto it = byType.find(type);
    return it == byType.end() ? uint64_t{0} : it->second.count;
  };
  // Taken after the start has settled, so the differences below contain only the traffic of the
  // walk.
  const uint64_t ownStates = received(net.Client(0), net::msg::SyncState);
  const uint64_t ownSamples = received(net.Client(0), net::msg::MoveSamples);
  const uint64_t otherSamples = received(net.Client(1), net::msg::MoveSamples);

  for (int f = 0; f < 120; ++f) {
    own->transform().SetPosition(own->transform().Position() + Vector3{1.5f, 0, 0.25f} * kFrame);
    net.Frames(1);
  }
  EXPECT_EQ(received(net.Client(0), net::msg::SyncState), ownStates) << "no echo of the owner's samples";
  // Neither kind of message may bring the samples back: an owner that received its own old
  // positions would get them back late.
  EXPECT_EQ(received(net.Client(0), net::msg::MoveSamples), ownSamples);
  // Two seconds at five samples a second make 10; asking for 8 leaves room for some still on their
  // way.
  EXPECT_GE(received(net.Client(1), net::msg::MoveSamples) - otherSamples, 8u) << "five samples a second";
  // At 1.5 m/s along x one sample interval of 0.2 s is 0.3 m, so the bound of 0.6 m is two of
  // them.
  EXPECT_LT(std::abs(other->positionSync->x - host->positionSync->x), 0.6f) << "at most a sample behind";
  // The owner has walked 3 m along x by now, so a position beyond 2 m means the body itself has
  // moved and not only the received value.
  EXPECT_GT(other->transform().Position().x, 2.0f) << "the other client follows";

  net.Frames(60);
  // Compared exactly and not within a tolerance: after a second at rest the final place must have
  // gone out as it is, even if the last sample of the walk was taken before it.
  EXPECT_EQ(host->positionSync.Get(), own->transform().Position());
  EXPECT_EQ(other->positionSync.Get(), host->positionSync.Get()) << "at rest, the exact place";
  EXPECT_EQ(other->rotationYSync.Get(), host->rotationYSync.Get());
}

TEST_F(CharacterSystemTest, AnOwnerlessServerDrivenCharacterIsInterpolatedOnlyOnClients) {
  Start(1);
  Walker* host = Spawn("templates/walker.json", "", -1);
  // Set on the server's copy only, after the spawn. With a NetID of −1 no connection owns the
  // character, so no client drives it.
  host->isServerControl = true;
  Walker* client = On(net.Client(0), host->netId());
  net.Frames(60);

  int clientMovesBetweenSamples = 0;
  Vector3 lastSample = client->positionSync;
  Vector3 lastClient = client->transform().Position();
  for (int f = 0; f < 240; ++f) {
    const Vector3 wanted = host->transform().Position() + Vector3{0, 0, 2} * kFrame;
    host->transform().SetPosition(wanted);
    net.Frames(1);
    // Exact equality in each frame: any interpolation on the server would pull the body back from
    // where it was just put.
    ASSERT_EQ(host->transform().Position(), wanted) << "the server's copy is where the server put it";
    const Vector3 here = client->transform().Position();
    // Counts the frames in which the client's body moved although no new sample had come, which
    // only movement between samples can explain.
    if (client->positionSync.Get() == lastSample && here != lastClient) ++clientMovesBetweenSamples;
    lastSample = client->positionSync;
    lastClient = here;
  }
  EXPECT_GT(clientMovesBetweenSamples, 100) << "the client glides between samples";
  EXPECT_LT(client->transform().Position().z, host->transform().Position().z);
}

TEST_F(CharacterSystemTest, MovementAnimationMagnitudes) {
  Start(0);
  Walker* walker = Spawn("templates/walker.json", "host-user", 0);
  struct Case {
    const char* name;
    Vector3 velocity;  // the character faces +z
    float magnitude;
    float side;
  };
  // At 3 m/s the sign tells ahead (9) from back (−3), while at 0.5 m/s both give the plain speed
  // 0.5. Moving sideways fills the side value and leaves the magnitude at the speed.
  const Case cases[] = {
      {"ahead at 3 m/s", {0, 0, 3}, 9, 0},    {"back at 3 m/s", {0, 0, -3}, -3, 0},
      {"ahead at 0.5 m/s", {0, 0, 0.5f}, 0.5f, 0}, {"back at 0.5 m/s", {0, 0, -0.5f}, 0.5f, 0},
      {"sideways at 3 m/s", {3, 0, 0}, 3, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One walker goes through all the cases, so each velocity is held for a second to let the
    // previous case's values die away before they are compared.
    for (int f = 0; f < 60; ++f) {
      walker->transform().SetPosition(walker->transform().Position() + c.velocity * kFrame);
      net.Frames(1);
    }
    EXPECT_NEAR(walker->lastMagnitude, c.magnitude, 0.02f);
    EXPECT_NEAR(walker->lastSide, c.side, 0.02f);
  }
}

TEST_F(CharacterSystemTest, ASeatedCharacterKeepsItsSeatAndStandsStill) {
  Start(1);
  Walker* host = Spawn("templates/walker.json", "host-user", 0);
  Walker* client = On(net.Client(0), host->netId());
  GameObject* seat = net.Client(0).world->CreateGameObject("seat");
  seat->transform().SetPosition({10, 0, 10});
  // Seated in the client's world only. The host's copy stays free and walks on, so samples of a
  // different place keep arriving for the seated one.
  client->transform().SetParent(&seat->transform());
  const Vector3 seated = client->transform().Position();

  for (int f = 0; f < 120; ++f) {
    host->transform().SetPosition(host->transform().Position() + Vector3{3, 0, 0} * kFrame);
    net.Frames(1);
  }
  // Compared exactly: the host has walked 6 m meanwhile, and even a slight pull towards its
  // samples would show here.
  EXPECT_EQ(client->transform().Position(), seated);
  // Standing still is checked on the measured velocity as well as on the animation values, since
  // the received samples do describe a walk.
  EXPECT_EQ(client->MoveVelocity, Vector3::Zero());
  EXPECT_EQ(client->lastMagnitude, 0);
  EXPECT_EQ(client->lastSide, 0);
}

TEST_F(CharacterSystemTest, SpawnPlacementLeavesNothingToInterpolateFrom) {
  Start(1);
  Walker* host = Spawn("templates/walker.json", "host-user", 0, {50, 0, 50});
  Walker* client = On(net.Client(0), host->netId());
  {
    World::Scope scope(*net.Host().world);
    host->CmdOnSpawned({-20, 1, 5});
  }
  // The client must reach the new place itself, exactly, and within the limit of 30; a slow glide
  // from {50, 0, 50} would not do.
  ASSERT_TRUE(net.Until([&] { return client->transform().Position() == Vector3{-20, 1, 5}; }, 30));
  // Arriving once is not enough: an old position still used for interpolation would draw the body
  // away again in one of the following frames.
  for (int f = 0; f < 60; ++f) {
    net.Frames(1);
    ASSERT_EQ(client->transform().Position(), (Vector3{-20, 1, 5})) << "frame " << f;
  }
  EXPECT_EQ(host->positionLate, (Vector3{-20, 1, 5}));
}

TEST_F(CharacterSystemEnetTest, AClientsOwnCharacterReachesTheOthersOverTheUnreliableChannel) {
  Start(1);
  Walker* host = Spawn("templates/walker.json", "client-user-0", 1);
  {
    World::Scope scope(*net.Host().world);
    // The only client was added after the host had started, so its connection is the last in the
    // list.
    net::NetworkConnection* conn = net.Host().Net().Server().Connections().back();
    ASSERT_TRUE(net.Host().manager->Server().AddPlayerForConnection(*conn, &host->gameObject()));
  }
  Walker* own = On(net.Client(0), host->netId());
  ASSERT_TRUE(net.Until([&] { return own->HasAuthority(); }));
  ASSERT_TRUE(own->IsMine);

  // Three seconds at 2 m/s make 6 m, long enough for a sample to go out even at the far rate of
  // one every 2 s.
  for (int f = 0; f < 180; ++f) {
    own->transform().SetPosition(own->transform().Position() + Vector3{0, 0, 2} * kFrame);
    net.Frames(1);
  }
  // Compares the two sample fields and not the body's present place: the owner has walked on since
  // its last sample.
  EXPECT_EQ(host->positionSync.Get(), own->positionSync.Get()) << "the owner's sample, set on the server";
  EXPECT_GT(host->transform().Position().z, 1.5f) << "the server's copy follows (no player near: a sample every 2 s)";
  EXPECT_LT(host->transform().Position().z, own->transform().Position().z);
}

// Adds a physics ground to the host's world and a character with a motor standing on it, owned by
// the host's user. The tests act on the host's copy and look at the client's to see what arrives.
class CharacterBodyStateTest : public CharacterSystemTest {
protected:
  void StartOnGround() {
    Start(1);
    World& host = *net.Host().world;
    {
      World::Scope scope(host);
      PhysicsSystem::Of(host);
      GameObject* ground = host.CreateGameObject("ground");
      ground->SetLayer(8);
      // The box is 1 m thick, so its top face is at height 0. Only the host has this ground; the
      // client's world is given none.
      ground->transform().SetPosition({0, -0.5f, 0});
      ground->AddComponent<BoxCollider>()->size = {100, 1, 100};
    }
    walker = Spawn("templates/motorwalker.json", "host-user", 0, {0, 0.05f, 0});
    client = On(net.Client(0), walker->netId());
    net.Frames(30);
    ASSERT_TRUE(walker->Motor->IsGrounded());
  }
  void SitOnHost() {
    World::Scope scope(*net.Host().world);
    walker->Sit();
  }
  // Ten frames for a changed body state to reach the motor and the client's copy.
  void Settle() {
    net.Frames(10);
  }

  Walker* walker = nullptr;
  Walker* client = nullptr;
};

TEST_F(CharacterBodyStateTest, SitStepsThroughTheStancesOnTheGroundOnly) {
  StartOnGround();
  // The stances go round: 1, 2, back to 0, then 1 again. Stopping at 1 matters for the second
  // half, where a step taken in the air would show as 2.
  for (uint8_t expected : {1, 2, 0, 1}) {
    SitOnHost();
    Settle();
    EXPECT_EQ(walker->MovementIndex, expected);
    EXPECT_EQ(client->MovementIndex, expected) << "reaches the other peers";
    EXPECT_EQ(walker->Motor->MovementIndex, expected) << "the motor takes the body state";
  }

  walker->Motor->SetVelocitys({0, 6, 0});
  // A few frames at 6 m/s upwards take the character clearly off the ground before it is told to
  // sit.
  net.Frames(3);
  ASSERT_FALSE(walker->Motor->IsGrounded());
  SitOnHost();
  Settle();
  EXPECT_EQ(walker->MovementIndex, 1) << "nothing happens in the air";
  EXPECT_EQ(client->MovementIndex, 1);
}

TEST_F(CharacterBodyStateTest, SpeedsComeFromTheBodyStateAndAStateWithoutPresetFallsBack) {
  StartOnGround();
  World::Scope scope(*net.Host().world);
  struct Case {
    uint8_t state;
    bool sprint;
    float speed;
    float top;
    uint8_t stateAfter;
  };
  // Drops the third preset of the template, so body state 2 no longer has one.
  walker->MovementPreset.resize(2);
  // Sprinting moves at the preset's MoveSpeedMax instead of its MoveSpeed: in state 1 that is 2
  // instead of 1.5.
  const Case cases[] = {
      {0, false, 3, 5, 0}, {0, true, 5, 5, 0}, {1, false, 1.5f, 2, 1}, {1, true, 2, 2, 1},
      {2, false, 3, 5, 0},  // no third preset any more: back upright
  };
  for (const Case& c : cases) {
    walker->MovementIndex = c.state;
    walker->Sprint = c.sprint;
    // Has to come before the other two checks: no frame runs in this loop, so it is this call that
    // sets CurrentMoveSpeedMax and puts a state without a preset back to 0.
    EXPECT_EQ(walker->GetCurrentMoveSpeed(), c.speed) << int(c.state) << " " << c.sprint;
    EXPECT_EQ(walker->CurrentMoveSpeedMax, c.top);
    EXPECT_EQ(walker->MovementIndex, c.stateAfter);
  }
}

TEST_F(CharacterBodyStateTest, MovingTowardsAPointTurnsAndWalksThere) {
  StartOnGround();
  const Vector3 goal{6, 0, 6};
  // Stops within 0.3 m of the goal or after 600 frames; in the latter case the distance check
  // after the loop fails.
  for (int f = 0; f < 600 && Vector3::Distance(walker->transform().Position(), goal) > 0.3f; ++f) {
    {
      World::Scope scope(*net.Host().world);
      // Called anew before each frame, so the direction is worked out again from where the
      // character has got to.
      walker->MoveToPosition(goal);
    }
    net.Frames(1);
  }
  EXPECT_LT(Vector3::Distance(walker->transform().Position(), goal), 0.35f);
  // Above 0.9 means facing within about 26 degrees of the diagonal. The character starts out
  // facing +z, where the value is 0.707, so it must really have turned.
  EXPECT_GT(Vector3::Dot(walker->transform().Forward(), Vector3{1, 0, 1}.Normalized()), 0.9f);
}

}  // namespace
}  // namespace corvel::test
