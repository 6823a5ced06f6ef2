/*
 * Gives held objects their default button behaviour: presses and releases only set and clear the
 * two fire flags, and reloading reports success without doing anything. A subclass can override a
 * press alone and still have its flag cleared by the release here.
 */
#include "game/items/FPSItemEquipment.h"

#include "engine/core/FieldVisitor.h"
#include "engine/render/Renderer.h"

namespace corvel {

void FPSItemEquipment::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v("ItemID", ItemID);
  v("ItemIndex", ItemIndex);
  v("Info", Info);
  v("OnFire1", OnFire1);
  v("OnFire2", OnFire2);
  v("IsVisible", IsVisible);
}

void FPSItemEquipment::Trigger() { OnFire1 = true; }
void FPSItemEquipment::Trigger2() { OnFire2 = true; }
void FPSItemEquipment::OnTriggerRelease() { OnFire1 = false; }
void FPSItemEquipment::OnTrigger2Release() { OnFire2 = false; }
bool FPSItemEquipment::Reload() { return true; }
void FPSItemEquipment::ReloadComplete() {}
void FPSItemEquipment::OnAction() {}

void FPSItemEquipment::Hide(bool visible) {
  IsVisible = visible;
  // Weapons ask every frame; the walk over the renderers is only for a change.
  const int state = visible ? 1 : 0;
  // Starting from -1, the first call matches neither state and so reaches the renderers. Renderers
  // added later are not touched until the requested visibility changes.
  if (renderersShown_ == state) return;
  renderersShown_ = state;
  for (Renderer* r : gameObject().GetComponentsInChildren<Renderer>(true)) r->SetEnabled(visible);
}

void FPSItemEquipment::SetItemID(const std::string& id) { ItemID = id; }

}  // namespace corvel
