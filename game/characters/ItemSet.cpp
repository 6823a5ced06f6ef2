/*
 * Passes a set's items, pick mode and wait to the engine's field visitor.
 */
#include "game/characters/ItemSet.h"

#include "engine/core/FieldVisitor.h"
#include "game/items/ItemData.h"

namespace corvel {

void ItemSet::Fields(FieldVisitor& v) {
  v("Items", Items);
  v("RandomEquipOne", RandomEquipOne);
  v("NextTime", NextTime);
}

}  // namespace corvel
