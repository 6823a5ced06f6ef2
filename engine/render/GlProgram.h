#pragma once
// Building the OpenGL backend's shader programs, and the GLSL they share. Needs a current
// context; the caller owns the program it gets and deletes it with glDeleteProgram.

#include <string>

namespace corvel {

class GlProgram {
public:
  enum class Stage { Compile, Link };

  // A linked program from the two sources, or 0 with the driver's log in `error` and, when
  // `failedAt` is given, the step that failed. The shaders it made are deleted either way.
  static unsigned Build(const char* vertexSource, const char* fragmentSource, std::string& error,
                        Stage* failedAt = nullptr);

  // `vec3 Fog(vec3 color, vec3 worldPosition)` with the uniforms it reads (uCameraPosition,
  // uFogMode, uFogColor, uFogRange, uFogDensity), to append to a fragment shader that declares
  // it: meshes and sprites fade into the same fog.
  static const char* const kFogGlsl;
};

}  // namespace corvel
