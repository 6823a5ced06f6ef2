#pragma once

namespace corvel {

class ComponentRegistry;

// The canvas's components: rect transforms, canvases, scalers, groups, masks and widgets.
void RegisterCanvasComponents(ComponentRegistry& registry);

}  // namespace corvel
