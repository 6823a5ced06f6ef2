/*
 * Turns shapes and colliders into line segments and holds the requested ones until they have been
 * drawn for long enough. The drawing calls build their segments and hand them to Queue, which
 * parks them in pending_; Advance then moves them into lines_, from where a frame reads them.
 * lines_ and until_ are parallel arrays, so whatever adds, moves or drops an entry in one must do
 * the same in the other. The static Append functions write straight into the caller's vector and
 * bypass both the queue and its bound.
 */
#include "engine/render/DebugDraw.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/TerrainCollider.h"

namespace corvel {
namespace {

Vector3 Abs(const Vector3& v) { return {std::abs(v.x), std::abs(v.y), std::abs(v.z)}; }

// An arc of `segments` lines from angle a0 to a1 (radians), from u towards v.
void Arc(std::vector<LineDraw>& out, const Vector3& centre, const Vector3& u, const Vector3& v, float radius, float a0,
         float a1, int segments, const Color& color) {
  // The angle comes from the index, not from adding up steps, so rounding does not build up along
  // the arc. With 24 segments over a full turn, i = 6 is a quarter turn and lies on v. The outline
  // is round only if u and v are perpendicular unit vectors.
  auto at = [&](int i) {
    const float t = a0 + (a1 - a0) * static_cast<float>(i) / static_cast<float>(segments);
    return centre + (u * std::cos(t) + v * std::sin(t)) * radius;
  };
  Vector3 previous = at(0);
  for (int i = 1; i <= segments; ++i) {
    const Vector3 next = at(i);
    out.push_back({previous, next, color});
    previous = next;
  }
}

void Circle(std::vector<LineDraw>& out, const Vector3& centre, const Vector3& u, const Vector3& v, float radius,
            const Color& color) {
  Arc(out, centre, u, v, radius, 0, 2 * Mathf::PI, DebugDraw::kCircleSegments, color);
}

// The order of the tests decides the colour: a trigger on a moving body stays in the trigger
// colour. A body that is inactive or disabled does not count as moving, so its collider shows as
// static.
Color ColliderColor(const Collider& collider) {
  if (collider.isTrigger) return DebugDraw::kTriggerColor;
  if (dynamic_cast<const CharacterController*>(&collider)) return DebugDraw::kMovingColor;
  const Rigidbody* body = collider.AttachedRigidbody();
  return body && body->IsActiveAndEnabled() ? DebugDraw::kMovingColor : DebugDraw::kStaticColor;
}

// The terrain's sample indices along one side that the coarse grid passes through: every
// `step`-th and the last.
void GridIndices(int count, int step, std::vector<int>& out) {
  // The loop stops short of the last index, so the closing push never repeats it: count 9 and step
  // 4 give 0, 4, 8, and count 10 gives 0, 4, 8, 9. The step must be at least 1 or the loop would
  // not end.
  out.clear();
  for (int i = 0; i < count - 1; i += step) out.push_back(i);
  out.push_back(count - 1);
}

}  // namespace

void DebugDraw::Line(const Vector3& from, const Vector3& to, const Color& color, float duration) {
  // A single line goes in as a span of one and needs no scratch buffer.
  const LineDraw line{from, to, color};
  Queue({&line, 1}, duration);
}

void DebugDraw::Ray(const Vector3& origin, const Vector3& direction, const Color& color, float duration) {
  Line(origin, origin + direction, color, duration);
}

void DebugDraw::WireBox(const Vector3& centre, const Quaternion& rotation, const Vector3& size, const Color& color,
                        float duration) {
  // scratch_ is shared by the shape calls, so it has to be emptied before use; clearing keeps its
  // memory for the next shape.
  scratch_.clear();
  AppendBox(scratch_, centre, rotation, size, color);
  Queue(scratch_, duration);
}

void DebugDraw::WireSphere(const Vector3& centre, float radius, const Color& color, float duration) {
  scratch_.clear();
  AppendSphere(scratch_, centre, Quaternion::Identity(), radius, color);
  Queue(scratch_, duration);
}

void DebugDraw::WireCapsule(const Vector3& centre, const Quaternion& rotation, float radius, float height,
                            const Color& color, float duration) {
  scratch_.clear();
  // AppendCapsule wants the distance from the centre to an end sphere's centre: height 2 and
  // radius 0.5 give 0.5. A height below twice the radius gives 0, and the two end spheres
  // coincide.
  AppendCapsule(scratch_, centre, rotation, radius, std::max(0.0f, height * 0.5f - std::abs(radius)), color);
  Queue(scratch_, duration);
}

void DebugDraw::WireCapsule(const Vector3& start, const Vector3& end, float radius, const Color& color,
                            float duration) {
  const Vector3 axis = end - start;
  const float length = axis.Magnitude();
  // Coinciding ends have no direction, and dividing by their zero length would spoil the rotation;
  // the identity leaves a sphere's outline there.
  const Quaternion rotation = length > 0 ? Quaternion::FromToRotation(Vector3::Up(), axis / length)
                                         : Quaternion::Identity();
  scratch_.clear();
  AppendCapsule(scratch_, (start + end) * 0.5f, rotation, radius, length * 0.5f, color);
  Queue(scratch_, duration);
}

void DebugDraw::Queue(std::span<const LineDraw> lines, float duration) {
  // Lines waiting and lines still showing both count towards the bound, so long-lasting lines
  // leave less room for new ones.
  const size_t queued = pending_.size() + lines_.size();
  // maxLines can be changed from outside and may drop below what is already held; the test keeps
  // the unsigned subtraction from wrapping round to a huge number.
  const size_t room = queued < maxLines ? maxLines - queued : 0;
  // A shape that does not fit whole is cut, not refused: its first lines go in and the rest are
  // dropped.
  const size_t taken = std::min(room, lines.size());
  for (size_t i = 0; i < taken; ++i) pending_.push_back({lines[i], duration});
  if (taken < lines.size() && !warned_) {
    warned_ = true;
    LogWarning(Str("DebugDraw: ", maxLines, " lines are queued; further lines are dropped"));
  }
}

// Expired lines are removed before the pending ones are taken in. The other way round, a line with
// no duration would be thrown out before it was drawn once.
void DebugDraw::Advance(double now, int frame) {
  // Only a new frame number removes lines. A repeated call for the same frame keeps what is
  // showing, though it still takes in anything pending.
  if (frame != frame_) {
    frame_ = frame;
    size_t kept = 0;
    for (size_t i = 0; i < lines_.size(); ++i) {
      // A line whose time ends exactly now goes. One taken in at 10 with no duration ends at 10,
      // so it is dropped at the next frame even if the clock still reads 10 because time is
      // paused.
      if (!(until_[i] > now)) continue;
      // Survivors slide down over the dropped entries in their old order. kept is at most i, so no
      // unread entry is overwritten.
      lines_[kept] = lines_[i];
      until_[kept] = until_[i];
      ++kept;
    }
    lines_.resize(kept);
    until_.resize(kept);
  }
  // A line without a duration goes at the next frame, whatever the time scale.
  for (const Pending& p : pending_) {
    lines_.push_back(p.line);
    // A negative duration counts as none.
    until_.push_back(now + std::max(0.0, static_cast<double>(p.duration)));
  }
  pending_.clear();
}

void DebugDraw::AppendBox(std::vector<LineDraw>& out, const Vector3& centre, const Quaternion& rotation,
                          const Vector3& size, const Color& color) {
  // The bits of a corner's index choose its sides: 1 for +x, 2 for +y, 4 for +z, so corner 5 is
  // +x, -y, +z. The edge loop relies on this numbering and goes only from a clear bit to a set
  // one, which yields each of the 12 edges once.
  Vector3 corners[8];
  for (int i = 0; i < 8; ++i) {
    const Vector3 local{(i & 1 ? 0.5f : -0.5f) * size.x, (i & 2 ? 0.5f : -0.5f) * size.y,
                        (i & 4 ? 0.5f : -0.5f) * size.z};
    corners[i] = centre + rotation * local;
  }
  // An edge joins two corners that differ along one axis.
  for (int i = 0; i < 8; ++i)
    for (int bit : {1, 2, 4})
      if (!(i & bit)) out.push_back({corners[i], corners[i | bit], color});
}

void DebugDraw::AppendSphere(std::vector<LineDraw>& out, const Vector3& centre, const Quaternion& rotation,
                             float radius, const Color& color) {
  // The rotation does not change the sphere's surface, only where the three circles lie on it, so
  // that a turning collider is seen to turn.
  const Vector3 right = rotation * Vector3::Right(), up = rotation * Vector3::Up(),
                forward = rotation * Vector3::Forward();
  Circle(out, centre, right, up, radius, color);
  Circle(out, centre, up, forward, radius, color);
  Circle(out, centre, forward, right, radius, color);
}

void DebugDraw::AppendCapsule(std::vector<LineDraw>& out, const Vector3& centre, const Quaternion& rotation,
                              float radius, float halfLength, const Color& color) {
  const Vector3 right = rotation * Vector3::Right(), up = rotation * Vector3::Up(),
                forward = rotation * Vector3::Forward();
  const Vector3 top = centre + up * halfLength, bottom = centre - up * halfLength;
  Circle(out, top, right, forward, radius, color);
  Circle(out, bottom, right, forward, radius, color);
  for (const Vector3& side : {right, -right, forward, -forward})
    out.push_back({bottom + side * radius, top + side * radius, color});
  // Half the segments for half a turn keeps the 15 degree step of the full circles, so the arcs
  // meet the rings at shared points.
  constexpr int half = kCircleSegments / 2;
  for (const Vector3& across : {right, forward}) {
    // Each arc runs from +across over the cap's pole to -across. The bottom one takes -up, which
    // makes it bulge downwards.
    Arc(out, top, across, up, radius, 0, Mathf::PI, half, color);
    Arc(out, bottom, across, -up, radius, 0, Mathf::PI, half, color);
  }
}

// Each shape sized and placed as the physics system builds it from the same fields.
void DebugDraw::AppendCollider(std::vector<LineDraw>& out, const Collider& collider) {
  const Transform& t = collider.transform();
  const Color color = ColliderColor(collider);
  // Sizes use the scale without its sign, since mirroring does not change an extent; the mesh and
  // terrain branches read the signed scale again.
  const Vector3 scale = Abs(t.LossyScale());
  const Vector3 centre = t.TransformPoint(collider.ShapeCenter());
  const Quaternion rotation = t.Rotation() * collider.ShapeRotation();

  // The concrete type picks the outline. A collider that matches none of the branches adds
  // nothing.
  if (const auto* box = dynamic_cast<const BoxCollider*>(&collider)) {
    AppendBox(out, centre, rotation, Abs(Vector3::Scale(box->size, scale)), color);
  } else if (const auto* sphere = dynamic_cast<const SphereCollider*>(&collider)) {
    // A sphere stays a sphere under uneven scale by taking the largest axis: radius 0.5 with scale
    // (1, 3, 2) gives 1.5.
    AppendSphere(out, centre, rotation, std::abs(sphere->radius) * std::max({scale.x, scale.y, scale.z}), color);
  } else if (const auto* capsule = dynamic_cast<const CapsuleCollider*>(&collider)) {
    // 0, 1 and 2 stand for x, y and z. Clamping keeps scale[axis] within the vector for other
    // values.
    const int axis = std::clamp(capsule->direction.Get(), 0, 2);
    const float across = axis == 0 ? std::max(scale.y, scale.z) : axis == 1 ? std::max(scale.x, scale.z)
                                                                             : std::max(scale.x, scale.y);
    const float r = std::abs(capsule->radius) * across;
    // The height is scaled along the axis, the radius by the larger of the two other axes, and the
    // caps are taken off. Along y, height 2, radius 0.5 and scale (2, 3, 1) give r = 1 and a
    // cylinder of 6 - 2 = 4.
    const float cylinder = std::max(0.0f, std::abs(capsule->height) * scale[axis] - 2 * r);
    const Vector3 along = axis == 0 ? Vector3::Right() : axis == 1 ? Vector3::Up() : Vector3::Forward();
    // AppendCapsule draws along up, so the turn from up to the capsule's own axis is applied first
    // and the collider's rotation after it.
    AppendCapsule(out, centre, rotation * Quaternion::FromToRotation(Vector3::Up(), along), r, cylinder * 0.5f, color);
  } else if (const auto* character = dynamic_cast<const CharacterController*>(&collider)) {
    // Always upright, whatever the object's turn.
    const float r = std::abs(character->radius) * std::max(scale.x, scale.z);
    const float cylinder = std::max(0.0f, std::abs(character->height) * scale.y - 2 * r);
    AppendCapsule(out, centre, Quaternion::Identity(), r, cylinder * 0.5f, color);
  } else if (const auto* mesh = dynamic_cast<const MeshCollider*>(&collider)) {
    const std::vector<Vector3>& vertices = mesh->Vertices();
    const std::vector<int>& indices = mesh->Indices();
    const int count = static_cast<int>(vertices.size());
    // Scaled as the physics scales it: a mirroring scale mirrors the mesh.
    const Vector3 lossy = t.LossyScale();
    auto place = [&](int i) { return centre + rotation * Vector3::Scale(vertices[static_cast<size_t>(i)], lossy); };
    // Adding to i, not subtracting from size(), keeps an empty index list from wrapping round. One
    // or two indices left over at the end are ignored.
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
      const int a = indices[i], b = indices[i + 1], c = indices[i + 2];
      // A triangle with an index outside the vertices is skipped whole, before place() reads them.
      if (a < 0 || b < 0 || c < 0 || a >= count || b >= count || c >= count) continue;
      const Vector3 pa = place(a), pb = place(b), pc = place(c);
      // An edge shared by two triangles is drawn twice, so a mesh adds three lines per valid
      // triangle.
      out.push_back({pa, pb, color});
      out.push_back({pb, pc, color});
      out.push_back({pc, pa, color});
    }
  } else if (const auto* terrain = dynamic_cast<const TerrainCollider*>(&collider)) {
    const int width = terrain->Width(), depth = terrain->Depth();
    // Fewer than two samples along a side make no cell, and GridIndices would give -1 for a count
    // of zero.
    if (width < 2 || depth < 2) return;
    const int longest = std::max(width, depth) - 1;
    // Division rounded up, so the longer side stays within the limit: 100 cells give step 4 and 25
    // grid cells, 33 give step 2 and 17. Both sides share the step.
    const int step = std::max(1, (longest + kTerrainGridCells - 1) / kTerrainGridCells);
    // Sample points relative to the shape's centre, which the physics places.
    const Vector3 local = collider.ShapeCenter();
    auto place = [&](int x, int z) {
      const Vector3 p{static_cast<float>(x) * terrain->scale.x, terrain->SampleHeight(x, z),
                      static_cast<float>(z) * terrain->scale.z};
      // centre already includes the shape's own offset, so it is taken off the sample first;
      // otherwise it would count twice.
      return centre + rotation * Vector3::Scale(p - local, t.LossyScale());
    };
    std::vector<int> xs, zs;
    GridIndices(width, step, xs);
    GridIndices(depth, step, zs);
    for (int z : zs)
      for (size_t i = 1; i < xs.size(); ++i) out.push_back({place(xs[i - 1], z), place(xs[i], z), color});
    for (int x : xs)
      for (size_t i = 1; i < zs.size(); ++i) out.push_back({place(x, zs[i - 1]), place(x, zs[i]), color});
  }
}

}  // namespace corvel
