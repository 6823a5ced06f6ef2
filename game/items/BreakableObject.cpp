/*
 * Adds a server-only drop to the base class's death handling; the spawn comes before the base hook
 * runs.
 */
#include "game/items/BreakableObject.h"

#include "engine/core/World.h"
#include "game/items/SpawnArea.h"

namespace corvel {

void BreakableObject::Fields(FieldVisitor& v) {
  DamageManager::Fields(v);
  v("Drops", Drops);
}

void BreakableObject::OnThisThingDead() {
  if (IsServer() && !Drops.empty()) {
    // The emptiness test guards this index; an unresolved item drops nothing.
    const DropInstance& drop = Drops[spawn_area::Choose(world().Rand(), Drops.size())];
    if (const ItemData* item = spawn_area::RegisteredItem(drop.Item.Get()))
      ItemData::SpawnDrop(*item, transform().Position(), Quaternion::Identity(), -1, drop.Number);
  }
  DamageManager::OnThisThingDead();
}

}  // namespace corvel
