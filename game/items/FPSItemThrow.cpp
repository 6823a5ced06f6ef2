/*
 * Both buttons funnel into Press, which records the throw type before the base class carries out
 * the press. OnAction then picks the force by that type, sends the throw request through the
 * character and spends one item.
 */
#include "game/items/FPSItemThrow.h"

#include "engine/core/FieldVisitor.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "game/characters/CharacterSystem.h"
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

void FPSItemThrow::Trigger() { Press(OnFire1, 0); }

void FPSItemThrow::Trigger2() { Press(OnFire2, 1); }

void FPSItemThrow::Press(bool& held, int type) {
  // The type changes only when this press is accepted, so a refused one cannot alter the force
  // OnAction will read.
  if (ReadyToAct(held)) throwType = type;
  ActOnPress(held);
}

void FPSItemThrow::OnAction() {
  const Transform* pointer = RayPointer();
  if (!Item || !character || !pointer) return;
  const Vector3 forward = pointer->Forward();
  character->CmdRequestThrowObject(pointer->Position() + forward, pointer->Rotation(), ItemID,
                                   forward * (throwType == 0 ? Force1 : Force2));
  PlayOnce(SoundThrow);
  SpendItemUsed();
}

}  // namespace corvel
