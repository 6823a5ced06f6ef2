/*
 * Draws a canvas frame by uploading its vertices in one go and then issuing a draw call per
 * visible batch. The GL objects are made by the first frame that has something to draw; if the
 * shader fails, the pass stays off from then on. Batches get their textures through TextureFor,
 * which uploads when needed and stamps the entry with the frame counter. Draw uses those stamps at
 * its end to free textures that have gone unused.
 */
#include "engine/render/GlCanvasPass.h"

#include <algorithm>
#include <cstddef>
#include <string>

#include <epoxy/gl.h>

#include "engine/core/Log.h"
#include "engine/render/GlProgram.h"
#include "engine/render/Image.h"

namespace corvel {
namespace {

// Positions are in pixels with the origin at the bottom left: on an 800 wide screen x = 0 maps to
// -1, 400 to 0 and 800 to 1.
constexpr const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

constexpr const char* kFragmentShader = R"(#version 330 core
uniform sampler2D uTexture;
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
void main() {
  vec4 c = texture(uTexture, vUv) * vColor;
  if (c.a <= 0.0) discard;
  fragColor = c;
}
)";

// A texture not drawn for this many frames leaves the GPU.
constexpr uint64_t kIdleFrames = 600;

// Acts on the texture bound at the moment. The minifying filter has to be set, because GL's
// default expects mipmaps and only level 0 is uploaded here.
void Parameters() {
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

}  // namespace

GlCanvasPass::~GlCanvasPass() {
  for (auto& [id, t] : textures_) glDeleteTextures(1, &t.name);
  if (white_) glDeleteTextures(1, &white_);
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
  if (program_) glDeleteProgram(program_);
}

bool GlCanvasPass::Build() {
  std::string error;
  program_ = GlProgram::Build(kVertexShader, kFragmentShader, error);
  if (!program_) {
    LogError(Str("GL canvas pass: the shader does not build, the canvas is not drawn: ", error));
    return false;
  }
  screenUniform_ = glGetUniformLocation(program_, "uScreen");
  textureUniform_ = glGetUniformLocation(program_, "uTexture");
  glGenVertexArrays(1, &vao_);
  glBindVertexArray(vao_);
  glGenBuffers(1, &vbo_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(CanvasVertex),
                        reinterpret_cast<const void*>(offsetof(CanvasVertex, x)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(CanvasVertex),
                        reinterpret_cast<const void*>(offsetof(CanvasVertex, u)));
  glEnableVertexAttribArray(2);
  // Colours are four bytes, normalised on the way in, so 255 reaches the shader as 1.0.
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(CanvasVertex),
                        reinterpret_cast<const void*>(offsetof(CanvasVertex, r)));
  glBindVertexArray(0);

  // One white pixel leaves the vertex colour unchanged when multiplied, so batches without a
  // usable picture go through the same shader.
  const uint8_t white[4] = {255, 255, 255, 255};
  glGenTextures(1, &white_);
  glBindTexture(GL_TEXTURE_2D, white_);
  Parameters();
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  glBindTexture(GL_TEXTURE_2D, 0);
  return true;
}

unsigned GlCanvasPass::TextureFor(const CanvasTexture& texture) {
  const Image* image = texture.image;
  // The size check keeps the upload from reading past the pixel data: a 64 by 32 image needs 8192
  // bytes. The fallback leaves textures_ alone, so it does not refresh an older entry with the
  // same id.
  if (!image || image->Empty() ||
      image->rgba.size() < static_cast<size_t>(image->width) * static_cast<size_t>(image->height) * 4)
    return white_;
  auto [it, added] = textures_.try_emplace(texture.id);
  GpuTexture& gpu = it->second;
  // Stamped before the version check, so a texture that needs no upload still counts as used.
  gpu.lastFrame = frame_;
  if (added) {
    glGenTextures(1, &gpu.name);
    glBindTexture(GL_TEXTURE_2D, gpu.name);
    Parameters();
  } else {
    glBindTexture(GL_TEXTURE_2D, gpu.name);
    // A matching version and size mean no upload. Changed pixels under an unchanged version would
    // go unnoticed.
    if (gpu.version == texture.version && gpu.width == image->width && gpu.height == image->height) return gpu.name;
  }
  // Rows go up in the image's order, so t runs from the picture's top like the vertices' v.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // An unchanged size overwrites the existing storage; a new texture or a new size allocates it
  // again.
  if (!added && gpu.width == image->width && gpu.height == image->height)
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, image->width, image->height, GL_RGBA, GL_UNSIGNED_BYTE, image->rgba.data());
  else
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image->width, image->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 image->rgba.data());
  // 4 is GL's default, put back for uploads elsewhere.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  gpu.version = texture.version;
  gpu.width = image->width;
  gpu.height = image->height;
  return gpu.name;
}

void GlCanvasPass::Draw(const CanvasFrame& frame) {
  // Both counters change before the early returns: an empty frame reports no draw calls, yet still
  // ages the textures. The sweep that frees them waits for a frame that draws.
  drawCalls_ = 0;
  ++frame_;
  if (frame.batches.empty() || frame.vertices.empty() || failed_) return;
  if (!program_ && !Build()) {
    failed_ = true;
    return;
  }

  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  // A fresh store each frame lets the driver hand out new memory rather than wait; it grows by
  // doubling.
  if (frame.vertices.size() > capacity_) capacity_ = std::max(frame.vertices.size(), capacity_ * 2);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_ * sizeof(CanvasVertex)), nullptr, GL_STREAM_DRAW);
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(frame.vertices.size() * sizeof(CanvasVertex)),
                  frame.vertices.data());

  glViewport(0, 0, frame.width, frame.height);
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(program_);
  glUniform2f(screenUniform_, static_cast<float>(frame.width), static_cast<float>(frame.height));
  glUniform1i(textureUniform_, 0);
  glActiveTexture(GL_TEXTURE0);

  // Follows the GL state so that the scissor test is switched only when batches change between
  // clipped and unclipped.
  bool scissor = false;
  for (const CanvasBatch& b : frame.batches) {
    if (b.count == 0) continue;
    if (b.clipped) {
      // An empty clip shows nothing, and glScissor rejects negative sizes.
      if (b.clip.width <= 0 || b.clip.height <= 0) continue;
      if (!scissor) glEnable(GL_SCISSOR_TEST);
      scissor = true;
      glScissor(b.clip.x, b.clip.y, b.clip.width, b.clip.height);
    } else if (scissor) {
      glDisable(GL_SCISSOR_TEST);
      scissor = false;
    }
    // Binding acts on the active texture unit, which is why unit 0 is selected before the loop.
    glBindTexture(GL_TEXTURE_2D, TextureFor(b.texture));
    glDrawArrays(GL_TRIANGLES, static_cast<GLint>(b.first), static_cast<GLsizei>(b.count));
    ++drawCalls_;
  }
  // A scissor left on would also cut later clears and draws.
  if (scissor) glDisable(GL_SCISSOR_TEST);

  for (auto it = textures_.begin(); it != textures_.end();) {
    // A texture last drawn in frame 100 goes in frame 701 at the earliest. Those used in this
    // frame have an age of 0 and stay.
    if (frame_ - it->second.lastFrame > kIdleFrames) {
      glDeleteTextures(1, &it->second.name);
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }

  // What the other passes take for granted: depth writes on, no blending.
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glBindTexture(GL_TEXTURE_2D, 0);
  glBindVertexArray(0);
  glUseProgram(0);
}

}  // namespace corvel
