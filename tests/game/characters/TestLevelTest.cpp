// The survivor template on the movement test level, driven by its own peer on a host: steps,
// slopes, the moving platform and the ladder, as the scene and template files in assets/ set
// them up. The level's layout is written at the top of assets/scenes/testlevel.json.

#include "support/NetHarness.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Transform.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextMesh.h"
#include "game/GameComponents.h"
#include "game/characters/CharacterMotor.h"
#include "game/characters/CharacterSystem.h"
#include "game/characters/Ladder.h"
#include "game/characters/MovingPlatform.h"
#include "game/characters/PlayerView.h"
#include "game/core/CharacterManager.h"
#include "game/core/GameManager.h"
#include "game/items/DoorFrame.h"
#include "game/items/FPSRayActive.h"
#include "game/items/HitMark.h"
#include "game/items/ItemSticker.h"
#include "game/ui/Text3D.h"

namespace corvel::test {
namespace {

constexpr const char* kSurvivor = "templates/characters/Survivor.json";
constexpr const char* kUser = "host-user";
// The level's and the template's layers.
constexpr int kGroundLayer = 8;
constexpr int kPlayerLayer = 9;
constexpr int kHitboxLayer = 10;
constexpr float kSkin = 0.08f;

std::string SourceAsset(const std::string& path) {
  std::ifstream in(std::string(CORVEL_SOURCE_ASSETS) + "/" + path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

Vector3 Horizontal(const Vector3& v) { return {v.x, 0, v.z}; }

class TestLevelTest : public ::testing::Test {
protected:
  static constexpr float kFrame = NetHarness::kFrame;

  void SetUp() override {
    net.registerComponents = [](ComponentRegistry& r) { RegisterGameComponents(r); };
    for (const char* path : {"scenes/testlevel.json", kSurvivor, "templates/characters/FreeCamera.json", "templates/ui/NameTag.json",
                             "templates/characters/Soldier.json", "templates/characters/Walker.json",
                             "templates/characters/Animal.json",
                             "templates/Managers.json", "ui/Popup.json", "ui/Lobby.json", "ui/LobbyRow.json", "templates/network/PlayerConnector.json",
                             "templates/network/PlayerLobby.json", "templates/gameplay/Gameplay.json", "templates/gameplay/Sandbox.json",
                             "templates/effects/hit_flesh.json", "templates/effects/hit_earth.json",
                             "templates/effects/hit_metal.json", "templates/effects/muzzle_flash.json"})
      net.assets[path] = SourceAsset(path);
    // The item catalogue the managers' registry and the Survivor's inventory name, and the
    // level's world objects (its storage box and door).
    const std::filesystem::path root(CORVEL_SOURCE_ASSETS);
    for (const char* folder : {"templates/items", "templates/world"})
      for (const auto& file : std::filesystem::recursive_directory_iterator(root / folder))
        if (file.is_regular_file()) {
          const std::string path = file.path().lexically_relative(root).generic_string();
          net.assets[path] = SourceAsset(path);
        }
    net.managerJson = Str(R"({"type": "NetworkManager", "autoCreatePlayer": false, "spawnPrefabs": [{"template": ")",
                          kSurvivor, R"("}]}, {"type": "GameManager"}, {"type": "AIManager"}, {"type": "CorvelManager"})");
    net.StartHost();
    World::Scope scope(Host());
    Host().FindObjectOfType<GameManager>()->UserID = kUser;
    // As the game does: the level's navigation mesh is baked as it loads.
    NavMesh::Of(Host());
    ASSERT_TRUE(Host().Scenes().LoadScene("testlevel", LoadSceneMode::Additive));
    net.Frames(1);
  }

  World& Host() { return *net.Host().world; }
  int Warnings() { return net.Host().CountLogs("", LogLevel::Warning); }

  // A survivor with its feet at `feet`, this peer's own: the game manager's user owns it.
  CharacterSystem* Survivor(const Vector3& feet) {
    World::Scope scope(Host());
    GameObject* prototype = Host().LoadTemplate(kSurvivor);
    EXPECT_NE(prototype, nullptr);
    if (!prototype) return nullptr;
    GameObject* go = Host().Instantiate(*prototype, feet + Vector3::Up() * kSkin, Quaternion::Identity());
    auto* survivor = go->GetComponent<CharacterSystem>();
    survivor->UserID = kUser;
    survivor->NetID = 0;
    EXPECT_TRUE(net.Host().manager->Server().Spawn(go));
    return survivor;
  }
  static Vector3 Feet(const CharacterSystem* c) { return c->transform().Position(); }

  struct Walker {
    CharacterSystem* character;
    Vector3 goal;
  };
  // Steps `seconds`, each frame steering every walker towards its goal; `each` runs after every
  // frame.
  void Walk(const std::vector<Walker>& walkers, float seconds, const std::function<void()>& each = {}) {
    const int frames = static_cast<int>(seconds / kFrame);
    for (int f = 0; f < frames; ++f) {
      {
        World::Scope scope(Host());
        for (const Walker& w : walkers) w.character->MoveToPosition(w.goal);
      }
      net.Frames(1);
      if (each) each();
    }
  }
  void Stand(float seconds) { net.Frames(static_cast<int>(seconds / kFrame)); }

  NetHarness net;
};

TEST_F(TestLevelTest, LevelAndSurvivorLoadCleanlyWithEveryPart) {
  World::Scope scope(Host());
  EXPECT_EQ(Warnings(), 0) << "the level's fields are all known";
  for (const char* name : {"Ground", "Steps", "HighStep", "GentleSlope", "SteepSlope", "Platform", "LadderWall",
                           "SpawnPoint0", "SpawnPoint1", "SpawnPoint2", "SpawnPoint3"})
    EXPECT_NE(Host().Find(name), nullptr) << name;
  ASSERT_NE(Host().Find("Platform"), nullptr);
  EXPECT_NE(Host().Find("Platform")->GetComponent<MovingPlatform>(), nullptr);
  ASSERT_NE(Host().Find("Ladder"), nullptr);
  EXPECT_EQ(Host().Find("Ladder")->GetComponent<Ladder>()->ClimbSpeed, 3);
  EXPECT_EQ(Host().Find("Ground")->Layer(), kGroundLayer);

  CharacterSystem* survivor = Survivor({-20, 0, -20});
  ASSERT_NE(survivor, nullptr);
  EXPECT_EQ(Warnings(), 0) << "the template's fields are all known";
  GameObject& root = survivor->gameObject();
  EXPECT_EQ(root.Tag(), "Player");
  EXPECT_EQ(root.Layer(), kPlayerLayer);
  ASSERT_NE(survivor->Motor.Get(), nullptr);
  ASSERT_NE(survivor->controller.Get(), nullptr);
  EXPECT_NE(survivor->animator.Get(), nullptr);
  EXPECT_NE(survivor->Audiosource.Get(), nullptr);
  EXPECT_EQ(survivor->MovementPreset.size(), 3u);
  EXPECT_EQ(survivor->Motor->MotorPreset.size(), survivor->MovementPreset.size()) << "one shape per body state";
  EXPECT_EQ(survivor->Motor->layerMask, kGroundLayer);
  for (const char* part : {"Head", "Torso", "ArmL", "ArmR", "LegL", "LegR"}) {
    Transform* child = root.transform().Find(part);
    ASSERT_NE(child, nullptr) << part;
    EXPECT_EQ(child->gameObject().Layer(), kHitboxLayer) << part;
    // What is seen is a child of its own, so that first person can hide it and keep the hitbox.
    EXPECT_EQ(child->gameObject().GetComponent<Renderer>(), nullptr) << part;
    EXPECT_NE(child->gameObject().GetComponentInChildren<Renderer>(), nullptr) << part;
    auto* hitbox = child->gameObject().GetComponent<Collider>();
    ASSERT_NE(hitbox, nullptr) << part;
    EXPECT_TRUE(hitbox->isTrigger) << part << ": leaves movement to the capsule";
  }
  const auto* view = root.GetComponent<PlayerView>();
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->PlayerObjects.size(), 6u) << "every part is hidden from inside";
  for (const Ref<GameObject>& model : view->PlayerObjects) {
    ASSERT_TRUE(model);
    EXPECT_NE(model->GetComponent<Renderer>(), nullptr) << model->Name();
    EXPECT_EQ(model->GetComponent<Collider>(), nullptr) << model->Name() << ": hiding it keeps the hitboxes";
  }
  net.Frames(1);
  ASSERT_NE(survivor->nameTag.Get(), nullptr) << "a name tag above the head, made when it starts";
  EXPECT_NE(survivor->nameTag->GetComponent<TextMesh>(), nullptr);
  Transform* camera = root.transform().Find("FPSCamera");
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(camera->LocalPosition(), Vector3(0, 1.5f, 0));

  // Every character preset of the managers makes this body.
  GameObject* managers = Host().LoadTemplate("templates/Managers.json");
  ASSERT_NE(managers, nullptr);
  const auto& presets = managers->GetComponent<CharacterManager>()->CharacterPresets;
  ASSERT_EQ(presets.size(), 5u);
  for (const CharacterPreset& p : presets) EXPECT_EQ(p.CharacterPrefab.Get(), Host().LoadTemplate(kSurvivor)) << p.Name;
  EXPECT_EQ(Warnings(), 0);
}

TEST_F(TestLevelTest, ShotsFindTheBodyPartsWhileTheGroundRaySeesOnlyTheGround) {
  CharacterSystem* survivor = Survivor({-20, 0, -20});
  Stand(0.5);
  ASSERT_TRUE(survivor->Motor->IsGrounded());
  EXPECT_NEAR(Feet(survivor).y, kSkin, 0.02f) << "stands on the ground, not on its own hitboxes";
  World::Scope scope(Host());
  PhysicsSystem& physics = PhysicsSystem::Of(Host());
  struct Case {
    Vector3 at;  // relative to the feet, shot from 3 m in front
    const char* part;
  };
  for (const Case c : {Case{{0, 1.62f, 0}, "Head"}, Case{{0, 1.2f, 0}, "Torso"}, Case{{-0.28f, 1.2f, 0}, "ArmL"},
                       Case{{0.28f, 1.2f, 0}, "ArmR"}, Case{{-0.1f, 0.4f, 0}, "LegL"}, Case{{0.1f, 0.4f, 0}, "LegR"}}) {
    const Vector3 origin = Feet(survivor) + c.at + Vector3{0, 0, 3};
    RaycastHit hit;
    ASSERT_TRUE(physics.Raycast(origin, Vector3::Back(), hit, 5, 1u << kHitboxLayer)) << c.part;
    EXPECT_EQ(hit.collider->gameObject().Name(), c.part);
  }
  // Straight down through the body onto the ground layer: only the ground answers.
  RaycastHit hit;
  ASSERT_TRUE(physics.Raycast(Feet(survivor) + Vector3{0, 2.5f, 0}, Vector3::Down(), hit, 5, 1u << kGroundLayer));
  EXPECT_EQ(hit.collider->gameObject().Name(), "Ground");
}

TEST_F(TestLevelTest, AShotCostsEachBodyPartItsShareAndPassesTheSurvivorsCapsule) {
  CharacterSystem* survivor = Survivor({-20, 0, -20});
  Stand(0.5);
  World::Scope scope(Host());
  ASSERT_NE(survivor->rayActive.Get(), nullptr) << "found when it wakes";
  // The head and the torso are guarded by the helmet and the vest slots; the limbs by none.
  for (auto [part, slot] : {std::pair{"Head", "Head/HeadModel/HeadSticker"}, {"Torso", "Torso/TorsoModel/ArmorSticker"},
                            {"ArmL", ""}, {"LegR", ""}}) {
    const HitMark* mark = survivor->transform().Find(part)->gameObject().GetComponent<HitMark>();
    ASSERT_NE(mark, nullptr) << part;
    EXPECT_NE(mark->HitFX.Get(), nullptr) << part;
    const Transform* guard = *slot ? survivor->transform().Find(slot) : nullptr;
    EXPECT_EQ(mark->Armor.Get(), guard ? guard->gameObject().GetComponent<ItemSticker>() : nullptr) << part;
  }
  // Before the match starts nobody is hurt.
  GameManager* game = Host().FindObjectOfType<GameManager>();
  ASSERT_NE(game, nullptr);
  game->IsBattleStart = true;
  // Another character's ray from 3 m in front, through the survivor's capsule (a player's, passed by).
  GameObject& shooter = *Host().CreateGameObject("Shooter");
  auto* ray = shooter.AddComponent<FPSRayActive>();
  struct Case {
    Vector3 at;
    int lost;  // of a 20-point hit
  };
  for (const Case c : {Case{{0, 1.62f, 0}, 50}, Case{{0, 1.2f, 0}, 20}, Case{{-0.28f, 1.2f, 0}, 14},
                       Case{{0.1f, 0.4f, 0}, 12}}) {
    const int before = survivor->HP.Get();
    EXPECT_TRUE(ray->ShootRay(Feet(survivor) + c.at + Vector3{0, 0, 3}, Vector3::Back(), 1, 0, 0, 20, 5, 1, 7, 0));
    EXPECT_EQ(before - survivor->HP.Get(), c.lost) << c.at.x << "," << c.at.y;
  }
  // The level answers too: dust where a shot meets the ground, sparks on the platform's steel.
  for (auto [target, effect] : {std::pair{"Ground", "HitEarth"}, {"Platform", "HitMetal"}}) {
    const Vector3 top = Host().Find(target)->transform().Position() + Vector3{0.3f, 2, 0.3f};
    EXPECT_TRUE(ray->ShootRay(top, Vector3::Down(), 1, 0, 0, 20, 5, 1, 7, 0)) << target;
    GameObject* dust = nullptr;
    for (auto* p : Host().FindObjectsOfType<ParticleSystem>())
      if (p->gameObject().Name().starts_with(effect)) dust = &p->gameObject();
    ASSERT_NE(dust, nullptr) << target;
    EXPECT_LT(Vector3::Distance(dust->transform().Forward(), Vector3::Up()), 1e-3f) << "turned to the surface";
    EXPECT_NEAR(dust->transform().Position().x, top.x, 1e-3f) << target;
  }
}

// Walks into a feature from z = 1: every gait either gets onto it (its top at `top`, the goal
// within reach) or is held at its foot at z = 4.
struct Approach {
  const char* name;
  float lane;   // x
  float goalZ;  // on top of the feature
  bool reaches;
  float top;  // ground height at the goal
};
struct Gait {
  const char* name;
  uint8_t bodyState;
  bool sprint;
};
constexpr Gait kGaits[] = {{"walking", 0, false}, {"sprinting", 0, true}, {"crouched", 1, false}};

class TestLevelApproachTest : public TestLevelTest {
protected:
  void WalkInto(std::initializer_list<Approach> approaches) {
    struct Run {
      Approach approach;
      Gait gait;
      Walker walker;
      float highest = 0;
    };
    std::vector<Run> runs;
    std::vector<Walker> walkers;
    for (const Approach& a : approaches) {
      // The gaits side by side in the feature's 3 m wide lane.
      float x = a.lane - 1;
      for (const Gait& g : kGaits) {
        CharacterSystem* survivor = Survivor({x, 0, 1});
        survivor->MovementIndex = g.bodyState;
        survivor->Sprint = g.sprint;
        runs.push_back({a, g, {survivor, {x, 0, a.goalZ}}});
        walkers.push_back(runs.back().walker);
        x += 1;
      }
    }
    Walk(walkers, 10, [&] {
      for (Run& r : runs) r.highest = std::max(r.highest, Feet(r.walker.character).y);
    });
    for (const Run& r : runs) {
      SCOPED_TRACE(Str(r.approach.name, ", ", r.gait.name));
      const Vector3 feet = Feet(r.walker.character);
      EXPECT_TRUE(r.walker.character->Motor->IsGrounded());
      if (r.approach.reaches) {
        EXPECT_LT(Horizontal(feet - r.walker.goal).Magnitude(), 0.5f);
        EXPECT_NEAR(feet.y, r.approach.top + kSkin, 0.15f);
      } else {
        // The capsule's radius short of the foot.
        EXPECT_LT(feet.z, 3.85f);
        EXPECT_GT(feet.z, 3.3f) << "it did walk up to it";
        EXPECT_LT(r.highest, 0.25f) << "never got onto it";
      }
    }
  }
};

TEST_F(TestLevelApproachTest, StepsBelowTheStepOffsetAreClimbedAndAHigherOneBlocks) {
  WalkInto({{"steps of 0.3 m", -12, 7.5f, true, 1.2f}, {"a step of 0.6 m", -6, 5.5f, false, 0}});
}

TEST_F(TestLevelApproachTest, TheGentleSlopeIsWalkedUpAndTheSteepOneIsNot) {
  WalkInto({{"30 degree slope", 0, 12.4f, true, 4}, {"60 degree slope", 6, 7, false, 0}});
}

TEST_F(TestLevelTest, OnTheSteepSlopeItSlidesDownEvenPushingUphillWhileTheGentleOneHoldsIt) {
  struct Case {
    const char* name;
    float lane;
    float degrees;
    float along;  // metres up the slope from its foot at z = 4
    bool pushUphill;
    bool slides;
  };
  const Case cases[] = {{"60 degrees, pushing uphill", 6, 60, 2, true, true},
                        {"60 degrees, no input", 6.8f, 60, 2, false, true},
                        {"30 degrees, no input", 0, 30, 4, false, false}};
  std::vector<CharacterSystem*> survivors;
  std::vector<Walker> pushing;
  for (const Case& c : cases) {
    const float rad = c.degrees * Mathf::Deg2Rad;
    const Vector3 surface{c.lane, c.along * std::sin(rad), 4 + c.along * std::cos(rad)};
    // A little above the surface, so it drops onto it.
    survivors.push_back(Survivor(surface + Vector3::Up() * 0.5f));
    if (c.pushUphill) pushing.push_back({survivors.back(), surface + Vector3{0, 0, 20}});
  }
  // Where each one is once it has dropped onto the slope, and whether it ever slid.
  std::vector<Vector3> landed(survivors.size());
  std::vector<bool> slid(survivors.size(), false);
  int frame = 0;
  Walk(pushing, 3, [&] {
    ++frame;
    for (size_t i = 0; i < survivors.size(); ++i) {
      slid[i] = slid[i] || survivors[i]->Motor->IsSliding();
      if (frame == 30) landed[i] = Feet(survivors[i]);
    }
  });
  for (size_t i = 0; i < survivors.size(); ++i) {
    const Case& c = cases[i];
    const Vector3 feet = Feet(survivors[i]);
    EXPECT_EQ(slid[i], c.slides) << c.name;
    EXPECT_TRUE(survivors[i]->Motor->IsGrounded()) << c.name;
    if (c.slides) {
      EXPECT_LT(feet.y, 0.3f) << c.name << ": down at the foot";
      EXPECT_LT(feet.z, 4.0f) << c.name;
    } else {
      EXPECT_LT((feet - landed[i]).Magnitude(), 0.05f) << c.name << ": stays where it landed";
    }
  }
}

TEST_F(TestLevelTest, RidesTheMovingPlatformThereAndBack) {
  Transform* platform = nullptr;
  {
    World::Scope scope(Host());
    ASSERT_NE(Host().Find("Platform"), nullptr);
    platform = &Host().Find("Platform")->transform();
  }
  // Onto the middle of its top (1.25 m), wherever it is by now.
  CharacterSystem* survivor = Survivor(platform->Position() + Vector3{0, 0.25f + 0.1f, 0});
  Stand(0.3);
  ASSERT_TRUE(survivor->Motor->IsGrounded());
  ASSERT_EQ(survivor->Motor->movingPlatform.activePlatform.Get(), platform);
  const Vector3 offset = Feet(survivor) - platform->Position();
  const float startZ = platform->Position().z;
  float farthest = 0;
  // A whole period: out to the far end, 6 m away, and back.
  for (int second = 1; second <= 6; ++second) {
    Stand(1);
    farthest = std::max(farthest, platform->Position().z - startZ);
    const Vector3 drift = Feet(survivor) - platform->Position() - offset;
    EXPECT_LT(Horizontal(drift).Magnitude(), 0.15f) << "after " << second << " s";
    EXPECT_NEAR(drift.y, 0, 0.05f) << "after " << second << " s";
    EXPECT_TRUE(survivor->Motor->IsGrounded()) << "after " << second << " s";
  }
  EXPECT_GT(std::fabs(farthest), 2.0f) << "the platform did carry it a good way";
}

TEST_F(TestLevelTest, TheDoorSwingsOpenOnItsHingeAndShutAgainWithItsColliderAlong) {
  DoorFrame* door = nullptr;
  Transform* hinge = nullptr;
  Transform* leaf = nullptr;
  {
    World::Scope scope(Host());
    door = Host().FindObjectOfType<DoorFrame>();
    ASSERT_NE(door, nullptr);
    hinge = door->transform().Find("Hinge");
    leaf = door->transform().Find("Hinge/Leaf");
    ASSERT_TRUE(hinge && leaf);
  }
  const Quaternion shut = hinge->LocalRotation();
  const Vector3 closedLeaf = leaf->Position();
  auto toggle = [&] {
    World::Scope scope(Host());
    door->Access();
  };
  toggle();
  Stand(0.2f);
  const float halfway = hinge->LocalEulerAngles().y;
  Stand(0.5f);
  EXPECT_NEAR(Quaternion::Angle(hinge->LocalRotation(), shut * Quaternion::Euler({0, -95, 0})), 0, 0.5f) << "open";
  EXPECT_GT(Quaternion::Angle(hinge->LocalRotation(), Quaternion::Euler({0, halfway, 0})), 20) << "it swung, not jumped";
  EXPECT_GT(Vector3::Distance(leaf->Position(), closedLeaf), 0.5f) << "the leaf and its collider went along";
  toggle();
  Stand(0.7f);
  EXPECT_NEAR(Quaternion::Angle(hinge->LocalRotation(), shut), 0, 1e-3f) << "shut again";
  EXPECT_EQ(Warnings(), 0);
}

TEST_F(TestLevelTest, ClimbsTheLadderOntoTheWall) {
  // The wall's face is at z = 6 and its top at 4 m; the ladder volume stands in front of it.
  CharacterSystem* survivor = Survivor({18, 0, 3.5f});
  Walk({{survivor, {18, 0, 7.5f}}}, 4);
  const Vector3 feet = Feet(survivor);
  EXPECT_NEAR(feet.y, 4 + kSkin, 0.1f) << "on top of the wall";
  EXPECT_GT(feet.z, 6.3f);
  EXPECT_TRUE(survivor->Motor->IsGrounded());

  // Only the peer that drives a character climbs it: one that follows samples stays put.
  CharacterSystem* follower = Survivor({18.4f, 0, 5.6f});
  follower->UserID = "someone else";
  const float before = Feet(follower).y;
  Stand(1);
  EXPECT_FALSE(follower->Motor->isEnabled);
  EXPECT_NEAR(Feet(follower).y, before, 0.01f);
}

}  // namespace
}  // namespace corvel::test
