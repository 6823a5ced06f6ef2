// Meshes built in code: each kind fills its unit extent, faces outwards, is closed (the plane
// aside) and encloses the volume of its shape; capsules keep round ends at any size.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <tuple>

#include "engine/math/Mathf.h"
#include "engine/render/Mesh.h"

namespace corvel::test {
namespace {

using Position = std::tuple<long, long, long>;

// Positions welded on a 1e-4 grid: seams and poles repeat a position with another normal.
Position Weld(const Vector3& p) {
  return {std::lround(p.x * 1e4f), std::lround(p.y * 1e4f), std::lround(p.z * 1e4f)};
}

// Signed volume by the divergence theorem: positive when the faces point outwards.
float Volume(const Mesh& mesh) {
  double volume = 0;
  for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
    const Vector3& a = mesh.vertices[mesh.indices[i]].position;
    const Vector3& b = mesh.vertices[mesh.indices[i + 1]].position;
    const Vector3& c = mesh.vertices[mesh.indices[i + 2]].position;
    volume += Vector3::Dot(a, Vector3::Cross(b, c)) / 6.0;
  }
  return static_cast<float>(volume);
}

struct KindCase {
  MeshKind kind;
  uint16_t shape;
  Vector3 extent;  // half size along each axis
  float volume;    // of the ideal shape; a tessellation falls a little short
  bool closed;
};

const float kPi = Mathf::PI;
const KindCase kKinds[] = {
    {MeshKind::Box, 0, {0.5f, 0.5f, 0.5f}, 1, true},
    {MeshKind::Sphere, 0, {0.5f, 0.5f, 0.5f}, kPi / 6, true},
    // Ratio 3: radius 0.5, height 3.
    {MeshKind::Capsule, 60, {0.5f, 1.5f, 0.5f}, kPi * 0.25f * 2 + kPi / 6, true},
    // Ratio 1: a sphere.
    {MeshKind::Capsule, 20, {0.5f, 0.5f, 0.5f}, kPi / 6, true},
    {MeshKind::Cylinder, 0, {0.5f, 0.5f, 0.5f}, kPi / 4, true},
    {MeshKind::Cone, 0, {0.5f, 0.5f, 0.5f}, kPi / 12, true},
    {MeshKind::Plane, 0, {0.5f, 0, 0.5f}, 0, false},
};

TEST(MeshTest, EveryKindFillsItsExtentFacesOutwardsAndIsClosed) {
  for (const KindCase& k : kKinds) {
    SCOPED_TRACE(std::string(ToString(k.kind)) + " " + std::to_string(k.shape));
    const Mesh mesh = Mesh::Build({k.kind, k.shape});
    ASSERT_FALSE(mesh.indices.empty());
    ASSERT_EQ(mesh.indices.size() % 3, 0u);

    Vector3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    for (const MeshVertex& v : mesh.vertices) {
      lo = Vector3::Min(lo, v.position);
      hi = Vector3::Max(hi, v.position);
      EXPECT_NEAR(v.normal.Magnitude(), 1, 1e-4f);
    }
    for (int axis = 0; axis < 3; ++axis) {
      EXPECT_NEAR(hi[axis], k.extent[axis], 1e-4f) << "axis " << axis;
      EXPECT_NEAR(lo[axis], -k.extent[axis], 1e-4f) << "axis " << axis;
    }

    std::map<std::pair<Position, Position>, int> edges;
    for (size_t i = 0; i < mesh.indices.size(); i += 3) {
      const MeshVertex* t[3];
      for (int j = 0; j < 3; ++j) {
        ASSERT_LT(mesh.indices[i + static_cast<size_t>(j)], mesh.vertices.size());
        t[j] = &mesh.vertices[mesh.indices[i + static_cast<size_t>(j)]];
      }
      const Vector3 face = Vector3::Cross(t[1]->position - t[0]->position, t[2]->position - t[0]->position);
      ASSERT_GT(face.Magnitude(), 1e-7f) << "degenerate triangle " << i / 3;
      EXPECT_GT(Vector3::Dot(face, t[0]->normal + t[1]->normal + t[2]->normal), 0) << "triangle " << i / 3 << " faces in";
      for (int j = 0; j < 3; ++j) ++edges[{Weld(t[j]->position), Weld(t[(j + 1) % 3]->position)}];
    }
    if (k.closed) {
      // Every edge once each way: no holes, and neighbours wound alike.
      for (const auto& [edge, count] : edges) {
        EXPECT_EQ(count, 1);
        auto reverse = edges.find({edge.second, edge.first});
        EXPECT_TRUE(reverse != edges.end() && reverse->second == 1);
      }
      const float volume = Volume(mesh);
      EXPECT_LE(volume, k.volume * 1.0001f);
      EXPECT_GT(volume, k.volume * 0.92f);
    }
  }
}

TEST(MeshTest, TheFitStretchesTheMeshToTheSizeAndKeepsCapsuleEndsRound) {
  struct Case {
    MeshKind kind;
    Vector3 size;
    uint16_t shape;  // expected
  };
  const Case cases[] = {
      {MeshKind::Box, {2, 3, 4}, 0},
      {MeshKind::Sphere, {0.2f, 0.3f, 0.2f}, 0},
      {MeshKind::Capsule, {0.2f, 1.1f, 0.2f}, 110},  // 5.5 in steps of 0.05
      {MeshKind::Capsule, {0.12f, 0.62f, 0.12f}, 103},
      {MeshKind::Capsule, {1, 0.5f, 1}, 20},           // shorter than wide: a squashed sphere
      {MeshKind::Capsule, {0.01f, 10, 0.01f}, 400},    // capped ratio
      {MeshKind::Capsule, {0, 1, 0}, 400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(ToString(c.kind)) + " " + std::to_string(c.size.y));
    Vector3 scale;
    const MeshKey key = Mesh::Fit(c.kind, c.size, scale);
    EXPECT_EQ(key.kind, c.kind);
    EXPECT_EQ(key.shape, c.shape);
    // The mesh's extent times the scale is the size asked for.
    const Mesh mesh = Mesh::Build(key);
    float top = 0;
    for (const MeshVertex& v : mesh.vertices) top = std::max(top, v.position.y);
    EXPECT_NEAR(2 * top * scale.y, c.size.y, 1e-4f);
    EXPECT_FLOAT_EQ(scale.x, c.size.x);
    EXPECT_FLOAT_EQ(scale.z, c.size.z);
  }
  // Two capsules of one ratio share a mesh.
  Vector3 scale;
  EXPECT_EQ(Mesh::Fit(MeshKind::Capsule, {0.2f, 1, 0.2f}, scale), Mesh::Fit(MeshKind::Capsule, {0.4f, 2, 0.4f}, scale));
}

}  // namespace
}  // namespace corvel::test
