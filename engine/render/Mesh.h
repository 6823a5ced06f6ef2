#pragma once
// Geometry built in code. Every kind is a unit shape centred on its object: a MeshRenderer's
// `size` stretches it to the object's extents (box edges, sphere and capsule diameters along x
// and z and full height along y, the plane's x and z). Capsules keep round ends: one mesh per
// height-to-width ratio, in steps of kCapsuleStep.

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/math/Vector3.h"

namespace corvel {

class FieldVisitor;

enum class MeshKind : uint8_t { Box, Sphere, Capsule, Cylinder, Cone, Plane };

std::string_view ToString(MeshKind kind);
// Scenes name the kind ("Box", "Capsule").
void Visit(FieldVisitor& v, std::string_view name, MeshKind& kind);

// Which mesh to draw: the kind and, for capsules, the height-to-width ratio in kCapsuleStep units.
struct MeshKey {
  MeshKind kind = MeshKind::Box;
  uint16_t shape = 0;

  uint32_t Packed() const { return static_cast<uint32_t>(kind) << 16 | shape; }
  friend bool operator==(const MeshKey&, const MeshKey&) = default;
};

struct MeshVertex {
  Vector3 position;
  Vector3 normal;
};

class Mesh {
public:
  static constexpr float kCapsuleStep = 0.05f;
  static constexpr float kCapsuleMaxRatio = 20;

  std::vector<MeshVertex> vertices;
  // Triangles; Cross(b - a, c - a) of each points out of the surface.
  std::vector<uint32_t> indices;

  static Mesh Build(MeshKey key);

  // The mesh that draws `kind` at `size`, and the scale that takes that mesh to `size`.
  static MeshKey Fit(MeshKind kind, const Vector3& size, Vector3& meshScale);
};

}  // namespace corvel
