#pragma once
// The OpenGL backend's lines: unlit, blended by their alpha, depth-tested against the view's
// meshes, not writing depth. Its shader and buffer are made on the first draw; the buffer is
// reused from draw to draw and grows to the largest count seen. Needs the backend's context
// current for its whole life, destruction included.

#include <span>
#include <vector>

#include "engine/render/RenderBackend.h"

namespace corvel {

class GlLinePass {
public:
  GlLinePass() = default;
  ~GlLinePass();
  GlLinePass(const GlLinePass&) = delete;
  GlLinePass& operator=(const GlLinePass&) = delete;

  void Draw(const RenderView& view, std::span<const LineDraw> lines);

  // Vertices the buffer holds room for (two per line).
  size_t Capacity() const { return capacity_; }

private:
  struct Vertex {
    float x, y, z;
    float r, g, b, a;
  };

  bool Build();

  unsigned program_ = 0;
  unsigned vao_ = 0, vbo_ = 0;
  int viewProjection_ = -1;
  bool failed_ = false;  // the shader did not build: draw nothing, say so once
  size_t capacity_ = 0;
  std::vector<Vertex> vertices_;  // reused
};

}  // namespace corvel
