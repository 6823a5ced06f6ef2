/*
 * Links an enabled graphic to its object's RectTransform and works out its drawn colour.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/FieldVisitor.h"

namespace corvel {

void Graphic::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v("color", color);
  v("raycastTarget", raycastTarget);
}

void Graphic::OnEnable() {
  if (RectTransform* rt = RectTransform::Of(gameObject())) rt->graphic_ = this;
}

void Graphic::OnDisable() {
  // Clears the link only while it still points here, so a graphic enabled later keeps its own.
  if (RectTransform* rt = RectTransform::Of(gameObject()); rt && rt->graphic_ == this) rt->graphic_ = nullptr;
}

Color Graphic::DrawColor(float groupAlpha) const {
  Color c = color;
  c *= tint;
  c.a *= groupAlpha;
  return c;
}

}  // namespace corvel
