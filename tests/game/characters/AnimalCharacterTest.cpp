// The shipped animal: its walk and bite animation values, the stand-still after a bite, the bite's
// reach and push from where it stands, and the bite clip calling the bite.

#include "support/NetHarness.h"

#include <fstream>
#include <sstream>
#include <vector>

#include "engine/anim/Animator.h"
#include "game/GameComponents.h"
#include "game/characters/AICharacterControllerNav.h"
#include "game/characters/AnimalCharacter.h"
#include "game/items/FPSRayActive.h"

namespace corvel::test {
namespace {

constexpr const char* kAnimal = "templates/characters/Animal.json";

class AnimalCharacterTest : public ::testing::Test {
protected:
  void SetUp() override {
    net.registerComponents = [](ComponentRegistry& r) { RegisterGameComponents(r); };
    // The animal and every template it names (the impact effect of its hitboxes, the food it
    // leaves), as shipped.
    std::vector<std::string> pending{kAnimal};
    while (!pending.empty()) {
      const std::string path = pending.back();
      pending.pop_back();
      if (net.assets.contains(path)) continue;
      std::ifstream in(std::string(CORVEL_SOURCE_ASSETS) + "/" + path, std::ios::binary);
      std::ostringstream text;
      text << in.rdbuf();
      net.assets[path] = text.str();
      const std::string& json = net.assets[path];
      for (size_t at = json.find("\"templates/"); at != std::string::npos; at = json.find("\"templates/", at + 1))
        pending.push_back(json.substr(at + 1, json.find('"', at + 1) - at - 1));
    }
    net.managerJson = Str(R"({"type": "NetworkManager", "autoCreatePlayer": false, "spawnPrefabs": [{"template": ")",
                          kAnimal, R"("}]}, {"type": "GameManager"}, {"type": "CorvelManager"})");
    net.StartHost();
    World& host = *net.Host().world;
    World::Scope scope(host);
    GameObject* go = host.Instantiate(*host.LoadTemplate(kAnimal), Vector3(2, 0, 3), Quaternion::Euler(0, 90, 0));
    animal = go->GetComponent<AnimalCharacter>();
    animal->Team = 4;
    // The bite on its own: without its controller the server does not drive the body, which
    // stays where it is put (there is no ground here).
    go->GetComponent<AICharacterControllerNav>()->SetEnabled(false);
    ASSERT_TRUE(net.Host().manager->Server().Spawn(go));
    net.Frames(2);
  }

  NetHarness net;
  AnimalCharacter* animal = nullptr;
};

TEST_F(AnimalCharacterTest, ABiteStopsTheAnimalForItsStandDurationAndTheClipBites) {
  World::Scope scope(*net.Host().world);
  Animator& a = *animal->GetComponent<Animator>();
  for (auto [speed, state] : {std::pair{0.3f, 0}, {0.41f, 1}, {4.0f, 1}, {0.0f, 0}}) {
    animal->PlayMoveAnimation(speed, 0);
    EXPECT_EQ(a.GetInteger("StateAnimation"), state) << speed;
  }

  animal->PlayAttackAnimation(false, 0);
  EXPECT_FLOAT_EQ(animal->spdMovAtkMult, 1) << "no bite, no stop";
  animal->PlayAttackAnimation(true, 0);
  EXPECT_FLOAT_EQ(animal->spdMovAtkMult, 0);
  EXPECT_TRUE(a.GetBool("Attacking"));
  net.Frames(1);
  EXPECT_EQ(a.GetCurrentStateName(0), "Bite");
  net.Frames(24);  // 0.4 s of the 0.5 s stand
  EXPECT_FLOAT_EQ(animal->spdMovAtkMult, 0);
  net.Frames(12);
  EXPECT_FLOAT_EQ(animal->spdMovAtkMult, 1);
  EXPECT_EQ(net.Host().CountLogs("DoAttack", LogLevel::Warning), 0) << "the bite clip's call has its receiver";
  EXPECT_EQ(net.Host().CountLogs("", LogLevel::Warning), 0);
}

TEST_F(AnimalCharacterTest, TheBiteReachesFromItsMouthAlongItsFacing) {
  World::Scope scope(*net.Host().world);
  const OverlapParameters bite = animal->Bite();
  // Facing +x (a yaw of 90): the push of 70 goes that way, from the template's offset.
  EXPECT_LT(Vector3::Distance(bite.origin, Vector3(2, 0, 3) + animal->DamageOffset), 1e-4f);
  EXPECT_LT(Vector3::Distance(bite.direction, Vector3(70, 0, 0)), 1e-3f);
  EXPECT_EQ(bite.damage, animal->Damage);
  EXPECT_FLOAT_EQ(bite.distance, animal->DamageLength);
  EXPECT_FLOAT_EQ(bite.dot, 0.5f);
  EXPECT_EQ(bite.id, -1);
  EXPECT_EQ(bite.team, 4);
}

TEST_F(AnimalCharacterTest, AShotPassesTheAnimalsCapsuleAndCostsEachHitboxItsShare) {
  World::Scope scope(*net.Host().world);
  // A hunter's ray passes players and animals and hits what lies inside them.
  auto* ray = net.Host().world->CreateGameObject("Hunter")->AddComponent<FPSRayActive>();
  ray->IgnoreTag = {"Player", "Animal"};
  const Vector3 right = animal->transform().Right();
  struct Case {
    const char* part;
    Vector3 from;  // relative to the hitbox
    int lost;      // of a 10-point hit, all three within the animal's 60
  };
  for (const Case& c : {Case{"Head", Vector3::Up() * 3, 20}, Case{"Body", Vector3::Up() * 3, 10},
                        Case{"LegFL", right * -3, 6}}) {
    const Vector3 at = animal->transform().Find(c.part)->Position();
    const int before = animal->HP.Get();
    EXPECT_TRUE(ray->ShootRay(at + c.from, -c.from.Normalized(), 1, 0, 0, 10, 5, 1, 7, 0)) << c.part;
    EXPECT_EQ(before - animal->HP.Get(), c.lost) << c.part;
  }
}

}  // namespace
}  // namespace corvel::test
