#include "engine/render/Light.h"

#include "engine/core/FieldVisitor.h"
#include "engine/core/World.h"
#include "engine/render/RenderRegistry.h"

namespace corvel {

void Light::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v("color", color);
  v("intensity", intensity);
}

void Light::OnEnable() { world().Service<RenderRegistry>().Add(this); }
void Light::OnDisable() { world().Service<RenderRegistry>().Remove(this); }

}  // namespace corvel
