#include "game/items/TreasureBox.h"

#include "engine/core/FieldVisitor.h"
#include "engine/core/World.h"
#include "game/items/ItemData.h"
#include "game/items/SpawnArea.h"

namespace corvel {

namespace {

// The ground is sought from this far above the box, so the box's own base counts as ground.
const Vector3 kSearchFrom{0, 1, 0};

}  // namespace

void TreasureBox::Fields(FieldVisitor& v) {
  DamageManager::Fields(v);
  v("DropRate", DropRate);
  v("Item", Item);
  v("Offset", Offset);
}

void TreasureBox::OnThisThingDead() {
  Spawn();
  DamageManager::OnThisThingDead();
}

void TreasureBox::Spawn() {
  if (!IsServer()) return;
  Random& random = world().Rand();
  if (!spawn_area::RollDrops(DropRate, random.Range(0, 100)) || Item.empty()) return;
  const ItemData* item = spawn_area::RegisteredItem(Item[spawn_area::Choose(random, Item.size())].Get());
  if (!item) return;
  const Vector3 at = spawn_area::GroundBelow(world(), transform().Position() + kSearchFrom, Offset);
  // An object copy: the template's own count and tag.
  ItemData::SpawnCopy(world(), item->gameObject(), at, Quaternion::Identity());
}

}  // namespace corvel
