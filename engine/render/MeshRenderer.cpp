/*
 * Lists the mesh kind, size and colour for a field visitor, and keeps the component in the
 * RenderRegistry while it is enabled.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/FieldVisitor.h"
#include "engine/core/World.h"
#include "engine/render/RenderRegistry.h"

namespace corvel {

void MeshRenderer::Fields(FieldVisitor& v) {
  Renderer::Fields(v);
  v("mesh", mesh);
  v("size", size);
  v("color", color);
}

void MeshRenderer::OnEnable() { world().Service<RenderRegistry>().Add(this); }
void MeshRenderer::OnDisable() { world().Service<RenderRegistry>().Remove(this); }

}  // namespace corvel
