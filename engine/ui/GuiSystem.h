#pragma once
// The interface pass of a world, last in its frame: each frame it starts the GUI's frame, runs
// every component's OnGUI (World::RunGUI) and hands the labels they made to its backend. The
// backend is the null one until the program gives the world a window.

#include <memory>

#include "engine/core/WorldSystem.h"
#include "engine/ui/GuiBackend.h"

namespace corvel {

class GuiSystem final : public WorldSystem {
public:
  // The world's GUI system, made (with the null backend) and added on first use, after the
  // render system (added first if need be): systems run in the order added, and the interface
  // goes over the world's frame.
  static GuiSystem& Of(World& world);

  GuiSystem();
  ~GuiSystem() override;

  void SetBackend(std::unique_ptr<GuiBackend> backend);
  GuiBackend& Backend() { return *backend_; }

  void Render(World& world) override;
  // Lets go of the backend while the window that holds its context is still there.
  void Shutdown(World& world) override;

private:
  std::unique_ptr<GuiBackend> backend_;
};

}  // namespace corvel
