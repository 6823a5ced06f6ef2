/*
 * Hands a visitor the base Renderer's fields first, then the text's own.
 */
#include "engine/render/Text3D.h"

#include "engine/core/FieldVisitor.h"

namespace corvel {

void Text3D::Fields(FieldVisitor& v) {
  Renderer::Fields(v);
  v("text", text);
  v("color", color);
  v("size", size);
}

}  // namespace corvel
