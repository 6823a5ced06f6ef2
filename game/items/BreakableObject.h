#pragma once
// A world object that breaks (a crate, a barrel) and leaves one entry of its drop table behind.

#include <vector>

#include "engine/core/FieldVisitor.h"
#include "engine/core/Ref.h"
#include "game/characters/DamageManager.h"
#include "game/items/ItemData.h"

namespace corvel {

// A number of one item kind dropped together.
struct DropInstance {
  Ref<ItemData> Item;
  int Number = 1;

  void Fields(FieldVisitor& v) {
    v("Item", Item);
    v("Number", Number);
  }
};

class BreakableObject : public DamageManager {
public:
  std::vector<DropInstance> Drops;

  void Fields(FieldVisitor& v) override;
  const net::NetOperationTable& Operations() const override { return net::NetOperationTable::Of<BreakableObject>(); }

  // Server: one entry of Drops, chosen uniformly, lies where the object stood; then the base hook
  // (every peer).
  void OnThisThingDead() override;
};

}  // namespace corvel
