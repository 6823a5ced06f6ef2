#pragma once
// An engine subsystem that a world steps at fixed points of its frame (physics, network,
// input, rendering). Systems run in the order they were added.

namespace corvel {

class World;

class WorldSystem {
public:
  virtual ~WorldSystem() = default;
  // After every FixedUpdate of a fixed step.
  virtual void FixedStep(World&) {}
  // After the fixed steps, before Update: network dispatch, input.
  virtual void PreUpdate(World&) {}
  // After LateUpdate.
  virtual void LateUpdate(World&) {}
  // Last in the frame.
  virtual void Render(World&) {}
  // While the world shuts down, before its objects go.
  virtual void Shutdown(World&) {}
};

}  // namespace corvel
