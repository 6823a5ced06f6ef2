#pragma once
// The OpenGL 3.3 core backend: one shader (flat colour, one sun, ambient light, fog), the meshes
// built in code once per kind and kept on the GPU, per-draw uniforms, draws grouped by mesh.
// It needs its context current on the calling thread for its whole life, destruction included;
// the window makes that context. Engine space is left-handed like GL's clip space, so nothing is
// mirrored; the meshes' outward faces are clockwise on screen.

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/GlLinePass.h"
#include "engine/render/GlSpritePass.h"
#include "engine/render/RenderBackend.h"

namespace corvel {

class GlRenderBackend final : public RenderBackend {
public:
  // Null, with `error` saying why, when the current context is older than 3.3 or the shader does
  // not build.
  static std::unique_ptr<GlRenderBackend> Create(std::string& error);
  ~GlRenderBackend() override;
  GlRenderBackend(const GlRenderBackend&) = delete;
  GlRenderBackend& operator=(const GlRenderBackend&) = delete;

  void BeginFrame(int width, int height) override;
  void DrawView(const RenderView& view, std::span<const DrawCall> draws) override;
  void DrawLines(const RenderView& view, std::span<const LineDraw> lines) override;
  void DrawSprites(const RenderView& view, std::span<const SpriteDraw> sprites, const SpriteAtlas& atlas) override;
  void EndFrame() override;
  bool ReadPixels(Image& out) override;

  // Meshes built so far (one per kind, and per ratio for capsules).
  size_t CachedMeshes() const { return meshes_.size(); }

private:
  GlRenderBackend() = default;

  struct GpuMesh {
    unsigned vao = 0, vbo = 0, ibo = 0;
    int indexCount = 0;
  };
  struct Uniforms {
    int model = -1, normal = -1, viewProjection = -1, color = -1;
    int sunDirection = -1, sunColor = -1, ambient = -1, cameraPosition = -1;
    int fogMode = -1, fogColor = -1, fogRange = -1, fogDensity = -1;
  };

  bool Build(std::string& error);
  const GpuMesh& MeshFor(MeshKey key);

  unsigned program_ = 0;
  Uniforms u_;
  std::unordered_map<uint32_t, GpuMesh> meshes_;
  std::vector<uint32_t> order_;  // reused: draw indices sorted by mesh
  int width_ = 0, height_ = 0;
  GlLinePass lines_;
  GlSpritePass sprites_;
};

}  // namespace corvel
