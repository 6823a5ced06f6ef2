#pragma once
// A directional light (the sun): parallel rays along its transform's forward. The renderer lights
// every surface with the brightest enabled one; the others wait for their turn.

#include "engine/core/Component.h"
#include "engine/math/Color.h"

namespace corvel {

class Light : public Component {
public:
  Color color = Color::White();
  float intensity = 1;

  void Fields(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace corvel
