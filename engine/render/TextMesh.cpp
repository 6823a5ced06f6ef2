#include "engine/render/TextMesh.h"

#include "engine/core/FieldVisitor.h"

namespace corvel {

void TextMesh::Fields(FieldVisitor& v) {
  Renderer::Fields(v);
  v("text", text);
  v("color", color);
  v("size", size);
}

}  // namespace corvel
