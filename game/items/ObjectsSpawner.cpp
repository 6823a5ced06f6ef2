/*
 * Refills an area on the server, one object per Spawn call, from Start and then from the timer in
 * Update. itemList holds what was spawned and timeTemp the time of the last success; together they
 * decide whether and when the next object comes.
 */
#include "game/items/ObjectsSpawner.h"

#include "engine/core/FieldVisitor.h"
#include "engine/core/World.h"
#include "game/items/ItemData.h"
#include "game/items/SpawnArea.h"

namespace corvel {

void ObjectsSpawner::Fields(FieldVisitor& v) {
  net::NetworkBehaviour::Fields(v);
  v("SpawnOnStart", SpawnOnStart);
  v("timeSpawn", timeSpawn);
  v("Obj", Obj);
  v("ObjMax", ObjMax);
  v("Offset", Offset);
  v("PlaceOnGround", PlaceOnGround);
  v("timeTemp", timeTemp);
  v("itemList", itemList);
  v("ObjectsNumber", ObjectsNumber);
}

void ObjectsSpawner::Start() {
  if (IsServer() && SpawnOnStart) Spawn();
}

void ObjectsSpawner::Update() {
  // With timeSpawn 120 and a spawn at 10 s, the next try comes just after 130 s. Until one
  // succeeds, tries repeat every frame.
  if (IsServer() && world().Time().Time() > timeTemp + timeSpawn) Spawn();
}

void ObjectsSpawner::Spawn() {
  if (!IsServer()) return;
  // Must come before the limit test, as it frees the places of objects that are gone.
  ObjectExistCheck();
  if (ObjectsNumber >= ObjMax || Obj.empty()) return;
  Random& random = world().Rand();
  const GameObject* prototype = Obj[spawn_area::Choose(random, Obj.size())].Get();
  if (!prototype) return;
  const Vector3 at = DetectGround(spawn_area::RandomPoint(transform(), random));
  if (GameObject* object = ItemData::SpawnCopy(world(), *prototype, at, Quaternion::Identity())) {
    itemList.emplace_back(object);
    // Set only on success, so a failed attempt does not cost another full wait.
    timeTemp = world().Time().Time();
  }
}

Vector3 ObjectsSpawner::DetectGround(const Vector3& position) {
  return PlaceOnGround ? spawn_area::GroundBelow(world(), position, Offset) : position;
}

void ObjectsSpawner::ObjectExistCheck() {
  std::erase_if(itemList, [](const Ref<GameObject>& object) { return !object; });
  // The count is as of this check: if it finds 2 and Spawn then adds one, ObjectsNumber stays 2
  // until the next check.
  ObjectsNumber = static_cast<int>(itemList.size());
}

}  // namespace corvel
