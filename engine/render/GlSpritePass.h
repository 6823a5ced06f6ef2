#pragma once
// The OpenGL backend's sprites: textured from the atlas, tinted, blended, depth-tested against
// the view's meshes without writing depth. Needs the backend's context current for its whole life.

#include <span>

#include "engine/render/RenderBackend.h"

namespace corvel {

class GlSpritePass {
public:
  void Draw(const RenderView& view, std::span<const SpriteDraw> sprites, const SpriteAtlas& atlas);
};

}  // namespace corvel
