/*
 * Rolls whether anything drops, picks one entry of Item at random and spawns it on the ground
 * below a random point.
 */
#include "game/items/ItemDropAfterDead.h"

#include "engine/core/FieldVisitor.h"
#include "engine/core/World.h"
#include "game/items/ItemData.h"
#include "game/items/SpawnArea.h"

namespace corvel {

void ItemDropAfterDead::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v("DropRate", DropRate);
  v("Item", Item);
  v("DropNum", DropNum);
  v("Offset", Offset);
}

// A DropNum that is too short is replaced whole, not padded: with three items, {5} becomes {1, 1,
// 1}.
void ItemDropAfterDead::Start() {
  // A list at least as long as Item is the content's own, whatever its values.
  if (DropNum.size() < Item.size()) DropNum.assign(Item.size(), 1);
}

void ItemDropAfterDead::DropItem() {
  if (Item.empty()) return;
  Random& random = world().Rand();
  if (!spawn_area::RollDrops(DropRate, random.Range(0, 100))) return;
  const size_t i = spawn_area::Choose(random, Item.size());
  const ItemData* item = spawn_area::RegisteredItem(Item[i].Get());
  // An entry without a registered item drops nothing, even after a winning roll.
  if (!item) return;
  // The fallback covers a drop that comes before Start has filled the list.
  const int num = i < DropNum.size() ? DropNum[i] : 1;
  const Vector3 at = spawn_area::GroundBelow(world(), spawn_area::RandomPoint(transform(), random), Offset);
  ItemData::SpawnDrop(*item, at, Quaternion::Identity(), item->NumTag, num);
}

}  // namespace corvel
