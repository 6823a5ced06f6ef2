#include "engine/render/GlLinePass.h"

#include <algorithm>
#include <cstddef>
#include <string>

#include <epoxy/gl.h>

#include "engine/core/Log.h"
#include "engine/render/GlProgram.h"

namespace corvel {
namespace {

// A line lying on a surface (a collider's outline on its own mesh) would fight that surface for
// depth and show in dashes; a nudge towards the camera, in clip space, lets it win. At 100 m
// with the default clip planes it is a few centimetres.
constexpr const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProjection;
out vec4 vColor;
void main() {
  vColor = aColor;
  gl_Position = uViewProjection * vec4(aPosition, 1.0);
  gl_Position.z -= 4e-6 * gl_Position.w;
}
)";

constexpr const char* kFragmentShader = R"(#version 330 core
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

}  // namespace

GlLinePass::~GlLinePass() {
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
  if (program_) glDeleteProgram(program_);
}

bool GlLinePass::Build() {
  std::string error;
  program_ = GlProgram::Build(kVertexShader, kFragmentShader, error);
  if (!program_) {
    LogError(Str("GL line pass: the shader does not build, lines are not drawn: ", error));
    return false;
  }
  viewProjection_ = glGetUniformLocation(program_, "uViewProjection");

  glGenVertexArrays(1, &vao_);
  glBindVertexArray(vao_);
  glGenBuffers(1, &vbo_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<const void*>(offsetof(Vertex, x)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<const void*>(offsetof(Vertex, r)));
  glBindVertexArray(0);
  return true;
}

void GlLinePass::Draw(const RenderView& view, std::span<const LineDraw> lines) {
  if (lines.empty() || failed_) return;
  if (!program_ && !Build()) {
    failed_ = true;
    return;
  }

  vertices_.clear();
  for (const LineDraw& l : lines) {
    vertices_.push_back({l.from.x, l.from.y, l.from.z, l.color.r, l.color.g, l.color.b, l.color.a});
    vertices_.push_back({l.to.x, l.to.y, l.to.z, l.color.r, l.color.g, l.color.b, l.color.a});
  }

  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  // Re-specifying the store each draw lets the driver hand out fresh memory instead of waiting
  // for the previous view's draw to finish reading it; it grows by doubling.
  if (vertices_.size() > capacity_) capacity_ = std::max(vertices_.size(), capacity_ * 2);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_ * sizeof(Vertex)), nullptr, GL_STREAM_DRAW);
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)), vertices_.data());

  glViewport(view.x, view.y, view.width, view.height);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(program_);
  const Matrix4x4 viewProjection = view.projection * view.worldToCamera;
  glUniformMatrix4fv(viewProjection_, 1, GL_FALSE, viewProjection.m);
  glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(vertices_.size()));

  // What the mesh pass takes for granted: depth writes on (its clears need them), no blending,
  // its own depth function.
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glDepthFunc(GL_LESS);
  glBindVertexArray(0);
  glUseProgram(0);
}

}  // namespace corvel
