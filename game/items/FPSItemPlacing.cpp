#include "game/items/FPSItemPlacing.h"

#include "engine/core/FieldVisitor.h"
#include "game/items/ItemData.h"

namespace corvel {

void FPSItemPlacing::Fields(FieldVisitor& v) {
  FPSHandAction::Fields(v);
  v("Item", Item);
  v("ItemIndicator", ItemIndicator);
  v("PlacingNormal", PlacingNormal);
  v("SnapToCenter", SnapToCenter);
  v("SoundPlaced", SoundPlaced);
  v("Ranged", Ranged);
  v("KeyPair", KeyPair);
  v("preplacingObject", preplacingObject);
  v("objectToSnap", objectToSnap);
}

}  // namespace corvel
