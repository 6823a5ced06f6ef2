/*
 * Ties the render settings to scene fields and to the current world. One table of fog names serves
 * both ToString and the scene visitor, so the two cannot drift apart.
 */
#include "engine/render/RenderSettings.h"

#include <array>
#include <string>
#include <utility>

#include "engine/core/EnumNames.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace corvel {

namespace {

constexpr EnumNames<FogMode, 3> kFogNames{{
    {FogMode::Off, "Off"},
    {FogMode::Linear, "Linear"},
    {FogMode::Exponential, "Exponential"},
}};

}  // namespace

std::string_view ToString(FogMode mode) { return EnumName(mode, kFogNames); }

void Visit(FieldVisitor& v, std::string_view name, FogMode& mode) {
  VisitEnumByName(v, name, mode, kFogNames, "fog mode");
}

// RenderEnvironment passes its own visitor on to this, so these names share one flat set with the
// fields of Component.
void RenderSettings::Fields(FieldVisitor& v) {
  v("skyColor", skyColor);
  v("ambientLight", ambientLight);
  v("fog", fog);
  v("fogColor", fogColor);
  v("fogStart", fogStart);
  v("fogEnd", fogEnd);
  v("fogDensity", fogDensity);
}

RenderSettings& RenderSettings::Get() { return CurrentWorld().Service<RenderSettings>(); }

}  // namespace corvel
