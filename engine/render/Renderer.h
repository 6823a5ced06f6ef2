#pragma once
// Base of everything that draws an object (meshes, particles, 3-D text): a disabled renderer
// draws nothing. A plain Renderer draws nothing either; MeshRenderer is the one that shows.

#include "engine/core/Component.h"

namespace corvel {

class Renderer : public Component {
public:
  // Drawn this frame: enabled and on an object active in the hierarchy.
  bool IsVisible() const;
};

}  // namespace corvel
