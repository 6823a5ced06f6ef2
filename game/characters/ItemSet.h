#pragma once
// One wave of a bot's equipment: one item of the set at random, or all of them, and how long
// to wait before the next wave.

#include <vector>

#include "engine/core/Ref.h"

namespace corvel {

class FieldVisitor;
class ItemData;

struct ItemSet {
  std::vector<Ref<ItemData>> Items;
  bool RandomEquipOne = true;
  // Base wait (s) before the next set.
  float NextTime = 60;

  void Fields(FieldVisitor& v);
};

}  // namespace corvel
