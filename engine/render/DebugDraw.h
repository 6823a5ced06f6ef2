#pragma once
// Lines drawn for the developer, in the world: shapes asked for from code, and every collider's
// outline while `showColliders` is on, the navigation mesh and the agents' paths while
// `showNavMesh` is. One per world (a world service).
//
// A line with no duration shows in the next drawn frame only; one with a duration shows until that
// much scaled game time has passed, its time counted from the first frame that draws it (the
// queue reads the world's clock when the frame is drawn, so a line asked for in a fixed step and
// one asked for in Update last alike). Drawing the same frame again (a screenshot) shows the same
// lines. The queue is bounded: past `maxLines` further lines are dropped, with one warning.
// The shapes are drawn by the cameras that draw the Default layer.

#include <cstddef>
#include <span>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/render/RenderBackend.h"

namespace corvel {

class Collider;

class DebugDraw {
public:
  // Segments of a full circle in every round outline.
  static constexpr int kCircleSegments = 24;
  static constexpr size_t kDefaultMaxLines = size_t{1} << 20;
  // Collider outlines by kind: a trigger whatever moves it; else moved by a body or a character
  // collider; else static.
  static constexpr Color kTriggerColor{1.0f, 0.7f, 0.1f, 1};
  static constexpr Color kMovingColor{0.3f, 0.75f, 1.0f, 1};
  static constexpr Color kStaticColor{0.4f, 0.95f, 0.4f, 1};
  // A terrain's outline is a grid of at most this many cells along each side.
  static constexpr int kTerrainGridCells = 32;

  bool showColliders = false;
  bool showNavMesh = false;
  size_t maxLines = kDefaultMaxLines;

  void Line(const Vector3& from, const Vector3& to, const Color& color, float duration = 0);
  // From `origin` to `origin + direction`: the direction's length is the line's.
  void Ray(const Vector3& origin, const Vector3& direction, const Color& color, float duration = 0);
  // `size` is the box's extent along its own axes.
  void WireBox(const Vector3& centre, const Quaternion& rotation, const Vector3& size, const Color& color,
               float duration = 0);
  // Three great circles, about the world's axes.
  void WireSphere(const Vector3& centre, float radius, const Color& color, float duration = 0);
  // `height` end to end (at least 2 × radius) along the rotation's up.
  void WireCapsule(const Vector3& centre, const Quaternion& rotation, float radius, float height, const Color& color,
                   float duration = 0);
  // Between the centres of its two end spheres.
  void WireCapsule(const Vector3& start, const Vector3& end, float radius, const Color& color, float duration = 0);

  // By the line collector, once per drawn frame: drops what has had its time (or its one frame,
  // when `frame` is a new one) and takes in what was asked for since.
  void Advance(double now, int frame);
  // What the frame of the last Advance draws.
  std::span<const LineDraw> Lines() const { return lines_; }

  // The outlines themselves, appended to `out`.
  static void AppendBox(std::vector<LineDraw>& out, const Vector3& centre, const Quaternion& rotation,
                        const Vector3& size, const Color& color);
  static void AppendSphere(std::vector<LineDraw>& out, const Vector3& centre, const Quaternion& rotation,
                           float radius, const Color& color);
  // `halfLength` from the centre to each end sphere's centre, along the rotation's up.
  static void AppendCapsule(std::vector<LineDraw>& out, const Vector3& centre, const Quaternion& rotation,
                            float radius, float halfLength, const Color& color);
  // The collider's shape where the physics places it, in its kind's colour.
  static void AppendCollider(std::vector<LineDraw>& out, const Collider& collider);

private:
  struct Pending {
    LineDraw line;
    float duration;
  };

  // Up to the bound; warns the first time it drops any.
  void Queue(std::span<const LineDraw> lines, float duration);

  std::vector<Pending> pending_;  // asked for since the last Advance
  std::vector<LineDraw> lines_;   // drawn, and when each goes (scaled time)
  std::vector<double> until_;
  std::vector<LineDraw> scratch_;  // a shape's lines on their way into the queue
  int frame_ = -1;
  bool warned_ = false;
};

}  // namespace corvel
