// The upper body bending with the look pitch: built from the head camera on the owner's device,
// carried to the other peers, set on the bone in the animator's IK pass; and the server's checks
// of what the owner sends.

#include "support/NetHarness.h"

#include "engine/anim/AnimComponents.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioComponents.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/render/RenderComponents.h"
#include "game/characters/CharacterAnimation.h"
#include "game/characters/CharacterComponents.h"
#include "game/characters/CharacterSystem.h"
#include "game/core/CoreComponents.h"
#include "game/core/GameManager.h"

namespace corvel::test {
namespace {

using net::NetId;

// A torso bone under the character and a camera whose local pitch is the look (found as the
// first camera below, the head camera not being set); the crouch state bends 20 degrees further.
constexpr const char* kBender = R"({"name": "bender", "components": [{"type": "NetworkIdentity"},
  {"type": "CharacterSystem", "MovementPreset": [{"UpperChestOffset": 0}, {"UpperChestOffset": 20}]},
  {"type": "Animator", "bones": [{"bone": "UpperChest", "path": "Torso"}]},
  {"type": "CharacterAnimation", "Axis": 0, "Speed": 1, "Offset": [0, 0, 0]}],
  "children": [{"name": "Torso", "position": [0, 1.2, 0], "rotation": [0, 10, 0]},
               {"name": "Rig", "position": [0, 1.5, 0], "components": [{"type": "Camera"}]}]})";

class CharacterAnimationTest : public ::testing::Test {
protected:
  CharacterAnimationTest() {
    net.registerComponents = [](ComponentRegistry& r) {
      RegisterRenderComponents(r);
      RegisterPhysicsComponents(r);
      RegisterAudioComponents(r);
      RegisterAnimComponents(r);
      RegisterCoreComponents(r);
      RegisterCharacterComponents(r);
    };
    net.assets["templates/bender.json"] = kBender;
    net.managerJson = R"({"type": "NetworkManager", "autoCreatePlayer": false,
        "spawnPrefabs": [{"template": "templates/bender.json"}]}, {"type": "GameManager"}, {"type": "CorvelManager"})";
  }

  // The host and two clients; the character is client 0's.
  void SetUp() override {
    net.StartHost();
    for (int i = 0; i < 2; ++i) net.AddClient();
    ASSERT_TRUE(net.Until([&] {
      for (size_t i = 0; i < net.ClientCount(); ++i)
        if (!net.Client(i).Net().Client().IsConnected() || !net.Client(i).Net().Client().Connection()->IsReady())
          return false;
      return true;
    }));
    net.Host().world->FindObjectOfType<GameManager>()->UserID = "host-user";
    for (size_t i = 0; i < net.ClientCount(); ++i)
      net.Client(i).world->FindObjectOfType<GameManager>()->UserID = Str("user-", i);
    World& host = *net.Host().world;
    {
      World::Scope scope(host);
      GameObject* go = host.Instantiate(*host.LoadTemplate("templates/bender.json"), Vector3::Zero(), Quaternion::Identity());
      auto* c = go->GetComponent<CharacterSystem>();
      c->UserID = "user-0";
      c->NetID = 1;
      auto& server = net.Host().manager->Server();
      ASSERT_TRUE(server.AddPlayerForConnection(*server.Connections().at(1), go));
      id = c->netId();
    }
    ASSERT_TRUE(net.Until([&] {
      return On(net.Client(1)) && On(net.Client(0)) && On(net.Client(0))->HasAuthority();
    }));
    net.Frames(2);
  }

  CharacterAnimation* On(Peer& p) const {
    for (CharacterAnimation* a : p.world->FindObjectsOfType<CharacterAnimation>(true))
      if (a->netId() == id) return a;
    return nullptr;
  }
  static Transform& Bone(CharacterAnimation& a) { return *a.transform().Find("Torso"); }
  // The owner looks up or down: the rig pitches about its left axis, as the look controller turns it.
  void Look(float degreesUp) {
    World::Scope scope(*net.Client(0).world);
    On(net.Client(0))->transform().Find("Rig")->SetLocalRotation(Quaternion::AngleAxis(degreesUp, Vector3::Left()));
  }
  static void ExpectBent(CharacterAnimation& a, float pitchX, const std::string& who) {
    // The bone keeps its own yaw of 10 and takes the pitch on X.
    const Quaternion expected = Quaternion::Euler(pitchX, 10, 0);
    EXPECT_LT(Quaternion::Angle(Bone(a).LocalRotation(), expected), 0.5f) << who;
  }

  NetHarness net;
  NetId id = 0;
};

TEST_F(CharacterAnimationTest, TheOwnersLookPitchBendsTheUpperBodyOnEveryPeer) {
  Look(30);  // the camera's local pitch reads back as 330
  net.Frames(3 * 60);  // no player near: one update every two seconds
  for (Peer* p : {&net.Host(), &net.Client(0), &net.Client(1)}) {
    SCOPED_TRACE(p->world->Name());
    CharacterAnimation& a = *On(*p);
    EXPECT_NEAR(a.cameraRotationSync.Get(), 330, 0.01f);
    ExpectBent(a, 330, p->world->Name());
  }

  // Crouching adds that state's offset; the others ease towards it rather than jump.
  {
    World::Scope scope(*net.Host().world);
    auto* c = On(net.Host())->GetComponent<CharacterSystem>();
    c->CmdChangeState(1);
  }
  net.Frames(3 * 60);
  for (Peer* p : {&net.Host(), &net.Client(0), &net.Client(1)}) ExpectBent(*On(*p), 350, p->world->Name());
  EXPECT_EQ(net.Host().CountLogs("", LogLevel::Warning), 0);
}

TEST_F(CharacterAnimationTest, PitchesAreSentAtTheCharactersSendRateAndOthersFollowSmoothly) {
  // Near no one, the far rate (0.5 a second) holds: one update every two seconds.
  std::vector<float> received;
  float last = On(net.Host())->cameraRotationSync.Get();
  for (int f = 0; f < 60 * 6; ++f) {
    Look(static_cast<float>(f % 50));
    net.Frames(1);
    const float now = On(net.Host())->cameraRotationSync.Get();
    if (now != last) received.push_back(now);
    last = now;
  }
  EXPECT_GE(received.size(), 2u);
  EXPECT_LE(received.size(), 4u);

  // A peer that is not the owner moves part of the way each frame, not all of it.
  CharacterAnimation& follower = *On(net.Client(1));
  const Quaternion before = Bone(follower).LocalRotation();
  {
    World::Scope scope(*net.Client(1).world);
    follower.cameraRotationSync = 300;
  }
  net.Frames(1);
  const float step = Quaternion::Angle(before, Bone(follower).LocalRotation());
  const float whole = Quaternion::Angle(before, Quaternion::Euler(300, 10, 0));
  EXPECT_GT(step, 0.05f * whole);
  EXPECT_LT(step, 0.95f * whole);
}

TEST_F(CharacterAnimationTest, TheServerRefusesPitchesNoCameraHasAndFloods) {
  CharacterAnimation& own = *On(net.Client(0));
  CharacterAnimation& onServer = *On(net.Host());
  own.GetComponent<CharacterSystem>()->FarSendRate = 0;  // silent, so only what is sent below counts
  net.Frames(10);
  for (float pitch : {500.0f, -200.0f}) {
    {
      World::Scope scope(*net.Client(0).world);
      own.CmdCameraUpdate(pitch);
    }
    net.Frames(5);
    EXPECT_NE(onServer.cameraRotationSync.Get(), pitch);
  }
  EXPECT_EQ(net.Host().CountLogs("CmdCameraUpdate", LogLevel::Warning), 1) << "one line per kind and interval";

  // Far more than twice the send rate in a second: the excess is refused.
  int accepted = 0;
  for (int f = 0; f < 60; ++f) {
    {
      World::Scope scope(*net.Client(0).world);
      for (int i = 0; i < 2; ++i) own.CmdCameraUpdate(static_cast<float>(f * 10 + i) / 10);
    }
    const float before = onServer.cameraRotationSync.Get();
    net.Frames(1);
    if (onServer.cameraRotationSync.Get() != before) ++accepted;
  }
  EXPECT_LE(accepted, 20) << "about twice the character's send rate, after a second's burst";
  EXPECT_GE(accepted, 5);
}

}  // namespace
}  // namespace corvel::test
