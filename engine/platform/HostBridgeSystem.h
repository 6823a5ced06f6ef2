#pragma once
// A world's host bridge: owns it and polls it once per frame, before Update, with the frame's
// real duration, so host events reach game code on the main thread like input does.

#include <memory>

#include "engine/core/WorldSystem.h"
#include "engine/platform/HostBridge.h"

namespace corvel {

class HostBridgeSystem : public WorldSystem {
public:
  // The world's system, made (with no bridge) on first use.
  static HostBridgeSystem& Of(World& world);
  // The current world's bridge, or null when none is installed.
  static HostBridge* Current();

  // Replaces the bridge; the old one goes at once.
  void Install(std::unique_ptr<HostBridge> bridge) { bridge_ = std::move(bridge); }
  HostBridge* Bridge() const { return bridge_.get(); }

  void PreUpdate(World& world) override;
  void Shutdown(World&) override { bridge_.reset(); }

private:
  std::unique_ptr<HostBridge> bridge_;
};

}  // namespace corvel
