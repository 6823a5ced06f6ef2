#include "engine/render/RenderSettings.h"

#include <array>
#include <string>
#include <utility>

#include "engine/core/FieldVisitor.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace corvel {

namespace {

constexpr std::array<std::pair<FogMode, std::string_view>, 3> kFogNames{{
    {FogMode::Off, "Off"},
    {FogMode::Linear, "Linear"},
    {FogMode::Exponential, "Exponential"},
}};

}  // namespace

std::string_view ToString(FogMode mode) {
  for (const auto& [m, n] : kFogNames)
    if (m == mode) return n;
  return "?";
}

void Visit(FieldVisitor& v, std::string_view name, FogMode& mode) {
  std::string text(ToString(mode));
  v.String(name, text);
  if (!v.IsReading()) return;
  for (const auto& [m, n] : kFogNames) {
    if (n == text) {
      mode = m;
      return;
    }
  }
  LogWarning(Str("Field '", name, "': unknown fog mode '", text, "' (Off, Linear or Exponential); keeping ", ToString(mode)));
}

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
