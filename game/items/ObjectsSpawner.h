#pragma once
// Keeps up to ObjMax objects (any networked template) alive in an area (the object's scale: x and
// z are its width and depth in metres), adding one each timeSpawn seconds while there is room.

#include <vector>

#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"
#include "engine/net/NetworkBehaviour.h"

namespace corvel {

class GameObject;

class ObjectsSpawner : public net::NetworkBehaviour {
public:
  bool SpawnOnStart = true;
  float timeSpawn = 120;
  std::vector<Ref<GameObject>> Obj;
  int ObjMax = 3;
  Vector3 Offset{0, 0.1f, 0};
  bool PlaceOnGround = true;
  float timeTemp = 0;
  std::vector<Ref<GameObject>> itemList;
  int ObjectsNumber = 0;

  void Fields(FieldVisitor& v) override;
  const net::NetOperationTable& Operations() const override { return net::NetOperationTable::Of<ObjectsSpawner>(); }

  void Start() override;
  void Update() override;

  // Server: one object while fewer than ObjMax exist. A full area does not restart the pause, so
  // the next free place is refilled at once.
  void Spawn();
  Vector3 DetectGround(const Vector3& position);
  void ObjectExistCheck();
};

}  // namespace corvel
