#pragma once
// What the renderer draws with, kept as it changes instead of searched for every frame: the mesh
// renderers, line renderers and lights that are enabled on active objects, in the order they
// came, and the cameras in the order their objects were made. One per world.

#include <vector>

namespace corvel {

class Camera;
class Light;
class LineRenderer;
class MeshRenderer;
class ParticleSystem;
class TextMesh;

class RenderRegistry {
public:
  void Add(MeshRenderer* renderer);
  void Remove(MeshRenderer* renderer);
  void Add(Camera* camera);
  void Remove(Camera* camera);
  void Add(Light* light);
  void Remove(Light* light);
  void Add(LineRenderer* renderer);
  void Remove(LineRenderer* renderer);
  void Add(TextMesh* text);
  void Remove(TextMesh* text);
  void Add(ParticleSystem* particles);
  void Remove(ParticleSystem* particles);

  const std::vector<MeshRenderer*>& Renderers() const { return renderers_; }
  const std::vector<Camera*>& Cameras() const { return cameras_; }
  const std::vector<Light*>& Lights() const { return lights_; }
  const std::vector<LineRenderer*>& LineRenderers() const { return lineRenderers_; }
  const std::vector<TextMesh*>& Texts() const { return texts_; }
  const std::vector<ParticleSystem*>& ParticleSystems() const { return particleSystems_; }

private:
  std::vector<MeshRenderer*> renderers_;
  std::vector<Camera*> cameras_;
  std::vector<Light*> lights_;
  std::vector<LineRenderer*> lineRenderers_;
  std::vector<TextMesh*> texts_;
  std::vector<ParticleSystem*> particleSystems_;
};

}  // namespace corvel
