/*
 * Enters the render module's component types in the registry it is given, one Register call per
 * type; it keeps no state of its own, so the result lives entirely in that registry.
 */
#include "engine/render/RenderComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderEnvironment.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextMesh.h"

namespace corvel {

void RegisterRenderComponents(ComponentRegistry& registry) {
  registry.Register<Camera>();
  registry.Register<Light>();
  registry.Register<LineRenderer>();
  registry.Register<MeshRenderer>();
  registry.Register<ParticleSystem>();
  registry.Register<RenderEnvironment>();
  registry.Register<Renderer>();
  registry.Register<TextMesh>();
}

}  // namespace corvel
