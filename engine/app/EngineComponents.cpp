/*
 * Fills one registry by passing it to each engine module's own registration function, so a
 * component type added inside a module needs no change here; a new module needs its header and one
 * more call.
 */
#include "engine/app/EngineComponents.h"

#include "engine/anim/AnimComponents.h"
#include "engine/audio/AudioComponents.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/nav/NavComponents.h"
#include "engine/net/NetComponents.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/render/RenderComponents.h"
#include "engine/ui/CanvasComponents.h"

namespace corvel {

void RegisterEngineComponents(ComponentRegistry& registry) {
  net::RegisterNetComponents(registry);
  RegisterRenderComponents(registry);
  RegisterPhysicsComponents(registry);
  RegisterNavComponents(registry);
  RegisterAudioComponents(registry);
  RegisterAnimComponents(registry);
  RegisterCanvasComponents(registry);
}

}  // namespace corvel
