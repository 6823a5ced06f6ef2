#pragma once
// A number of one item kind: starting items of an inventory, item sets of bots.

#include "engine/core/FieldVisitor.h"
#include "engine/core/Ref.h"
#include "game/items/ItemData.h"

namespace corvel {

struct ItemDataPackage {
  Ref<ItemData> item;
  int Num = 1;

  void Fields(FieldVisitor& v) {
    v("item", item);
    v("Num", Num);
  }
};

}  // namespace corvel
