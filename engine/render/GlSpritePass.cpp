/*
 * Draws a view's sprites as one triangle list in world space. Draw expands the sprites into
 * vertices on the CPU, has Build make the GL objects when the first drawable batch arrives,
 * streams the vertices into one buffer and calls Upload if the atlas differs from what the texture
 * holds. Build must succeed before Upload, which writes into whichever texture Draw has bound. A
 * failed build is remembered, so later calls return before touching GL.
 */
#include "engine/render/GlSpritePass.h"

#include <algorithm>
#include <cstddef>
#include <string>

#include <epoxy/gl.h>

#include "engine/core/Log.h"
#include "engine/render/GlProgram.h"
#include "engine/render/Image.h"

namespace corvel {
namespace {

// Corners arrive already in world space, so there is no model matrix; the position is also passed
// through because Fog() takes it per fragment.
constexpr const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
out vec3 vWorldPosition;
out vec2 vUv;
out vec4 vColor;
void main() {
  vWorldPosition = aPosition;
  vUv = aUv;
  vColor = aColor;
  gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// Fog() is GlProgram::kFogGlsl, appended: the mesh shader's, so that a sprite fades into the fog
// like the meshes around it.
constexpr const char* kFragmentShader = R"(#version 330 core
uniform sampler2D uAtlas;
in vec3 vWorldPosition;
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
vec3 Fog(vec3 color, vec3 worldPosition);
void main() {
  float alpha = texture(uAtlas, vUv).r * vColor.a;
  if (alpha <= 0.0) discard;
  fragColor = vec4(Fog(vColor.rgb, vWorldPosition), alpha);
}
)";

}  // namespace

// GL names stay 0 until Build makes them, so a pass that never drew deletes nothing and makes no
// GL call.
GlSpritePass::~GlSpritePass() {
  if (texture_) glDeleteTextures(1, &texture_);
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
  if (program_) glDeleteProgram(program_);
}

bool GlSpritePass::Build() {
  std::string error;
  // GLSL wants the #version line first, so the fog source can only follow this shader; the
  // prototype above main lets it call Fog() before the body appears.
  const std::string fragment = std::string(kFragmentShader) + GlProgram::kFogGlsl;
  program_ = GlProgram::Build(kVertexShader, fragment.c_str(), error);
  if (!program_) {
    LogError(Str("GL sprite pass: the shader does not build, sprites are not drawn: ", error));
    return false;
  }
  auto at = [&](const char* name) { return glGetUniformLocation(program_, name); };
  // Positional initialisation: the names must stay in the order of the fields of Uniforms, or
  // values go to the wrong uniforms without a compile error.
  u_ = {at("uViewProjection"), at("uAtlas"),    at("uCameraPosition"), at("uFogMode"),
        at("uFogColor"),       at("uFogRange"), at("uFogDensity")};

  glGenVertexArrays(1, &vao_);
  glBindVertexArray(vao_);
  glGenBuffers(1, &vbo_);
  // glVertexAttribPointer records the buffer bound at the time of the call, so the buffer is bound
  // before the attributes are described. Draw later resizes this same buffer, which leaves the
  // recorded layout valid.
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<const void*>(offsetof(Vertex, x)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<const void*>(offsetof(Vertex, u)));
  glEnableVertexAttribArray(2);
  // Normalised, so a colour byte of 255 reaches the shader as 1.0.
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                        reinterpret_cast<const void*>(offsetof(Vertex, r)));
  glBindVertexArray(0);

  glGenTextures(1, &texture_);
  glBindTexture(GL_TEXTURE_2D, texture_);
  // The default minifying filter expects mipmaps; with a single level uploaded, the texture would
  // be incomplete without this.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindTexture(GL_TEXTURE_2D, 0);
  return true;
}

// Only the coverage travels: a quarter of the RGBA picture. Rows go up in the image's order, so
// the texture's t runs from the atlas's top like the sprites' v.
void GlSpritePass::Upload(const SpriteAtlas& atlas) {
  const Image& image = *atlas.image;
  coverage_.resize(static_cast<size_t>(image.width) * static_cast<size_t>(image.height));
  for (size_t i = 0; i < coverage_.size(); ++i) coverage_[i] = image.rgba[i * 4 + 3];
  // Coverage rows are packed without padding. Under GL's default alignment of 4, a row 34 texels
  // wide would be read as 36 bytes and each following row would shift. The default is restored
  // afterwards for other uploads.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // The same size reuses the existing storage; a first upload or a grown atlas needs new storage.
  if (image.width == uploadedWidth_ && image.height == uploadedHeight_)
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, image.width, image.height, GL_RED, GL_UNSIGNED_BYTE, coverage_.data());
  else
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, image.width, image.height, 0, GL_RED, GL_UNSIGNED_BYTE, coverage_.data());
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  uploadedImage_ = atlas.image;
  uploadedVersion_ = atlas.version;
  uploadedWidth_ = image.width;
  uploadedHeight_ = image.height;
  ++uploads_;
}

void GlSpritePass::Draw(const RenderView& view, std::span<const SpriteDraw> sprites, const SpriteAtlas& atlas) {
  if (sprites.empty() || failed_) return;
  // Upload reads the alpha of every texel, so a pixel buffer shorter than width × height × 4 is
  // turned away here.
  if (!atlas.image || atlas.image->Empty() ||
      atlas.image->rgba.size() < static_cast<size_t>(atlas.image->width) * static_cast<size_t>(atlas.image->height) * 4)
    return;
  if (!program_ && !Build()) {
    failed_ = true;
    return;
  }

  vertices_.clear();
  for (const SpriteDraw& s : sprites) {
    const Color32 c = s.color.ToColor32();
    auto corner = [&](float sr, float su, float u, float v) {
      // right and up act as half extents: the corners are centre ± right ± up, so the quad is
      // twice as wide and high as those vectors are long.
      const Vector3 p = s.centre + s.right * sr + s.up * su;
      vertices_.push_back({p.x, p.y, p.z, u, v, c.r, c.g, c.b, c.a});
    };
    // Two triangles; no face is culled, so their winding does not matter.
    corner(-1, 1, s.u0, s.v0);
    corner(-1, -1, s.u0, s.v1);
    corner(1, 1, s.u1, s.v0);
    corner(1, 1, s.u1, s.v0);
    corner(-1, -1, s.u0, s.v1);
    corner(1, -1, s.u1, s.v1);
  }

  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  // Re-specifying the store each draw lets the driver hand out fresh memory instead of waiting
  // for the previous view's draw to finish reading it; it grows by doubling.
  if (vertices_.size() > capacity_) capacity_ = std::max(vertices_.size(), capacity_ * 2);
  // Allocates the whole capacity, then fills just the used part. For example, 10 sprites give a
  // capacity of 60 vertices; 11 need 66, and max(66, 120) raises it to 120.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_ * sizeof(Vertex)), nullptr, GL_STREAM_DRAW);
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)), vertices_.data());

  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture_);
  if (atlas.image != uploadedImage_ || atlas.version != uploadedVersion_ || atlas.image->width != uploadedWidth_ ||
      atlas.image->height != uploadedHeight_)
    Upload(atlas);

  glViewport(view.x, view.y, view.width, view.height);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  // Sprites don't hide one another through depth, so where they overlap they blend in the order of
  // the span.
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(program_);

  const RenderLighting& l = view.lighting;
  // Applied right to left: world to camera first, then projection.
  const Matrix4x4 viewProjection = view.projection * view.worldToCamera;
  glUniformMatrix4fv(u_.viewProjection, 1, GL_FALSE, viewProjection.m);
  glUniform1i(u_.atlas, 0);
  glUniform3f(u_.cameraPosition, view.cameraPosition.x, view.cameraPosition.y, view.cameraPosition.z);
  glUniform1i(u_.fogMode, static_cast<int>(l.fog));
  glUniform3f(u_.fogColor, l.fogColor.r, l.fogColor.g, l.fogColor.b);
  glUniform2f(u_.fogRange, l.fogStart, l.fogEnd);
  glUniform1f(u_.fogDensity, l.fogDensity);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices_.size()));

  // What the mesh pass takes for granted: depth writes on (its clears need them), no blending,
  // its own depth function; it turns face culling back on itself.
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glDepthFunc(GL_LESS);
  glBindTexture(GL_TEXTURE_2D, 0);
  glBindVertexArray(0);
  glUseProgram(0);
}

}  // namespace corvel
