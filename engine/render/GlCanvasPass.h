#pragma once
// The OpenGL backend's canvas: every run of the frame's quads is one draw call with its texture
// (RGBA, multiplied by the vertex colour) and, when clipped, a scissor. Pixels map straight to
// the viewport, no depth, alpha blended. Textures go to the GPU on first use and again when their
// version changes; one not drawn for a while is let go. Needs the backend's context current for
// its whole life.

#include <cstdint>
#include <unordered_map>

#include "engine/render/CanvasDraw.h"

namespace corvel {

class GlCanvasPass {
public:
  GlCanvasPass() = default;
  ~GlCanvasPass();
  GlCanvasPass(const GlCanvasPass&) = delete;
  GlCanvasPass& operator=(const GlCanvasPass&) = delete;

  void Draw(const CanvasFrame& frame);

  // Of the last frame.
  int DrawCalls() const { return drawCalls_; }
  size_t Textures() const { return textures_.size(); }

private:
  struct GpuTexture {
    unsigned name = 0;
    uint64_t version = 0;
    int width = 0, height = 0;
    uint64_t lastFrame = 0;
  };

  bool Build();
  unsigned TextureFor(const CanvasTexture& texture);

  unsigned program_ = 0;
  unsigned vao_ = 0, vbo_ = 0;
  unsigned white_ = 0;
  int screenUniform_ = -1, textureUniform_ = -1;
  bool failed_ = false;
  size_t capacity_ = 0;
  uint64_t frame_ = 0;
  int drawCalls_ = 0;
  std::unordered_map<uint64_t, GpuTexture> textures_;
};

}  // namespace corvel
