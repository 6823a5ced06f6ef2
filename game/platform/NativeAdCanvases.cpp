#include "game/platform/NativeAdCanvases.h"

#include "engine/core/World.h"

namespace corvel {

NativeAdCanvases& NativeAdCanvases::Of(World& world) { return world.Service<NativeAdCanvases>(); }

}  // namespace corvel
