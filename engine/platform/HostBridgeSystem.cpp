/*
 * Ties a host bridge to a world's frame loop; the world owns the system, and the system owns the
 * bridge.
 */
#include "engine/platform/HostBridgeSystem.h"

#include "engine/core/World.h"

namespace corvel {

HostBridgeSystem& HostBridgeSystem::Of(World& world) {
  if (auto* system = world.GetSystem<HostBridgeSystem>()) return *system;
  auto system = std::make_unique<HostBridgeSystem>();
  // Taken before the move, which leaves `system` null.
  HostBridgeSystem* raw = system.get();
  world.AddSystem(std::move(system));
  return *raw;
}

HostBridge* HostBridgeSystem::Current() {
  auto* system = CurrentWorld().GetSystem<HostBridgeSystem>();
  return system ? system->Bridge() : nullptr;
}

void HostBridgeSystem::PreUpdate(World& world) {
  // Unscaled time keeps the host's countdowns independent of the game's time scale.
  if (bridge_) bridge_->Poll(world.Time().UnscaledDeltaTime());
}

}  // namespace corvel
