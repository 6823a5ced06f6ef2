#pragma once
// Scatters world items over an area (the object's scale: x and z are its width and depth in
// metres): one batch once, or kept up to a number with a pause after each, and optionally only
// while a player is within the area's x scale. It lives on the server only.

#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"
#include "engine/net/NetworkBehaviour.h"

namespace corvel {

class GameObject;
class ItemData;

class ItemSpawner : public net::NetworkBehaviour {
public:
  // Target list asked of the bot manager while spawning waits for players.
  std::string PlayerTag = "Player";
  bool SpawnByPlayerEnter = true;
  bool SpawnJustOnce = true;
  bool SpawnOnStart = true;
  // Seconds between two items of a repeated spawner.
  float timeSpawn = 120;
  // Items to choose from; empty: the whole registry.
  std::vector<Ref<ItemData>> Item;
  // Batch size limit (once) or number kept (repeated).
  int ItemMax = 3;
  Vector3 Offset{0, 0.1f, 0};
  float timeTemp = 0;
  std::vector<Ref<GameObject>> itemList;
  bool alreadySpawned = false;
  bool full = false;
  int ObjectsNumber = 0;

  void Fields(FieldVisitor& v) override;
  const net::NetOperationTable& Operations() const override { return net::NetOperationTable::Of<ItemSpawner>(); }

  void Awake() override;
  void Start() override;
  void Update() override;

  // Server: one item at a random ground point of the area.
  void Spawn();
  Vector3 DetectGround(const Vector3& position);
  // Counts the spawned items that still exist into ObjectsNumber (and forgets the others).
  void ObjectExistCheck();

private:
  // A target of the PlayerTag list is closer than the area's x scale.
  bool PlayerNear();
};

}  // namespace corvel
