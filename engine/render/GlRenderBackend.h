#pragma once
// The OpenGL 3.3 core backend: one shader (flat colour, one sun, a few point lights, ambient
// light, fog), the meshes built in code once per kind and kept on the GPU. A view's draws are grouped by mesh, one
// instanced draw call per group: each draw's model matrix, normal matrix and colour are instance
// attributes, in one buffer rewritten for every view.
// It needs its context current on the calling thread for its whole life, destruction included;
// the window makes that context. Engine space is left-handed like GL's clip space, so nothing is
// mirrored; the meshes' outward faces are clockwise on screen.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/GlCanvasPass.h"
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
  void DrawCanvas(const CanvasFrame& frame) override;
  void EndFrame() override;
  bool ReadPixels(Image& out) override;

  // The instance buffer's first size, in draws; it doubles when a view needs more.
  static constexpr size_t kFirstInstances = 256;

  // Meshes built so far (one per kind, and per ratio for capsules).
  size_t CachedMeshes() const { return meshes_.size(); }
  // Draw calls of the last frame's canvas.
  int CanvasDrawCalls() const { return canvas_.DrawCalls(); }

private:
  GlRenderBackend() = default;

  struct GpuMesh {
    unsigned vao = 0, vbo = 0, ibo = 0;
    int indexCount = 0;
  };
  struct Uniforms {
    int viewProjection = -1;
    int sunDirection = -1, sunColor = -1, ambient = -1, cameraPosition = -1;
    int fogMode = -1, fogColor = -1, fogRange = -1, fogDensity = -1;
    int pointCount = -1, pointPositionRange = -1, pointColor = -1;
  };
  // One draw as the vertex shader reads it, column-major like the uniforms it replaces.
  struct Instance {
    float model[16];
    float normal[9];
    float color[4];
  };
  // A run of instances_ drawing one mesh.
  struct Group {
    MeshKey mesh;
    unsigned vao = 0;
    int indexCount = 0;
    size_t first = 0, count = 0;
  };

  bool Build(std::string& error);
  const GpuMesh& MeshFor(MeshKey key);
  // Points the bound VAO's instance attributes at instance `first` of the instance buffer.
  static void PointInstances(size_t first);

  unsigned program_ = 0;
  Uniforms u_;
  std::unordered_map<uint32_t, GpuMesh> meshes_;
  std::vector<uint32_t> order_;  // reused: draw indices sorted by mesh
  std::vector<Instance> instances_;  // reused: the view's instances, in order_'s order
  std::vector<Group> groups_;        // reused
  unsigned instanceVbo_ = 0;
  size_t instanceCapacity_ = 0;  // in instances; 0 until the first view draws
  int width_ = 0, height_ = 0;
  GlLinePass lines_;
  GlSpritePass sprites_;
  GlCanvasPass canvas_;
};

}  // namespace corvel
