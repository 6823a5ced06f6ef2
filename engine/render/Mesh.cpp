#include "engine/render/Mesh.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>

#include "engine/core/EnumNames.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/Log.h"
#include "engine/math/Mathf.h"

namespace corvel {

namespace {

constexpr EnumNames<MeshKind, 6> kKindNames{{
    {MeshKind::Box, "Box"},
    {MeshKind::Sphere, "Sphere"},
    {MeshKind::Capsule, "Capsule"},
    {MeshKind::Cylinder, "Cylinder"},
    {MeshKind::Cone, "Cone"},
    {MeshKind::Plane, "Plane"},
}};

constexpr int kSegments = 16;      // around the y axis
constexpr int kSphereRings = 12;   // pole to pole
constexpr int kCapRings = 4;       // pole to equator of a capsule end

// A point of a profile turned about the y axis: its distance from the axis, its height, and the
// outward normal in the (radial, up) plane.
struct ProfilePoint {
  float r, y, nr, ny;
};

class Builder {
public:
  explicit Builder(Mesh& mesh) : mesh_(mesh) {}

  uint32_t Vertex(const Vector3& p, const Vector3& n) {
    mesh_.vertices.push_back({p, n.Normalized()});
    return static_cast<uint32_t>(mesh_.vertices.size() - 1);
  }

  // Winds the triangle so that its face normal agrees with its vertex normals: generators need
  // not track orientation, and every shape here is convex enough for that to be the outside.
  void Triangle(uint32_t a, uint32_t b, uint32_t c) {
    const auto& v = mesh_.vertices;
    const Vector3 face = Vector3::Cross(v[b].position - v[a].position, v[c].position - v[a].position);
    const Vector3 normals = v[a].normal + v[b].normal + v[c].normal;
    if (Vector3::Dot(face, normals) < 0) std::swap(b, c);
    mesh_.indices.insert(mesh_.indices.end(), {a, b, c});
  }

  void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    Triangle(a, b, c);
    Triangle(a, c, d);
  }

  void Lathe(const std::vector<ProfilePoint>& profile) {
    const uint32_t first = static_cast<uint32_t>(mesh_.vertices.size());
    for (const ProfilePoint& p : profile) {
      for (int j = 0; j < kSegments; ++j) {
        const float a = 2 * Mathf::PI * static_cast<float>(j) / kSegments;
        const float c = std::cos(a), s = std::sin(a);
        Vertex({p.r * c, p.y, p.r * s}, {p.nr * c, p.ny, p.nr * s});
      }
    }
    auto at = [&](size_t i, int j) { return first + static_cast<uint32_t>(i * kSegments + j % kSegments); };
    for (size_t i = 0; i + 1 < profile.size(); ++i) {
      for (int j = 0; j < kSegments; ++j) {
        const uint32_t a = at(i, j), b = at(i, j + 1), c = at(i + 1, j + 1), d = at(i + 1, j);
        if (profile[i].r == 0) Triangle(a, c, d);
        else if (profile[i + 1].r == 0) Triangle(a, b, c);
        else Quad(a, b, c, d);
      }
    }
  }

  // A flat disc at height y facing up (+1) or down (-1).
  void Disc(float y, float facing) {
    const Vector3 n{0, facing, 0};
    const uint32_t centre = Vertex({0, y, 0}, n);
    const uint32_t ring = static_cast<uint32_t>(mesh_.vertices.size());
    for (int j = 0; j < kSegments; ++j) {
      const float a = 2 * Mathf::PI * static_cast<float>(j) / kSegments;
      Vertex({0.5f * std::cos(a), y, 0.5f * std::sin(a)}, n);
    }
    for (int j = 0; j < kSegments; ++j)
      Triangle(centre, ring + static_cast<uint32_t>(j), ring + static_cast<uint32_t>((j + 1) % kSegments));
  }

  void Box() {
    const Vector3 axes[3] = {Vector3::Right(), Vector3::Up(), Vector3::Forward()};
    for (int axis = 0; axis < 3; ++axis) {
      const Vector3 u = axes[(axis + 1) % 3] * 0.5f, w = axes[(axis + 2) % 3] * 0.5f;
      for (float side : {-1.0f, 1.0f}) {
        const Vector3 n = axes[axis] * side, centre = n * 0.5f;
        Quad(Vertex(centre - u - w, n), Vertex(centre + u - w, n), Vertex(centre + u + w, n), Vertex(centre - u + w, n));
      }
    }
  }

  void Plane() {
    const Vector3 n = Vector3::Up();
    Quad(Vertex({-0.5f, 0, -0.5f}, n), Vertex({0.5f, 0, -0.5f}, n), Vertex({0.5f, 0, 0.5f}, n),
         Vertex({-0.5f, 0, 0.5f}, n));
  }

private:
  Mesh& mesh_;
};

// A half sphere of radius 0.5 about height `centre`, from its pole (top when up) to its equator.
void AddCapRing(std::vector<ProfilePoint>& profile, float centre, bool up, bool includeEquator) {
  for (int i = 0; i <= kCapRings; ++i) {
    const int k = up ? i : kCapRings - i;  // 0 at the pole, kCapRings at the equator
    if (k == kCapRings && !includeEquator) continue;
    const float phi = 0.5f * Mathf::PI * static_cast<float>(k) / kCapRings;
    const float ny = (up ? 1.0f : -1.0f) * std::cos(phi);
    // An exact zero at the pole, so the lathe closes it with triangles.
    const float nr = k == 0 ? 0.0f : std::sin(phi);
    profile.push_back({0.5f * nr, centre + 0.5f * ny, nr, ny});
  }
}

}  // namespace

std::string_view ToString(MeshKind kind) { return EnumName(kind, kKindNames); }

void Visit(FieldVisitor& v, std::string_view name, MeshKind& kind) {
  VisitEnumByName(v, name, kind, kKindNames, "mesh");
}

MeshKey Mesh::Fit(MeshKind kind, const Vector3& size, Vector3& meshScale) {
  meshScale = size;
  if (kind != MeshKind::Capsule) return {kind, 0};
  const float width = std::max(size.x, size.z);
  const float ratio = width > 0 ? std::clamp(size.y / width, 1.0f, kCapsuleMaxRatio) : kCapsuleMaxRatio;
  const auto shape = static_cast<uint16_t>(std::lround(ratio / kCapsuleStep));
  meshScale.y = size.y / (shape * kCapsuleStep);
  return {kind, shape};
}

Mesh Mesh::Build(MeshKey key) {
  Mesh mesh;
  Builder b(mesh);
  switch (key.kind) {
    case MeshKind::Box:
      b.Box();
      break;
    case MeshKind::Plane:
      b.Plane();
      break;
    case MeshKind::Sphere: {
      std::vector<ProfilePoint> profile;
      for (int i = 0; i <= kSphereRings; ++i) {
        const float phi = Mathf::PI * static_cast<float>(i) / kSphereRings;
        const float nr = i == 0 || i == kSphereRings ? 0.0f : std::sin(phi);
        profile.push_back({0.5f * nr, 0.5f * std::cos(phi), nr, std::cos(phi)});
      }
      b.Lathe(profile);
      break;
    }
    case MeshKind::Capsule: {
      const float height = std::clamp(key.shape * kCapsuleStep, 1.0f, kCapsuleMaxRatio);
      const float half = height / 2 - 0.5f;  // centres of the end spheres
      std::vector<ProfilePoint> profile;
      AddCapRing(profile, half, true, true);
      // A ratio of 1 is a sphere: one equator, no band.
      AddCapRing(profile, -half, false, half > 0);
      b.Lathe(profile);
      break;
    }
    case MeshKind::Cylinder:
      b.Lathe({{0.5f, 0.5f, 1, 0}, {0.5f, -0.5f, 1, 0}});
      b.Disc(0.5f, 1);
      b.Disc(-0.5f, -1);
      break;
    case MeshKind::Cone: {
      // The side rises 1 over a run of 0.5: its normal leans out by (1, 0.5).
      const float nr = 2 / std::sqrt(5.0f), ny = 1 / std::sqrt(5.0f);
      b.Lathe({{0, 0.5f, nr, ny}, {0.5f, -0.5f, nr, ny}});
      b.Disc(-0.5f, -1);
      break;
    }
  }
  return mesh;
}

}  // namespace corvel
