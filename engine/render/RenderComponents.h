#pragma once
// Registers the component types of the render module for scenes and templates.

namespace corvel {

class ComponentRegistry;

void RegisterRenderComponents(ComponentRegistry& registry);

}  // namespace corvel
