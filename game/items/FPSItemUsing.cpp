#include "game/items/FPSItemUsing.h"

#include "engine/core/FieldVisitor.h"
#include "game/items/ItemData.h"

namespace corvel {

void FPSItemUsing::Fields(FieldVisitor& v) {
  FPSHandAction::Fields(v);
  v("Item", Item);
  v("AutoUse", AutoUse);
  v("SoundUse", SoundUse);
}

}  // namespace corvel
