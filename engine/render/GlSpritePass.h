#pragma once
// The OpenGL backend's sprites: textured from the atlas, tinted, fogged like the meshes, blended
// by their alpha (atlas coverage × tint alpha), depth-tested against the view's meshes without
// writing depth, both faces drawn. The atlas goes to the GPU as one red-channel texture, again
// only when its version changes. Shader, texture and buffer are made on the first draw; the
// buffer is reused from draw to draw and grows to the largest count seen. Needs the backend's
// context current for its whole life, destruction included.

#include <cstdint>
#include <span>
#include <vector>

#include "engine/render/RenderBackend.h"

namespace corvel {

class GlSpritePass {
public:
  GlSpritePass() = default;
  ~GlSpritePass();
  GlSpritePass(const GlSpritePass&) = delete;
  GlSpritePass& operator=(const GlSpritePass&) = delete;

  void Draw(const RenderView& view, std::span<const SpriteDraw> sprites, const SpriteAtlas& atlas);

  // Vertices the buffer holds room for (six per sprite), and atlas uploads so far.
  size_t Capacity() const { return capacity_; }
  int Uploads() const { return uploads_; }

private:
  struct Vertex {
    float x, y, z;
    float u, v;
    uint8_t r, g, b, a;
  };
  struct Uniforms {
    int viewProjection = -1, atlas = -1, cameraPosition = -1;
    int fogMode = -1, fogColor = -1, fogRange = -1, fogDensity = -1;
  };

  bool Build();
  void Upload(const SpriteAtlas& atlas);

  unsigned program_ = 0;
  unsigned vao_ = 0, vbo_ = 0, texture_ = 0;
  Uniforms u_;
  bool failed_ = false;  // the shader did not build: draw nothing, say so once
  size_t capacity_ = 0;
  // What the texture holds.
  const Image* uploadedImage_ = nullptr;
  uint64_t uploadedVersion_ = 0;
  int uploadedWidth_ = 0, uploadedHeight_ = 0;
  int uploads_ = 0;
  std::vector<Vertex> vertices_;   // reused
  std::vector<uint8_t> coverage_;  // reused: the atlas's alpha, for the upload
};

}  // namespace corvel
