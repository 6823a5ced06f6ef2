/*
 * Draws a frame's views with OpenGL, using instancing for meshes and separate passes for lines,
 * sprites and the canvas. DrawView sorts its draws by mesh, packs them into one instance buffer
 * and issues one call per run of equal meshes. Meshes are built on first use and kept until the
 * backend goes. BeginFrame comes first, as it resets the state that clears depend on and records
 * the size ReadPixels uses. The passes share one GL context, so state that one of them changes can
 * affect the next.
 */
#include "engine/render/GlRenderBackend.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include <epoxy/gl.h>

#include "engine/render/GlProgram.h"
#include "engine/render/Image.h"

namespace corvel {

namespace {

// Per instance: the model matrix in locations 2-5, the normal matrix in 6-8, the colour in 9.
constexpr const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in mat4 aModel;
layout(location = 6) in mat3 aNormalMatrix;
layout(location = 9) in vec4 aColor;
uniform mat4 uViewProjection;
out vec3 vWorldPosition;
out vec3 vNormal;
flat out vec4 vColor;
void main() {
  vec4 world = aModel * vec4(aPosition, 1.0);
  vWorldPosition = world.xyz;
  vNormal = aNormalMatrix * aNormal;
  vColor = aColor;
  gl_Position = uViewProjection * world;
}
)";

// Fog() is GlProgram::kFogGlsl, appended.
constexpr const char* kFragmentShader = R"(#version 330 core
uniform vec3 uSunDirection;
uniform vec3 uSunColor;
uniform vec3 uAmbient;
#define MAX_POINTS 8
uniform int uPointCount;
uniform vec4 uPointPositionRange[MAX_POINTS];
uniform vec3 uPointColor[MAX_POINTS];
in vec3 vWorldPosition;
in vec3 vNormal;
flat in vec4 vColor;
out vec4 fragColor;
vec3 Fog(vec3 color, vec3 worldPosition);
void main() {
  vec3 n = normalize(vNormal);
  vec3 light = uAmbient + uSunColor * max(dot(n, -uSunDirection), 0.0);
  // Point lights fade smoothly to nothing at their range.
  for (int i = 0; i < uPointCount; ++i) {
    vec3 toLight = uPointPositionRange[i].xyz - vWorldPosition;
    float d = length(toLight);
    float f = clamp(1.0 - d / uPointPositionRange[i].w, 0.0, 1.0);
    light += uPointColor[i] * (f * f) * max(dot(n, toLight / max(d, 1e-4)), 0.0);
  }
  vec3 lit = vColor.rgb * light;
  fragColor = vec4(Fog(lit, vWorldPosition), vColor.a);
}
)";

// A matrix attribute takes one location per column, so the model fills 2 to 5 and the normal
// matrix 6 to 8. These numbers must match the layout in the vertex shader.
constexpr GLuint kModelAttribute = 2, kNormalAttribute = 6, kColorAttribute = 9;

// The inverse transpose of the model's upper 3x3, which keeps normals perpendicular to surfaces
// under non-uniform scale: its columns are the cross products of the model's columns over the
// determinant. False for a flattened model (nothing to see).
bool NormalMatrix(const Matrix4x4& m, float out[9]) {
  // For a scale of (2, 1, 1) the first column is (2, 0, 0), its cross product (1, 0, 0) and the
  // determinant 2, which gives (0.5, 0, 0): normals shrink along x where the model stretches.
  const Vector3 c0{m(0, 0), m(1, 0), m(2, 0)}, c1{m(0, 1), m(1, 1), m(2, 1)}, c2{m(0, 2), m(1, 2), m(2, 2)};
  const Vector3 n0 = Vector3::Cross(c1, c2), n1 = Vector3::Cross(c2, c0), n2 = Vector3::Cross(c0, c1);
  const float det = Vector3::Dot(c0, n0);
  if (det == 0) return false;
  const Vector3 cols[3] = {n0 / det, n1 / det, n2 / det};
  // Written column by column, the order in which the mat3 attribute reads it.
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r) out[c * 3 + r] = cols[c][r];
  return true;
}

}  // namespace

std::unique_ptr<GlRenderBackend> GlRenderBackend::Create(std::string& error) {
  // epoxy packs the version as ten times the major plus the minor number, so 32 is reported as
  // 3.2. The query needs a current context.
  if (epoxy_gl_version() < 33) {
    error = "OpenGL 3.3 is needed; the context offers " + std::to_string(epoxy_gl_version() / 10) + "." +
            std::to_string(epoxy_gl_version() % 10);
    return nullptr;
  }
  std::unique_ptr<GlRenderBackend> backend(new GlRenderBackend());
  if (!backend->Build(error)) return nullptr;
  return backend;
}

bool GlRenderBackend::Build(std::string& error) {
  // The fragment shader only declares Fog(); its body is appended, and without it the program
  // would not link.
  const std::string fragment = std::string(kFragmentShader) + GlProgram::kFogGlsl;
  GlProgram::Stage failedAt = GlProgram::Stage::Compile;
  program_ = GlProgram::Build(kVertexShader, fragment.c_str(), error, &failedAt);
  if (!program_) {
    error = (failedAt == GlProgram::Stage::Link ? "shader link: " : "shader: ") + error;
    return false;
  }
  auto at = [&](const char* name) { return glGetUniformLocation(program_, name); };
  // The values fill u_ by position, so this list must keep the order of its fields. A uniform the
  // driver removed gives -1, which the glUniform calls ignore.
  u_ = {at("uViewProjection"), at("uSunDirection"),        at("uSunColor"),  at("uAmbient"),
        at("uCameraPosition"), at("uFogMode"),             at("uFogColor"),  at("uFogRange"),
        at("uFogDensity"),     at("uPointCount"),          at("uPointPositionRange"), at("uPointColor")};
  // Made before any mesh, because MeshFor ties each vertex array to this buffer.
  glGenBuffers(1, &instanceVbo_);
  return true;
}

GlRenderBackend::~GlRenderBackend() {
  for (auto& [key, mesh] : meshes_) {
    glDeleteVertexArrays(1, &mesh.vao);
    glDeleteBuffers(1, &mesh.vbo);
    glDeleteBuffers(1, &mesh.ibo);
  }
  if (instanceVbo_) glDeleteBuffers(1, &instanceVbo_);
  if (program_) glDeleteProgram(program_);
}

// Points the bound vertex array's instance attributes at the instance numbered first. GL records
// the buffer bound to GL_ARRAY_BUFFER with each pointer, so both the mesh's vertex array and
// instanceVbo_ must be bound before the call.
void GlRenderBackend::PointInstances(size_t first) {
  const auto at = [&](size_t offset) { return reinterpret_cast<const void*>(first * sizeof(Instance) + offset); };
  for (GLuint c = 0; c < 4; ++c)
    glVertexAttribPointer(kModelAttribute + c, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          at(offsetof(Instance, model) + c * 4 * sizeof(float)));
  for (GLuint c = 0; c < 3; ++c)
    glVertexAttribPointer(kNormalAttribute + c, 3, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          at(offsetof(Instance, normal) + c * 3 * sizeof(float)));
  glVertexAttribPointer(kColorAttribute, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), at(offsetof(Instance, color)));
}

// A known mesh returns at once and binds nothing. A new one leaves its vertex array and the
// instance buffer bound, so callers cannot count on earlier bindings.
const GlRenderBackend::GpuMesh& GlRenderBackend::MeshFor(MeshKey key) {
  auto [it, added] = meshes_.try_emplace(key.Packed());
  if (!added) return it->second;
  const Mesh mesh = Mesh::Build(key);
  GpuMesh& gpu = it->second;
  glGenVertexArrays(1, &gpu.vao);
  // Bound before the index buffer, since the vertex array is what remembers that binding for the
  // draw.
  glBindVertexArray(gpu.vao);
  glGenBuffers(1, &gpu.vbo);
  glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(MeshVertex)), mesh.vertices.data(),
               GL_STATIC_DRAW);
  glGenBuffers(1, &gpu.ibo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(uint32_t)),
               mesh.indices.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                        reinterpret_cast<const void*>(offsetof(MeshVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                        reinterpret_cast<const void*>(offsetof(MeshVertex, normal)));
  // The mesh's own attributes are recorded by now, so the array buffer can be switched. Without
  // the switch the instance attributes would read from the mesh's vertices.
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  for (GLuint a = kModelAttribute; a <= kColorAttribute; ++a) {
    glEnableVertexAttribArray(a);
    // A divisor of 1 advances these attributes once per instance instead of once per vertex.
    glVertexAttribDivisor(a, 1);
  }
  PointInstances(0);
  gpu.indexCount = static_cast<int>(mesh.indices.size());
  return gpu;
}

void GlRenderBackend::BeginFrame(int width, int height) {
  width_ = width;
  height_ = height;
  glViewport(0, 0, width, height);
  // glClear obeys the scissor and the write masks, so anything left over from the previous frame
  // would leave parts of the window uncleared.
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  // A frame without cameras stays black.
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void GlRenderBackend::DrawView(const RenderView& view, std::span<const DrawCall> draws) {
  glViewport(view.x, view.y, view.width, view.height);
  // Clearing comes before the test for draws, so a view with nothing in it still paints its
  // background.
  if (view.clearColor || view.clearDepth) {
    // glClear ignores the viewport; the scissor keeps a view that covers part of the window from
    // wiping the others.
    glEnable(GL_SCISSOR_TEST);
    glScissor(view.x, view.y, view.width, view.height);
    glClearColor(view.clear.r, view.clear.g, view.clear.b, view.clear.a);
    glClear((view.clearColor ? GL_COLOR_BUFFER_BIT : 0) | (view.clearDepth ? GL_DEPTH_BUFFER_BIT : 0));
    glDisable(GL_SCISSOR_TEST);
  }
  if (draws.empty()) return;

  // Indices are sorted, not the draws themselves. Equal meshes end up side by side for grouping,
  // and the stable sort keeps their given order within a group.
  order_.resize(draws.size());
  for (size_t i = 0; i < draws.size(); ++i) order_[i] = static_cast<uint32_t>(i);
  std::stable_sort(order_.begin(), order_.end(),
                   [&](uint32_t a, uint32_t b) { return draws[a].mesh.Packed() < draws[b].mesh.Packed(); });

  instances_.clear();
  groups_.clear();
  for (uint32_t index : order_) {
    const DrawCall& d = draws[index];
    Instance instance;
    // A flattened draw is left out before its group is opened, so no group is empty.
    if (!NormalMatrix(d.model, instance.normal)) continue;
    std::copy_n(d.model.m, 16, instance.model);
    instance.color[0] = d.color.r;
    instance.color[1] = d.color.g;
    instance.color[2] = d.color.b;
    instance.color[3] = d.color.a;
    // A group opens when the mesh changes and notes where its instances start, so this has to come
    // before the push. Meshes A, A, B give one group from 0 with two instances and one from 2 with
    // one.
    if (groups_.empty() || groups_.back().mesh != d.mesh) groups_.push_back({d.mesh, 0, 0, instances_.size(), 0});
    ++groups_.back().count;
    instances_.push_back(instance);
  }
  if (instances_.empty()) return;
  // Building a mesh binds its own buffers, so every mesh exists before the instances go up.
  for (Group& g : groups_) {
    const GpuMesh& mesh = MeshFor(g.mesh);
    g.vao = mesh.vao;
    g.indexCount = mesh.indexCount;
  }

  // Needed even if it was bound earlier, as building a mesh changes the binding. It must last
  // until the group loop, where PointInstances reads it.
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  // A fresh store each view (the driver hands out new memory rather than wait for the last
  // view's draws to finish reading the old one); it grows by doubling.
  while (instanceCapacity_ < instances_.size())
    instanceCapacity_ = instanceCapacity_ ? instanceCapacity_ * 2 : kFirstInstances;
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity_ * sizeof(Instance)), nullptr, GL_STREAM_DRAW);
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(instances_.size() * sizeof(Instance)), instances_.data());

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  // Clockwise triangles are the front faces, the reverse of GL's default; meshes wound the other
  // way would show their insides.
  glFrontFace(GL_CW);
  glUseProgram(program_);

  const RenderLighting& l = view.lighting;
  const Matrix4x4 viewProjection = view.projection * view.worldToCamera;
  // GL_FALSE because the matrix is already stored by columns, as GL expects.
  glUniformMatrix4fv(u_.viewProjection, 1, GL_FALSE, viewProjection.m);
  glUniform3f(u_.cameraPosition, view.cameraPosition.x, view.cameraPosition.y, view.cameraPosition.z);
  glUniform3f(u_.sunDirection, l.sunDirection.x, l.sunDirection.y, l.sunDirection.z);
  glUniform3f(u_.sunColor, l.sunColor.r, l.sunColor.g, l.sunColor.b);
  glUniform3f(u_.ambient, l.ambient.r, l.ambient.g, l.ambient.b);
  glUniform1i(u_.fogMode, static_cast<int>(l.fog));
  glUniform3f(u_.fogColor, l.fogColor.r, l.fogColor.g, l.fogColor.b);
  glUniform2f(u_.fogRange, l.fogStart, l.fogEnd);
  glUniform1f(u_.fogDensity, l.fogDensity);
  // The count bounds the local arrays below and the shader's loop, so kMaxPointLights must not
  // exceed MAX_POINTS in the fragment shader.
  const int points = std::clamp(l.pointCount, 0, RenderLighting::kMaxPointLights);
  glUniform1i(u_.pointCount, points);
  if (points > 0) {
    float positionRange[RenderLighting::kMaxPointLights * 4], color[RenderLighting::kMaxPointLights * 3];
    for (int i = 0; i < points; ++i) {
      const PointLightDraw& p = l.points[static_cast<size_t>(i)];
      // The range travels as the fourth component, which the shader reads as w and divides by.
      std::copy_n(std::array<float, 4>{p.position.x, p.position.y, p.position.z, p.range}.data(), 4, positionRange + i * 4);
      std::copy_n(std::array<float, 3>{p.color.r, p.color.g, p.color.b}.data(), 3, color + i * 3);
    }
    glUniform4fv(u_.pointPositionRange, points, positionRange);
    glUniform3fv(u_.pointColor, points, color);
  }

  // GL 3.3 has no base instance: each group's attributes point at its first instance instead.
  for (const Group& g : groups_) {
    // Binding a vertex array leaves GL_ARRAY_BUFFER as it was, so the pointers set next still
    // refer to the instance buffer.
    glBindVertexArray(g.vao);
    PointInstances(g.first);
    glDrawElementsInstanced(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(g.count));
  }
  // Unbound so that later attribute or index buffer calls cannot alter the last mesh's vertex
  // array.
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void GlRenderBackend::DrawLines(const RenderView& view, std::span<const LineDraw> lines) {
  if (!lines.empty()) lines_.Draw(view, lines);
}

void GlRenderBackend::DrawSprites(const RenderView& view, std::span<const SpriteDraw> sprites, const SpriteAtlas& atlas) {
  if (!sprites.empty()) sprites_.Draw(view, sprites, atlas);
}

// Passed on even when the frame is empty, since the canvas pass resets its draw count and advances
// its frame counter in that call.
void GlRenderBackend::DrawCanvas(const CanvasFrame& frame) { canvas_.Draw(frame); }

void GlRenderBackend::EndFrame() {}

bool GlRenderBackend::ReadPixels(Image& out) {
  if (width_ <= 0 || height_ <= 0) return false;
  std::vector<uint8_t> rows(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4);
  // Errors left by earlier calls are emptied out, so the check after the read speaks for the read
  // alone.
  while (glGetError() != GL_NO_ERROR) {
  }
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  // out is written only after this point, so a failed read leaves the caller's image as it was.
  if (glGetError() != GL_NO_ERROR) return false;
  // GL's rows run from the bottom.
  out.width = width_;
  out.height = height_;
  out.rgba.resize(rows.size());
  // Rows are copied in reverse to put the top one first: with a height of 3, output row 0 comes
  // from GL's row 2.
  const size_t stride = static_cast<size_t>(width_) * 4;
  for (int y = 0; y < height_; ++y)
    std::copy_n(rows.data() + static_cast<size_t>(height_ - 1 - y) * stride, stride,
                out.rgba.data() + static_cast<size_t>(y) * stride);
  for (size_t i = 3; i < out.rgba.size(); i += 4) out.rgba[i] = 255;  // the window is opaque
  return true;
}

}  // namespace corvel
