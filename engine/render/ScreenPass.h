#pragma once
// A pass the render system runs after every camera's view, in the same frame: the screen canvas.
// It lives in a layer above the renderer, which knows it only through this interface.

namespace corvel {

class RenderBackend;
class World;

class ScreenPass {
public:
  virtual ~ScreenPass() = default;
  virtual void Draw(World& world, RenderBackend& backend, int width, int height) = 0;
};

}  // namespace corvel
