#include "game/items/FPSItemThrow.h"

#include "engine/core/FieldVisitor.h"
#include "game/items/ItemData.h"

namespace corvel {

void FPSItemThrow::Fields(FieldVisitor& v) {
  FPSHandAction::Fields(v);
  v("Item", Item);
  v("Force1", Force1);
  v("Force2", Force2);
  v("SoundThrow", SoundThrow);
  v("throwType", throwType);
}

}  // namespace corvel
