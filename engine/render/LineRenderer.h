#pragma once
// A polyline in one colour: weapon tracers, aim guides. `positions` are in the object's space
// (moving, turning and scaling with it) unless `useWorldSpace`; `loop` joins the last point back
// to the first. Drawn by the cameras that draw its object's layer, one pixel wide, unlit.

#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "engine/render/Renderer.h"
#include "engine/render/RenderBackend.h"

namespace corvel {

class LineRenderer : public Renderer {
public:
  std::vector<Vector3> positions;
  bool useWorldSpace = false;
  Color color = Color::White();
  bool loop = false;

  void Fields(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;

  // Its segments in the world, appended to `out`.
  void AppendSegments(std::vector<LineDraw>& out) const;
};

}  // namespace corvel
