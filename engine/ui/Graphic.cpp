#include "engine/ui/Graphic.h"

#include "engine/core/FieldVisitor.h"

namespace corvel {

void Graphic::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v("color", color);
  v("raycastTarget", raycastTarget);
}

Color Graphic::DrawColor(float groupAlpha) const {
  Color c = color;
  c *= tint;
  c.a *= groupAlpha;
  return c;
}

}  // namespace corvel
