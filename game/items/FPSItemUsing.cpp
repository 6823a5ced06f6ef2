/*
 * A press, or Start when AutoUse is set, leads through the base class to OnAction. That spends one
 * item, creates the effect under the character, plays the sound and returns to the previous
 * primary.
 */
#include "game/items/FPSItemUsing.h"

#include "engine/core/FieldVisitor.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "game/characters/CharacterSystem.h"
#include "game/items/CharacterInventory.h"
#include "game/items/ItemData.h"

namespace corvel {

void FPSItemUsing::Fields(FieldVisitor& v) {
  FPSHandAction::Fields(v);
  v("Item", Item);
  v("AutoUse", AutoUse);
  v("SoundUse", SoundUse);
}

void FPSItemUsing::Start() {
  FPSHandAction::Start();
  if (AutoUse) {
    Use();
    LogInfo("Using");
  }
}

void FPSItemUsing::Trigger() { ActOnPress(OnFire1); }

void FPSItemUsing::Use() { Act(); }

void FPSItemUsing::OnAction() {
  if (!Item || !ItemUsed || InfinityAmmo || !character) return;
  // Spending comes before creating, so a failed spend leaves no effect, no sound and no change of
  // equipment.
  if (!SpendItemUsed()) return;
  const Transform& self = transform();
  world().Instantiate(*Item, self.Position(), self.Rotation(), &character->transform());
  PlayOnce(SoundUse);
  if (CharacterInventory* inventory = Inventory()) inventory->EquipPreviousPrimary();
}

}  // namespace corvel
