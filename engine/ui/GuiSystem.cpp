/*
 * Runs the GUI pass of a world between the components' OnGUI calls and a replaceable backend. A
 * null backend stands in whenever no other is set, so Render can use backend_ unchecked.
 */
#include "engine/ui/GuiSystem.h"

#include "engine/core/World.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Gui.h"
#include "engine/ui/NullGuiBackend.h"

namespace corvel {

GuiSystem& GuiSystem::Of(World& world) {
  if (auto* system = world.GetSystem<GuiSystem>()) return *system;
  RenderSystem::Of(world);
  auto system = std::make_unique<GuiSystem>();
  GuiSystem* raw = system.get();
  world.AddSystem(std::move(system));
  return *raw;
}

GuiSystem::GuiSystem() : backend_(std::make_unique<NullGuiBackend>()) {}

GuiSystem::~GuiSystem() = default;

void GuiSystem::SetBackend(std::unique_ptr<GuiBackend> backend) {
  backend_ = backend ? std::move(backend) : std::make_unique<NullGuiBackend>();
}

void GuiSystem::Render(World& world) {
  Gui& gui = world.Service<Gui>();
  // The backend must be set before RunGUI, because labels are measured as they are made.
  gui.BeginFrame(backend_.get());
  world.RunGUI();
  gui.EndFrame();
  backend_->Draw(gui.Labels());
}

void GuiSystem::Shutdown(World&) { backend_ = std::make_unique<NullGuiBackend>(); }

}  // namespace corvel
