#pragma once
// The shipped test level on a host (and clients), with its navigation mesh built, the bot
// templates spawnable on every peer, and the item catalogue their equipment comes from.

#include "support/NetHarness.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Transform.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/BoxCollider.h"
#include "game/GameComponents.h"
#include "game/characters/CharacterSystem.h"
#include "game/core/GameManager.h"

namespace corvel::test {

class BotWorld {
public:
  static constexpr const char* kSurvivor = "templates/characters/Survivor.json";
  static constexpr const char* kSoldier = "templates/characters/Soldier.json";
  static constexpr const char* kWalker = "templates/characters/Walker.json";
  static constexpr const char* kAnimal = "templates/characters/Animal.json";
  static constexpr const char* kUser = "host-user";
  static constexpr float kFrame = NetHarness::kFrame;

  explicit BotWorld(Wire wire = Wire::InProcess) : net(wire) {
    net.registerComponents = [](ComponentRegistry& r) { RegisterGameComponents(r); };
    const std::filesystem::path root(CORVEL_SOURCE_ASSETS);
    for (const char* folder : {"scenes", "templates"})
      for (const auto& file : std::filesystem::recursive_directory_iterator(root / folder))
        if (file.is_regular_file() && file.path().extension() == ".json") {
          const std::string path = file.path().lexically_relative(root).generic_string();
          std::ifstream in(file.path(), std::ios::binary);
          std::ostringstream text;
          text << in.rdbuf();
          net.assets[path] = text.str();
        }
    std::string items;
    for (const char* item : {"pistol", "rifle_assault", "ammo_556", "ammo_9mm", "helmet_1", "armor_1", "bandage"})
      items += Str(items.empty() ? "" : ", ", R"({"template": "templates/items/)", item, R"(.json"})");
    std::string prefabs;
    for (const char* path : {kSurvivor, kSoldier, kWalker, kAnimal})
      prefabs += Str(prefabs.empty() ? "" : ", ", R"({"template": ")", path, R"("})");
    net.managerJson = Str(R"({"type": "NetworkManager", "autoCreatePlayer": false, "spawnPrefabs": [)", prefabs,
                          R"(]}, {"type": "GameManager"}, {"type": "AIManager"}, {"type": "CorvelManager"},)",
                          R"( {"type": "ItemManager", "ItemsList": [)", items, "]}");
  }

  // Hosts `scene` with `bots` for the match's bot number; `walls` are extra static boxes
  // (centre, size) put in before the mesh is baked again.
  void Start(const std::vector<std::pair<Vector3, Vector3>>& walls = {}, int bots = 0,
             const char* scene = "testlevel") {
    net.StartHost();
    World::Scope scope(Host());
    auto* game = Host().FindObjectOfType<GameManager>();
    game->UserID = kUser;
    game->BotNumber = bots;
    // Players take damage only once the battle is on.
    game->IsBattleStart = true;
    // As the game does: the mesh is baked as the level loads.
    NavMesh::Of(Host());
    ASSERT_TRUE(Host().Scenes().LoadScene(scene, LoadSceneMode::Additive));
    if (walls.empty()) return net.Frames(1);
    int n = 0;
    for (const auto& [centre, size] : walls) {
      GameObject* wall = Host().CreateGameObject(Str("TestWall", n++));
      wall->SetLayer(8);
      wall->transform().SetPosition(centre);
      wall->AddComponent<BoxCollider>()->size = size;
    }
    ASSERT_TRUE(NavMesh::Of(Host()).Build());
    net.Frames(1);
  }

  World& Host() { return *net.Host().world; }

  // A character from `path` spawned by the host at `feet`; with `owned`, the host's own player.
  CharacterSystem* Spawn(const char* path, const Vector3& feet, bool owned = false) {
    World::Scope scope(Host());
    GameObject* prototype = Host().LoadTemplate(path);
    EXPECT_NE(prototype, nullptr) << path;
    if (!prototype) return nullptr;
    GameObject* go = Host().Instantiate(*prototype, feet + Vector3::Up() * 0.08f, Quaternion::Identity());
    auto* character = go->GetComponent<CharacterSystem>();
    if (owned) {
      character->UserID = kUser;
      character->NetID = 0;
    }
    EXPECT_TRUE(net.Host().manager->Server().Spawn(go));
    return character;
  }
  CharacterSystem* Player(const Vector3& feet) { return Spawn(kSurvivor, feet, true); }

  void Seconds(float s) { net.Frames(static_cast<int>(s / kFrame)); }
  static Vector3 Feet(const CharacterSystem* c) { return c->transform().Position(); }

  NetHarness net;
};

}  // namespace corvel::test
