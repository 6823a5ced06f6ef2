#pragma once
// How a world's scenes look apart from their objects: the sky the cameras clear to, the ambient
// light every surface gets, and fog. One per world; a scene sets it with a RenderEnvironment.

#include <string_view>

#include "engine/math/Color.h"

namespace corvel {

class FieldVisitor;

enum class FogMode { Off, Linear, Exponential };

std::string_view ToString(FogMode mode);
// Scenes name the mode ("Off", "Linear", "Exponential").
void Visit(FieldVisitor& v, std::string_view name, FogMode& mode);

struct RenderSettings {
  Color skyColor{0.53f, 0.70f, 0.88f, 1};
  // Light every surface receives from all around, intensity included.
  Color ambientLight{0.40f, 0.42f, 0.47f, 1};
  FogMode fog = FogMode::Off;
  Color fogColor{0.70f, 0.78f, 0.86f, 1};
  // Linear fog: none up to fogStart metres from the camera, full at fogEnd.
  float fogStart = 50;
  float fogEnd = 300;
  // Exponential fog: the share of the surface colour left at distance d is exp(-fogDensity * d).
  float fogDensity = 0.01f;

  void Fields(FieldVisitor& v);

  // The current world's settings.
  static RenderSettings& Get();
};

}  // namespace corvel
