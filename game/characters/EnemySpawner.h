#pragma once
// A spawn zone (its size is its scale) that keeps up to MaxObject of its templates alive, every
// TimeSpawn seconds, while a player is inside (or always, without PlayerEnter). Runs on the
// server only: its identity is server-only, and what it spawns goes out as ordinary networked
// objects. Bots walk on the navigation mesh: in a level without one a zone spawns nothing, and
// the first zone says so once.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/net/NetworkBehaviour.h"

namespace corvel {

class GameObject;
class SubSpawner;

class EnemySpawner : public net::NetworkBehaviour {
public:
  bool AutoSpawn = false;
  // Given to spawned gun bots as their ObjectiveTarget.
  std::vector<Ref<GameObject>> Objectives;
  std::vector<Ref<GameObject>> ObjectSpawn;
  std::vector<Ref<corvel::SubSpawner>> SubSpawner;
  float TimeSpawn = 3;
  int MaxObject = 10;
  std::string PlayerTag = "Player";
  bool TeamConfig = false;
  uint8_t Team = 0;
  bool PlayerEnter = true;
  // The match's bot count (the game manager's BotNumber) is MaxObject: the level's bot zone.
  bool BotNumberMax = false;
  float timetemp = 0;
  int indexSpawn = 0;
  std::vector<Ref<GameObject>> spawnList;
  bool OnActive = false;

  void Fields(FieldVisitor& v) override;
  void Awake() override;
  void Start() override;
  void Update() override;

  GameObject* Spawn();
  std::vector<GameObject*> Spawn(int number);
  int ObjectSpawnedCount();
  // A player lies closer to the zone's centre than its x scale.
  bool PlayerInside();

private:
  // The world has no navigation mesh: nothing is spawned (the bots could not walk).
  bool noNavigation_ = false;
};

}  // namespace corvel
