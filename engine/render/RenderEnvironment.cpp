/*
 * Copies the component's whole settings struct over the world's on enable; disabling it puts
 * nothing back.
 */
#include "engine/render/RenderEnvironment.h"

#include "engine/core/FieldVisitor.h"
#include "engine/core/World.h"

namespace corvel {

void RenderEnvironment::Fields(FieldVisitor& v) {
  Component::Fields(v);
  settings.Fields(v);
}

void RenderEnvironment::OnEnable() { world().Service<RenderSettings>() = settings; }

}  // namespace corvel
