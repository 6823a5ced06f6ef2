#pragma once
// The OpenGL backend's lines: unlit, depth-tested against the view's meshes, not writing depth.
// Needs the backend's context current for its whole life.

#include <span>

#include "engine/render/RenderBackend.h"

namespace corvel {

class GlLinePass {
public:
  void Draw(const RenderView& view, std::span<const LineDraw> lines);
};

}  // namespace corvel
