/*
 * Runs on the server and decides in Update when to call Spawn, which picks a random point and an
 * item, drops it and remembers the object. A once-only spawner makes its batch and then stays
 * idle. A repeated one recounts its surviving items on each update and adds one after a pause
 * while there is room. With SpawnByPlayerEnter set, both wait for a player nearby, apart from the
 * item made by SpawnOnStart.
 */
#include "game/items/ItemSpawner.h"

#include <algorithm>

#include "engine/core/FieldVisitor.h"
#include "engine/core/World.h"
#include "game/characters/AIManager.h"
#include "game/core/Corvel.h"
#include "game/items/ItemData.h"
#include "game/items/ItemManager.h"
#include "game/items/SpawnArea.h"

namespace corvel {

void ItemSpawner::Fields(FieldVisitor& v) {
  net::NetworkBehaviour::Fields(v);
  v("PlayerTag", PlayerTag);
  v("SpawnByPlayerEnter", SpawnByPlayerEnter);
  v("SpawnJustOnce", SpawnJustOnce);
  v("SpawnOnStart", SpawnOnStart);
  v("timeSpawn", timeSpawn);
  v("Item", Item);
  v("ItemMax", ItemMax);
  v("Offset", Offset);
  v("timeTemp", timeTemp);
  v("itemList", itemList);
  v("alreadySpawned", alreadySpawned);
  v("full", full);
  v("ObjectsNumber", ObjectsNumber);
}

void ItemSpawner::Awake() {
  alreadySpawned = false;
  full = false;
  // Clients never see it: what it spawns is theirs to see.
  if (net::NetworkIdentity* identity = Identity()) identity->ServerOnly = true;
}

void ItemSpawner::Start() {
  if (!IsServer()) return;
  full = false;
  // This item does not set alreadySpawned, so a once-only spawner still makes its batch in Update
  // on top of it.
  if (SpawnOnStart) Spawn();
}

void ItemSpawner::Update() {
  if (!IsServer()) return;
  if (SpawnJustOnce && alreadySpawned) return;
  if (SpawnByPlayerEnter && !PlayerNear()) return;
  if (SpawnJustOnce) {
    // Set before the batch and whatever Spawn achieves, so a batch that yields nothing is not
    // tried again.
    alreadySpawned = true;
    // The max keeps the upper bound at 2 or more, so the range is not empty when ItemMax is 0 or
    // negative.
    const int count = world().Rand().Range(1, std::max(ItemMax, 1) + 1);
    for (int i = 0; i < count; ++i) Spawn();
    return;
  }
  // Must come before the comparison, which would otherwise use the count from an earlier update.
  ObjectExistCheck();
  const float now = world().Time().Time();
  if (ObjectsNumber < ItemMax) {
    // The pause runs from the moment there is room again.
    if (full) {
      timeTemp = now;
      full = false;
    }
    // With timeSpawn 120 and room appearing at time 300, the next item comes just after 420.
    // Several missing items return one per pause, not together.
    if (now > timeTemp + timeSpawn) {
      Spawn();
      timeTemp = now;
    }
  } else {
    full = true;
  }
}

bool ItemSpawner::PlayerNear() {
  AIManager* ai = Corvel::Get().aiManager.Get();
  const TargetCollector* targets = ai ? ai->FindTargetTag(PlayerTag) : nullptr;
  if (!targets) return false;
  const Vector3 here = transform().Position();
  // The area's x scale serves as a radius, and a difference in height counts towards the distance
  // too.
  const float reach = transform().LocalScale().x;
  for (const Ref<GameObject>& target : targets->Targets)
    if (target && Vector3::Distance(target->transform().Position(), here) < reach) return true;
  return false;
}

void ItemSpawner::Spawn() {
  if (!IsServer()) return;
  const ItemManager* registry = Corvel::Get().itemManager.Get();
  const ItemData* chosen = nullptr;
  Random& random = world().Rand();
  const Vector3 at = DetectGround(spawn_area::RandomPoint(transform(), random));
  if (!Item.empty()) {
    chosen = spawn_area::RegisteredItem(Item[spawn_area::Choose(random, Item.size())].Get());
  } else if (registry && !registry->ItemsList.empty()) {
    chosen = registry->ItemsList[spawn_area::Choose(random, registry->ItemsList.size())].Get();
  }
  // An empty entry can be drawn from the list; this call then spawns nothing.
  if (!chosen) return;
  if (ItemData* item = ItemData::SpawnDrop(*chosen, at, Quaternion::Identity(), chosen->NumTag, chosen->Quantity))
    itemList.emplace_back(&item->gameObject());
}

Vector3 ItemSpawner::DetectGround(const Vector3& position) {
  return spawn_area::GroundBelow(world(), position, Offset);
}

void ItemSpawner::ObjectExistCheck() {
  // Picked up or destroyed: its reference reads empty.
  std::erase_if(itemList, [](const Ref<GameObject>& item) { return !item; });
  ObjectsNumber = static_cast<int>(itemList.size());
}

}  // namespace corvel
