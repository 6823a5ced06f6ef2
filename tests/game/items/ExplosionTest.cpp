// Thrown objects and blasts: the fuse ends a projectile on the server and every peer leaves its
// blast where it ended, carrying the thrower's identity; a blast hits everything on the rays
// towards what lies in reach, with the same damage at any distance, and pushes bodies less the
// further they are.

#include <gtest/gtest.h>

#include "engine/core/FieldVisitor.h"
#include "engine/core/MessageTable.h"
#include "engine/core/World.h"
#include "engine/net/NetworkServer.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "game/GameComponents.h"
#include "game/characters/DamagePackage.h"
#include "game/items/Explosion.h"
#include "game/items/Projectile.h"
#include "support/NetHarness.h"
#include "support/WorldFixture.h"

namespace corvel::test {
namespace {

// Keeps every hit it is sent.
class HitLog : public Component {
public:
  std::vector<DamagePackage> hits;
  // Hits are delivered by handler name, so a test counts them only if this name matches the
  // message the blast sends.
  static void Messages(MessageTable& t) { t.On("OnHit", &HitLog::OnHit); }
  void OnHit(const DamagePackage& pack) { hits.push_back(pack); }
};

// Both helpers act on the fixture's world at once, and the blast then goes off while frames run.
// Tests therefore place the targets, run a frame, add the blast and run more frames before they
// read a log.
class ExplosionTest : public WorldFixture {
protected:
  ExplosionTest() {
    // HitLog exists only in this file, so the game's own registration cannot cover it and it is
    // registered separately.
    RegisterGameComponents(world.Registry());
    world.Registry().Register<HitLog>();
  }

  HitLog* Target(const std::string& name, const Vector3& at, bool body = false) {
    GameObject* go = world.CreateGameObject(name);
    go->transform().SetPosition(at);
    // With a radius of 0.3 a target at x = 1 fills 0.7 to 1.3, which matters where one target has
    // to stand in another's ray.
    go->AddComponent<SphereCollider>()->radius = 0.3f;
    // Gravity is off so that the velocity read after the blast comes from its push alone.
    if (body) go->AddComponent<Rigidbody>()->useGravity = false;
    return go->AddComponent<HitLog>();
  }
  Explosion* Blast(const Vector3& at, int owner, uint8_t team, bool ignoreTeam) {
    GameObject* go = world.CreateGameObject("Blast");
    go->transform().SetPosition(at);
    // The fields are filled in after the component is added. That works because the blast takes
    // effect in a later frame, not while it is being added.
    auto* blast = go->AddComponent<Explosion>();
    blast->Radius = 6;
    blast->Damage = 70;
    blast->Force = 10;
    blast->OwnerID = owner;
    blast->OwnerTeam = team;
    blast->IgnoreTeam = ignoreTeam;
    return blast;
  }
};

TEST_F(ExplosionTest, EverythingInReachTakesTheSameDamageUnderTheThrowersNameAndBodiesArePushedAway) {
  HitLog* near = Target("Near", {1, 0, 0}, true);
  HitLog* far = Target("Far", {0, 0, 5}, true);
  // The nearest point of this sphere is 8.7 away, well beyond the blast's radius of 6. Near and
  // Far lie on different axes, so neither stands in the other's ray and each must log exactly one
  // hit.
  HitLog* outside = Target("Outside", {0, 0, 9});
  Frames(1);
  Blast({0, 0, 0}, 7, 2, false);
  Frames(2);

  for (HitLog* hit : {near, far}) {
    ASSERT_EQ(hit->hits.size(), 1u) << hit->gameObject().Name();
    EXPECT_EQ(hit->hits[0].Damage, 70) << "no fall-off of damage";
    EXPECT_EQ(hit->hits[0].ID, 7);
    EXPECT_EQ(hit->hits[0].Team, 0) << "without IgnoreTeam a blast spares nobody";
  }
  EXPECT_TRUE(outside->hits.empty());
  EXPECT_GT(near->hits[0].Direction.x, 0) << "the hit points away from the blast";

  // The push is read from the bodies' velocities. Both spheres have the same size and set-up, so
  // only the distances, 1 and 5, can make them differ.
  const Vector3 nearPush = near->GetComponent<Rigidbody>()->velocity;
  const Vector3 farPush = far->GetComponent<Rigidbody>()->velocity;
  EXPECT_GT(nearPush.x, 0);
  EXPECT_GT(farPush.z, 0);
  EXPECT_GT(nearPush.Magnitude(), farPush.Magnitude()) << "the push falls off with distance";
}

TEST_F(ExplosionTest, WhatLiesOnTheRayTowardsAnotherIsHitToo) {
  // The ray towards the far target passes through the near one first: both are hit on it, and
  // the near one once more on its own ray.
  HitLog* front = Target("Front", {0, 0, 2});
  HitLog* back = Target("Back", {0, 0, 4});
  Frames(1);
  Blast({0, 0, 0}, 3, 1, true);
  Frames(2);
  EXPECT_EQ(front->hits.size(), 2u);
  EXPECT_EQ(back->hits.size(), 1u);
  EXPECT_EQ(back->hits[0].Team, 1) << "IgnoreTeam names the thrower's team, sparing its mates";
}

TEST_F(ExplosionTest, TheBlastObjectGoesAfterItsDuration) {
  Explosion* blast = Blast({0, 0, 0}, 1, 0, false);
  blast->Duration = 0.5f;
  // The Ref turns false once the object is destroyed, whereas the raw blast pointer would dangle
  // and could not be asked.
  const Ref<GameObject> object = &blast->gameObject();
  // The duration has to run out between the two checks: at 60 frames a second 0.5 s is 30 frames,
  // so the object still stands after 20 and is gone after 40.
  Frames(20);
  EXPECT_TRUE(object);
  Frames(20);
  EXPECT_FALSE(object);
}

// Across a host and two clients: a fused projectile made by the server.
class ProjectileNetTest : public ::testing::TestWithParam<Wire> {
protected:
  ProjectileNetTest() : net(GetParam()) {
    net.registerComponents = [](ComponentRegistry& r) { RegisterGameComponents(r); };
    // The blast has no NetworkIdentity, so it cannot be spawned over the network and each peer has
    // to make its own. Its duration of 5 s keeps it around long enough to be counted on all three
    // peers at once.
    net.assets["templates/blast.json"] =
        R"({"name": "Blast", "components": [{"type": "Explosion", "Radius": 0.1, "Duration": 5}]})";
    net.assets["templates/grenade.json"] = R"({"name": "Grenade", "components": [{"type": "NetworkIdentity"},
      {"type": "Projectile", "Duration": 3, "Spawn": {"template": "templates/blast.json"}}]})";
    // The grenade is listed as a spawn prefab so that clients can build it when the server spawns
    // it. No player objects are created, which leaves the grenade as the only spawned thing in the
    // test.
    net.managerJson = R"({"type": "NetworkManager", "autoCreatePlayer": false,
      "spawnPrefabs": [{"template": "templates/grenade.json"}]})";
  }
  std::vector<Peer*> Peers() { return {&net.Host(), &net.Client(0), &net.Client(1)}; }
  static std::vector<Explosion*> Blasts(Peer& p) { return p.world->FindObjectsOfType<Explosion>(); }
  static std::vector<Projectile*> Grenades(Peer& p) { return p.world->FindObjectsOfType<Projectile>(); }

  NetHarness net;
};

TEST_P(ProjectileNetTest, TheFuseEndsItEverywhereAndEachPeerLeavesTheBlastUnderTheThrowersName) {
  net.StartHost();
  for (int i = 0; i < 2; ++i) {
    const size_t c = net.AddClient();
    // Each client must be connected and ready before the grenade is spawned, or the wait for one
    // grenade on each peer could fail for reasons unrelated to the fuse.
    ASSERT_TRUE(net.Until([&] { return net.Client(c).Net().Client().IsConnected() &&
                                       net.Client(c).Net().Client().Connection()->IsReady(); }));
  }
  World& host = *net.Host().world;
  {
    // The host's world has to be the current one while objects are made and changed in it.
    World::Scope scope(host);
    GameObject* go = host.Instantiate(*host.LoadTemplate("templates/grenade.json"), {2, 1, 3}, Quaternion::Identity());
    ASSERT_TRUE(net.Host().manager->Server().Spawn(go));
    auto* grenade = go->GetComponent<Projectile>();
    // The blast template names no owner, so the 4 and 2 found on a client's blast at the end can
    // only have come by way of the projectile.
    grenade->OwnerID = 4;
    grenade->OwnerTeam = 2;
  }
  ASSERT_TRUE(net.Until([&] {
    for (Peer* p : Peers())
      if (Grenades(*p).size() != 1) return false;
    return true;
  }));
  net.Frames(60);  // about one second in: still fused everywhere
  for (Peer* p : Peers()) {
    EXPECT_EQ(Grenades(*p).size(), 1u);
    EXPECT_TRUE(Blasts(*p).empty());
  }
  // The fuse of 3 s is about 180 frames and 60 have passed, so a limit of 240 more leaves ample
  // room for delivery. Grenade gone and blast present are asked together, on all peers in the same
  // frame.
  ASSERT_TRUE(net.Until([&] {
    for (Peer* p : Peers())
      if (!Grenades(*p).empty() || Blasts(*p).size() != 1) return false;
    return true;
  }, 240));
  for (Peer* p : Peers()) {
    const Explosion* blast = Blasts(*p).front();
    EXPECT_EQ(blast->OwnerID.Get(), 4) << p->world->Name();
    EXPECT_EQ(blast->OwnerTeam.Get(), 2);
    // Exact equality holds because the grenade has no body and nothing in its template moves it
    // from where it was made.
    EXPECT_EQ(blast->transform().Position(), Vector3(2, 1, 3));
  }
}

// Each test runs once per wire, and the lambda gives the runs readable names in place of numbers.
INSTANTIATE_TEST_SUITE_P(Wires, ProjectileNetTest, ::testing::Values(Wire::InProcess, Wire::Enet),
                         [](const auto& info) { return info.param == Wire::Enet ? "Enet" : "InProcess"; });

}  // namespace
}  // namespace corvel::test
