#pragma once
// A scene camera that rocks slowly to and fro (menus, showcases).

#include "engine/core/Component.h"
#include "engine/math/Vector3.h"

namespace corvel {

class CameraSwing : public Component {
public:
  // Degrees per axis at the top of the swing.
  Vector3 Speed{0, 0.01f, 0};

  void Fields(FieldVisitor& v) override;
  void Update() override;
};

}  // namespace corvel
