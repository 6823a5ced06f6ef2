/*
 * Gives light types their text names, lists a light's fields for a visitor, and keeps the light in
 * the world's RenderRegistry from OnEnable to OnDisable.
 */
#include "engine/render/Light.h"

#include "engine/core/EnumNames.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/World.h"
#include "engine/render/RenderRegistry.h"

namespace corvel {

namespace {

// ToString and Visit share this table, so a name that is printed is also one that is read.
constexpr EnumNames<LightType, 2> kTypeNames{{
    {LightType::Directional, "Directional"},
    {LightType::Point, "Point"},
}};

}  // namespace

std::string_view ToString(LightType type) { return EnumName(type, kTypeNames); }

void Visit(FieldVisitor& v, std::string_view name, LightType& type) {
  VisitEnumByName(v, name, type, kTypeNames, "light type");
}

void Light::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v("lightType", type);
  v("color", color);
  v("intensity", intensity);
  v("range", range);
}

void Light::OnEnable() { world().Service<RenderRegistry>().Add(this); }
void Light::OnDisable() { world().Service<RenderRegistry>().Remove(this); }

}  // namespace corvel
