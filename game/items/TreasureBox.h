#pragma once
// A box that, when broken, may leave one random item of its list on the ground below it.

#include <vector>

#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"
#include "game/characters/DamageManager.h"

namespace corvel {

class ItemData;

class TreasureBox : public DamageManager {
public:
  // Chance of a drop, 0..1.
  float DropRate = 1;
  std::vector<Ref<ItemData>> Item;
  Vector3 Offset{0, 0.1f, 0};

  void Fields(FieldVisitor& v) override;
  const net::NetOperationTable& Operations() const override { return net::NetOperationTable::Of<TreasureBox>(); }

  // The drop (server), then the base hook (every peer).
  void OnThisThingDead() override;
  // Server: rolls for a drop and, on success, spawns one item of Item, chosen uniformly, with its
  // template's own count and tag on the ground below the box.
  void Spawn();
};

}  // namespace corvel
