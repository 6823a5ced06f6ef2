/*
 * Turns a list of points into world-space segments and keeps the component in the RenderRegistry
 * while it is enabled, where LineCollector finds it.
 */
#include "engine/render/LineRenderer.h"

#include "engine/core/FieldVisitor.h"
#include "engine/core/World.h"
#include "engine/render/RenderRegistry.h"

namespace corvel {

void LineRenderer::Fields(FieldVisitor& v) {
  Renderer::Fields(v);
  v("positions", positions);
  v("useWorldSpace", useWorldSpace);
  v("color", color);
  v("loop", loop);
}

void LineRenderer::OnEnable() { world().Service<RenderRegistry>().Add(this); }
void LineRenderer::OnDisable() { world().Service<RenderRegistry>().Remove(this); }

// Each point is transformed once, with `previous` and `first` carried along. Four points give
// three segments, or four with `loop`; fewer than two give none.
void LineRenderer::AppendSegments(std::vector<LineDraw>& out) const {
  const size_t count = positions.size();
  if (count < 2) return;
  const Matrix4x4& toWorld = transform().LocalToWorldMatrix();
  auto at = [&](size_t i) { return useWorldSpace ? positions[i] : toWorld.MultiplyPoint3x4(positions[i]); };
  const Vector3 first = at(0);
  Vector3 previous = first;
  for (size_t i = 1; i < count; ++i) {
    const Vector3 next = at(i);
    out.push_back({previous, next, color});
    previous = next;
  }
  // Two points already are the whole loop.
  if (loop && count > 2) out.push_back({previous, first, color});
}

}  // namespace corvel
