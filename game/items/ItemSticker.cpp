/*
 * Works from the children of the sticker's transform and not from ItemIndex, so the answers follow
 * what is actually attached.
 */
#include "game/items/ItemSticker.h"

#include "engine/core/FieldVisitor.h"
#include "engine/core/Transform.h"
#include "engine/render/Renderer.h"
#include "game/items/ItemEquipment.h"

namespace corvel {

void ItemSticker::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v("Index", Index);
  v("equipType", equipType);
  v("Tag", Tag);
  v("RotationOffset", RotationOffset);
  v("ItemIndex", ItemIndex);
  v("IsVisible", IsVisible);
}

void ItemSticker::Visible(bool visible) {
  const Transform& self = transform();
  for (int i = 0; i < self.ChildCount(); ++i)
    for (Renderer* r : self.GetChild(i)->gameObject().GetComponentsInChildren<Renderer>(true)) r->SetEnabled(visible);
  // Records the last call only; nothing here applies it to a model attached later.
  IsVisible = visible;
}

ItemEquipment* ItemSticker::GetEquipped() const {
  // Null can also mean that the first child has no ItemEquipment, so it is not the same as
  // IsEmpty.
  if (transform().ChildCount() == 0) return nullptr;
  return transform().GetChild(0)->gameObject().GetComponent<ItemEquipment>();
}

bool ItemSticker::IsEmpty() const { return transform().ChildCount() == 0; }

}  // namespace corvel
