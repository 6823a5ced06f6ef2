#pragma once
// A light. Directional (the sun): parallel rays along its transform's forward; the renderer lights
// every surface with the brightest enabled one and the others wait for their turn. Point: light
// from its position that fades to nothing at `range` metres (muzzle flashes, blasts, lamps); each
// view takes the few nearest its camera.

#include <string_view>

#include "engine/core/Component.h"
#include "engine/math/Color.h"

namespace corvel {

enum class LightType { Directional, Point };

std::string_view ToString(LightType type);
void Visit(FieldVisitor& v, std::string_view name, LightType& type);

class Light : public Component {
public:
  LightType type = LightType::Directional;
  Color color = Color::White();
  float intensity = 1;
  // Point lights only: the distance at which the light has faded out.
  float range = 10;

  void Fields(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace corvel
