#pragma once
// The on-screen test shop: one row per item (its icon, its name and a "Buy" button), drawn with
// the immediate-mode interface. Buying puts one of the item into the playing character's
// inventory on this device, free of charge: a tool for trying items out, not a trade.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace corvel {

class ItemData;

class ItemShop : public Component {
public:
  std::vector<Ref<ItemData>> Items;

  void Fields(FieldVisitor& v) override;
  void OnGUI() override;

  void Buy(ItemData* item);
};

}  // namespace corvel
