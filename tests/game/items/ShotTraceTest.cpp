// Shots, strikes and their hitboxes across a host and two clients: what a hit costs on each body
// part under each armour, that every peer traces the same impacts, how far a ray goes through
// what it meets, and which targets a bite takes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "ItemWorld.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"
#include "engine/render/ParticleSystem.h"
#include "game/items/FPSRayActive.h"
#include "game/items/HitMark.h"
#include "game/items/ItemEquipment.h"

namespace corvel::test {
namespace {

constexpr uint8_t kDamage = 40;

// Hitboxes at the heights of a standing body: a head counting double under the helmet slot, a
// torso under the vest slot, a leg at 0.6 that no slot guards. Every hit leaves an "Impact".
void AddHitTemplates(std::map<std::string, std::string>& a) {
  a["templates/test/impact.json"] =
      R"({"name": "Impact", "components": [{"type": "ParticleSystem", "playOnAwake": false}]})";
  a["templates/test/m_plate.json"] = R"({"name": "Plate", "components": [{"type": "ItemEquipment", "Armor": 0}]})";
  const std::string fx = R"("HitboxPhysicLayer": 10, "HitFX": {"template": "templates/test/impact.json"})";
  a["templates/test/target.json"] = R"({"name": "Target", "tag": "Player", "components": [{"type": "NetworkIdentity"},
    {"type": "CharacterSystem", "DestroyOnDead": false, "Damage": 40, "DamageLength": 10},
    {"type": "FPSRayActive"}], "children": [
    {"name": "Head", "position": [0, 1.6, 0], "components": [{"type": "SphereCollider", "isTrigger": true, "radius": 0.13},
      {"type": "HitMark", "DamageMult": 2, "Armor": {"ref": "Head/HeadSticker"}, )" + fx + R"(}],
      "children": [{"name": "HeadSticker", "components": [{"type": "ItemSticker", "equipType": 2}]}]},
    {"name": "Torso", "position": [0, 1.1, 0], "components": [{"type": "BoxCollider", "isTrigger": true, "size": [0.4, 0.6, 0.24]},
      {"type": "HitMark", "DamageMult": 1, "Armor": {"ref": "Torso/ArmorSticker"}, )" + fx + R"(}],
      "children": [{"name": "ArmorSticker", "components": [{"type": "ItemSticker", "equipType": 3}]}]},
    {"name": "LegL", "position": [0, 0.45, 0], "components": [{"type": "BoxCollider", "isTrigger": true, "size": [0.16, 0.9, 0.16]},
      {"type": "HitMark", "DamageMult": 0.6, )" + fx + R"(}]}]})";
  // A wide board that takes every ray of a spread shot; no damage component behind it.
  a["templates/test/board.json"] = R"({"name": "Board", "components": [{"type": "BoxCollider", "size": [4, 4, 0.1]},
    {"type": "HitMark", )" + fx + "}]}";
}

struct Shooting {
  explicit Shooting(Wire wire = Wire::InProcess) : session(wire) {
    AddHitTemplates(session.net.assets);
    session.net.managerJson = ItemManagers(false);
    const std::string spawnable = R"({"template": "templates/test/target.json"}, )";
    session.net.managerJson.insert(session.net.managerJson.find(R"({"template": "templates/test/hero.json"})"), spawnable);
    session.Start(2);
  }

  template <class F>
  void OnEveryPeer(F&& f) {
    for (Peer* p : session.Peers()) ItemSession::In(*p, [&] { f(*p); });
  }

  // A local copy of the template on one peer (scenery every peer has).
  static GameObject* Place(Peer& peer, const std::string& path, const Vector3& at) {
    return ItemSession::In(peer, [&] {
      return peer.world->Instantiate(*peer.world->LoadTemplate(path), at, Quaternion::Identity());
    });
  }

  // Where the impacts on this peer are, in the order they appeared.
  static std::vector<Vector3> Impacts(Peer& peer) {
    std::vector<Vector3> at;
    for (ParticleSystem* p : peer.world->FindObjectsOfType<ParticleSystem>())
      if (p->gameObject().Name().starts_with("Impact")) at.push_back(p->transform().Position());
    return at;
  }

  ItemSession session;
};

// ---- what a hit costs ----

enum class BodyPart { Head, Body, Leg };
struct DamageCase {
  BodyPart part;
  float armour;  // of both the helmet and the vest worn
  int lost;
};

class HitDamage : public testing::TestWithParam<DamageCase> {};

std::string DamageCaseName(const testing::TestParamInfo<DamageCase>& i) {
  const char* name = i.param.part == BodyPart::Head ? "Head" : i.param.part == BodyPart::Body ? "Body" : "Leg";
  return Str(name, "Armour", int(i.param.armour * 100));
}

TEST_P(HitDamage, OnlyTheServerLowersHPByTheHitboxShareOfWhatTheArmourLets) {
  const DamageCase c = GetParam();
  Shooting s;
  CharacterSystem* shooter = s.session.Spawn("templates/test/target.json", 0, {0, 0, 0});
  CharacterSystem* target = s.session.Spawn("templates/test/target.json", 1, {0, 0, 2});
  s.OnEveryPeer([&](Peer& p) {
    CharacterSystem* victim = ItemSession::On<CharacterSystem>(p, target->netId());
    for (ItemSticker* slot : victim->gameObject().GetComponentsInChildren<ItemSticker>()) {
      GameObject* plate = p.world->Instantiate(*p.world->LoadTemplate("templates/test/m_plate.json"),
                                               slot->transform().Position(), Quaternion::Identity(),
                                               &slot->transform());
      plate->GetComponent<ItemEquipment>()->Armor = c.armour;
    }
  });
  const float height = c.part == BodyPart::Head ? 1.6f : c.part == BodyPart::Body ? 1.1f : 0.45f;
  Peer& owner = s.session.net.Client(0);
  CharacterSystem* own = ItemSession::On<CharacterSystem>(owner, shooter->netId());
  ItemSession::In(owner, [&] {
    // From just in front of the shooter's own hitboxes, which the ray must pass by.
    own->DoDamage({0, height, 0.05f}, {0, 0, 1}, 1, 0, 9, kDamage, 10, 1, own->NetID, own->Team);
  });
  const int expected = 100 - c.lost;
  ASSERT_TRUE(s.session.net.Until([&] {
    for (Peer* p : s.session.Peers())
      if (ItemSession::On<CharacterSystem>(*p, target->netId())->HP.Get() != expected) return false;
    return true;
  })) << "host HP " << int(target->HP.Get());
  s.session.net.Frames(10);
  for (Peer* p : s.session.Peers()) {
    EXPECT_EQ(ItemSession::On<CharacterSystem>(*p, target->netId())->HP.Get(), expected);
    EXPECT_EQ(ItemSession::On<CharacterSystem>(*p, shooter->netId())->HP.Get(), 100) << "the shooter hit itself";
    EXPECT_EQ(Shooting::Impacts(*p).size(), 1u) << "every peer shows the one impact";
  }
}

INSTANTIATE_TEST_SUITE_P(PartsAndArmour, HitDamage,
                         testing::Values(DamageCase{BodyPart::Head, 0, 80}, DamageCase{BodyPart::Head, 0.2f, 64},
                                         DamageCase{BodyPart::Head, 0.5f, 40}, DamageCase{BodyPart::Body, 0, 40},
                                         DamageCase{BodyPart::Body, 0.2f, 32}, DamageCase{BodyPart::Body, 0.5f, 20},
                                         // No slot guards a leg: 0.6 of the damage whatever is worn.
                                         DamageCase{BodyPart::Leg, 0, 24}, DamageCase{BodyPart::Leg, 0.2f, 24},
                                         DamageCase{BodyPart::Leg, 0.5f, 24}),
                         DamageCaseName);

// ---- a blade's reach ----

// A blade's blow is a one-ray strike as long as the weapon's reach: a body within it is hit, one
// a little beyond it is not.
TEST(MeleeReach, ABlowHitsWithinTheBladesReachAndNothingBeyond) {
  constexpr float kReach = 1.8f;
  constexpr uint8_t kBlade = 35;
  // The blow starts at the striker's front, 0.12 m out, and the target's torso faces it 0.12 m
  // before its centre: bodies up to 2.04 m away are within reach.
  const struct {
    float distance;
    bool hit;
  } cases[] = {{1.2f, true}, {1.9f, true}, {2.2f, false}, {3, false}};
  for (const auto [distance, hit] : cases) {
    SCOPED_TRACE(distance);
    Shooting s;
    CharacterSystem* striker = s.session.Spawn("templates/test/target.json", 0, {0, 0, 0});
    CharacterSystem* target = s.session.Spawn("templates/test/target.json", 1, {0, 0, distance});
    Peer& owner = s.session.net.Client(0);
    CharacterSystem* own = ItemSession::On<CharacterSystem>(owner, striker->netId());
    ItemSession::In(owner, [&] {
      own->DoDamage({0, 1.1f, 0.12f}, {0, 0, 1}, 1, 0, 0, kBlade, kReach, 1, own->NetID, own->Team);
    });
    s.session.net.Frames(20);
    EXPECT_EQ(int(target->HP.Get()), hit ? 100 - kBlade : 100);
  }
}

// ---- the same impacts everywhere ----

class SpreadShot : public testing::TestWithParam<Wire> {};

TEST_P(SpreadShot, EveryPeerShowsTheSameImpactsAndSeedZeroSendsEveryRayAlongOneLine) {
  for (uint8_t seed : {uint8_t(77), uint8_t(0)}) {
    SCOPED_TRACE(int(seed));
    Shooting s(GetParam());
    s.OnEveryPeer([&](Peer& p) { Shooting::Place(p, "templates/test/board.json", {0, 1, 5}); });
    // Driven by the server: its own shot needs no claim checked.
    CharacterSystem* shooter = s.session.Spawn("templates/test/target.json", -1, {0, 0, 0});
    ItemSession::In(s.session.net.Host(), [&] {
      shooter->DoDamage({0, 1, 0.3f}, {0, 0, 1}, 8, 20, seed, kDamage, 20, 1, shooter->NetID, shooter->Team);
    });
    ASSERT_TRUE(s.session.net.Until([&] {
      for (Peer* p : s.session.Peers())
        if (Shooting::Impacts(*p).size() != 8) return false;
      return true;
    }));
    const std::vector<Vector3> host = Shooting::Impacts(s.session.net.Host());
    for (size_t i = 0; i < s.session.net.ClientCount(); ++i) {
      const std::vector<Vector3> client = Shooting::Impacts(s.session.net.Client(i));
      for (size_t r = 0; r < host.size(); ++r)
        EXPECT_LT(Vector3::Distance(client[r], host[r]), 1e-4f) << "client " << i << " ray " << r;
    }
    const bool oneLine = std::all_of(host.begin(), host.end(), [&](const Vector3& v) {
      return Vector3::Distance(v, host[0]) < 1e-4f;
    });
    EXPECT_EQ(oneLine, seed == 0);
    for (const Vector3& v : host) EXPECT_NEAR(v.z, 4.95f, 0.01f) << "impacts lie on the board's face";
  }
}

INSTANTIATE_TEST_SUITE_P(Wires, SpreadShot, testing::Values(Wire::InProcess, Wire::Enet),
                         [](const testing::TestParamInfo<Wire>& i) {
                           return std::string(i.param == Wire::Enet ? "Enet" : "InProcess");
                         });

TEST(UnwatchedShot, AHostNobodyWatchesShowsNoImpactWhileItsClientsDo) {
  Shooting s(Wire::InProcess);
  s.session.net.Host().world->SetPresents(false);
  s.OnEveryPeer([&](Peer& p) { Shooting::Place(p, "templates/test/board.json", {0, 1, 5}); });
  CharacterSystem* shooter = s.session.Spawn("templates/test/target.json", -1, {0, 0, 0});
  ItemSession::In(s.session.net.Host(), [&] {
    shooter->DoDamage({0, 1, 0.3f}, {0, 0, 1}, 1, 0, 0, kDamage, 20, 1, shooter->NetID, shooter->Team);
  });
  ASSERT_TRUE(s.session.net.Until([&] { return Shooting::Impacts(s.session.net.Client(0)).size() == 1; }));
  s.session.net.Frames(5);
  EXPECT_TRUE(Shooting::Impacts(s.session.net.Host()).empty());
}

// ---- how far a ray goes ----

struct PenetrationCase {
  uint8_t hitmax;
  bool stopperAt4;  // the pane at z 4 is tagged to stop rays
  std::vector<float> hitZ;
};

class Penetration : public testing::TestWithParam<PenetrationCase> {};

TEST_P(Penetration, ARayPassesUpToHitmaxObjectsAndStopsAtAStopper) {
  const PenetrationCase c = GetParam();
  Shooting s;
  Peer& host = s.session.net.Host();
  GameObject* shooter = Shooting::Place(host, "templates/test/target.json", {0, 0, 0});
  // Passed through without a hit: a teammate's body, tagged as a player.
  Shooting::Place(host, "templates/test/board.json", {0, 1, 1})->SetTag("Player");
  for (float z : {2.f, 4.f, 6.f}) {
    GameObject* pane = Shooting::Place(host, "templates/test/board.json", {0, 1, z});
    if (z == 4 && c.stopperAt4) pane->SetTag("Finish");
  }
  s.session.net.Frames(1);
  const bool hit = ItemSession::In(host, [&] {
    Physics::SyncTransforms();
    // From inside the shooter's own head: its own hitbox is never hit.
    return shooter->GetComponent<FPSRayActive>()->ShootRay({0, 1.6f, 0}, {0, 0, 1}, 1, 0, 0, kDamage, 20,
                                                           c.hitmax, 5, 0);
  });
  std::vector<float> z;
  for (const Vector3& v : Shooting::Impacts(host)) z.push_back(std::round(v.z));
  std::sort(z.begin(), z.end());
  EXPECT_EQ(z, c.hitZ);
  EXPECT_EQ(hit, !c.hitZ.empty());
}

INSTANTIATE_TEST_SUITE_P(Hitmax, Penetration,
                         testing::Values(PenetrationCase{1, false, {2}}, PenetrationCase{2, false, {2, 4}},
                                         PenetrationCase{3, false, {2, 4, 6}}, PenetrationCase{3, true, {2, 4}},
                                         PenetrationCase{0, false, {2}}),
                         [](const testing::TestParamInfo<PenetrationCase>& i) {
                           return Str("Hitmax", int(i.param.hitmax), i.param.stopperAt4 ? "Stopper" : "");
                         });

// ---- which targets a bite takes ----

struct BiteCase {
  Vector3 target;
  bool taken;
};

class Bite : public testing::TestWithParam<BiteCase> {};

TEST_P(Bite, TakesWhatLiesInTheConeWithinReachAndNothingBehind) {
  const BiteCase c = GetParam();
  Shooting s;
  Peer& host = s.session.net.Host();
  GameObject* animal = Shooting::Place(host, "templates/test/target.json", {0, 0, 0});
  GameObject* board = Shooting::Place(host, "templates/test/board.json", c.target);
  board->transform().SetLocalScale({0.1f, 0.1f, 1});
  s.session.net.Frames(1);
  ItemSession::In(host, [&] {
    Physics::SyncTransforms();
    FPSRayActive* ray = animal->GetComponent<FPSRayActive>();
    const Vector3 mouth{0, 1, 0};
    EXPECT_EQ(ray->OverlapTest(mouth, {0, 0, 1}, kDamage, 2, 0.7f, 5, 0), c.taken);
    EXPECT_TRUE(Shooting::Impacts(host).empty()) << "a test sends nothing";
    EXPECT_EQ(ray->Overlap(mouth, {0, 0, 1}, kDamage, 2, 0.7f, 5, 0), c.taken);
  });
  const std::vector<Vector3> impacts = Shooting::Impacts(host);
  ASSERT_EQ(impacts.size(), c.taken ? 1u : 0u);
  if (c.taken) {
    EXPECT_LT(Vector3::Distance(impacts[0], c.target), 1e-4f) << "the impact is at the target";
  }
}

INSTANTIATE_TEST_SUITE_P(Cone, Bite,
                         testing::Values(BiteCase{{0, 1, 1.2f}, true}, BiteCase{{0.5f, 1, 1.2f}, true},
                                         BiteCase{{0, 1, -1.2f}, false}, BiteCase{{1.2f, 1, 0.3f}, false},
                                         BiteCase{{0, 1, 3.5f}, false}));

}  // namespace
}  // namespace corvel::test
