#pragma once
// Draws one mesh built in code, in one flat colour, lit by the sun and the ambient light.
// `size` is the object's extent along its local axes before scale (see Mesh for each kind).

#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

namespace corvel {

class MeshRenderer : public Renderer {
public:
  MeshKind mesh = MeshKind::Box;
  Vector3 size = Vector3::One();
  Color color = Color::White();

  void Fields(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace corvel
