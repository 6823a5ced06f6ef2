/*
 * Compiles a vertex and a fragment shader, links them into a program and passes the driver's log
 * back on failure. Build returns 0 unless all steps succeed, and frees what it made on the way.
 */
#include "engine/render/GlProgram.h"

#include <epoxy/gl.h>

namespace corvel {
namespace {

bool Compile(GLuint shader, const char* source, std::string& error) {
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok) return true;
  // A longer log is cut to fit, with its terminating zero.
  char log[1024] = {};
  glGetShaderInfoLog(shader, sizeof log, nullptr, log);
  error = log;
  return false;
}

}  // namespace

// The fog modes are FogMode's values: 1 linear between the range's ends, 2 exponential.
const char* const GlProgram::kFogGlsl = R"(
uniform vec3 uCameraPosition;
uniform int uFogMode;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
uniform float uFogDensity;
vec3 Fog(vec3 color, vec3 worldPosition) {
  float d = distance(worldPosition, uCameraPosition);
  float keep = 1.0;
  if (uFogMode == 1) keep = clamp((uFogRange.y - d) / max(uFogRange.y - uFogRange.x, 1e-4), 0.0, 1.0);
  else if (uFogMode == 2) keep = exp(-uFogDensity * d);
  return mix(uFogColor, color, keep);
}
)";

unsigned GlProgram::Build(const char* vertexSource, const char* fragmentSource, std::string& error,
                          Stage* failedAt) {
  const GLuint vs = glCreateShader(GL_VERTEX_SHADER), fs = glCreateShader(GL_FRAGMENT_SHADER);
  // The fragment shader is not compiled if the vertex shader fails, so error keeps the first
  // failure's log.
  const bool compiled = Compile(vs, vertexSource, error) && Compile(fs, fragmentSource, error);
  GLuint program = 0;
  GLint linked = 0;
  if (compiled) {
    program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) {
      char log[1024] = {};
      glGetProgramInfoLog(program, sizeof log, nullptr, log);
      error = log;
      glDeleteProgram(program);
      program = 0;
    }
  }
  // Shaders still attached to a linked program are only marked here; GL frees them when the
  // program is deleted.
  glDeleteShader(vs);
  glDeleteShader(fs);
  // Written on failure only; after a success the caller's value is unchanged.
  if (!program && failedAt) *failedAt = compiled ? Stage::Link : Stage::Compile;
  return program;
}

}  // namespace corvel
