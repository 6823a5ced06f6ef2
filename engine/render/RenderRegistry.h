#pragma once
// What the renderer draws with, kept as it changes instead of searched for every frame: the mesh
// renderers and lights that are enabled on active objects, in the order they came. One per world.

#include <vector>

namespace corvel {

class Light;
class MeshRenderer;

class RenderRegistry {
public:
  void Add(MeshRenderer* renderer);
  void Remove(MeshRenderer* renderer);
  void Add(Light* light);
  void Remove(Light* light);

  const std::vector<MeshRenderer*>& Renderers() const { return renderers_; }
  const std::vector<Light*>& Lights() const { return lights_; }

private:
  std::vector<MeshRenderer*> renderers_;
  std::vector<Light*> lights_;
};

}  // namespace corvel
