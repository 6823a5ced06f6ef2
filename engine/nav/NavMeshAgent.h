#pragma once
// Walks its object over the world's navigation mesh to a destination, steering around the other
// agents. With `updatePosition` off it only plans: it offers DesiredVelocity and NextPosition to
// a character motor that moves the body under the same physics as a player, and follows wherever
// the body really went on each step. An agent sits on the mesh only once the world has one; until
// then (or off the mesh) it holds its requested destination and reports no path.

#include <limits>

#include "engine/core/Component.h"
#include "engine/math/Vector3.h"
#include "engine/nav/NavMesh.h"

namespace corvel {

class NavMeshAgent : public Component {
public:
  ~NavMeshAgent() override;

  // Metres per second, degrees per second, metres per second squared.
  float speed = 3.5f;
  float angularSpeed = 120;
  float acceleration = 8;
  // Halts this far from the destination.
  float stoppingDistance = 0;
  // 0 is the most important: it gives way least to the others; 99 the least.
  int avoidancePriority = 50;
  float radius = 0.5f;
  float height = 2;
  // Whether the agent moves its transform, and turns it to face where it goes.
  bool updatePosition = true;
  bool updateRotation = true;
  // Keeps the path but stands still.
  bool isStopped = false;

  void Fields(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;

  // Plans a path to the point of the mesh nearest `target`; false when that is off the mesh
  // (or the agent is). The path is ready after the next step (PathPending until then).
  bool SetDestination(const Vector3& target);
  Vector3 Destination() const { return destination_; }
  void ResetPath();
  // Moves the agent to `position` at once, without walking; drops the path.
  bool Warp(const Vector3& position);

  bool IsOnNavMesh() const { return slot_ >= 0; }
  bool HasPath() const;
  bool PathPending() const;
  NavMeshPathStatus PathStatus() const;
  // Along the path's corners to its end; infinity without a path.
  float RemainingDistance() const;
  // Where the path and the others' avoidance would take it, and how fast it moves.
  Vector3 DesiredVelocity() const;
  Vector3 Velocity() const;
  // Where the agent is on the mesh after the last step (its transform, when it moves it).
  Vector3 NextPosition() const;
  // The corners from the agent along its path.
  NavMeshPath Path() const;

private:
  friend class NavMesh;

  int slot_ = -1;              // its index in the world's crowd
  bool requested_ = false;     // a destination is held
  bool pendingRequest_ = false;  // held for when the agent gets onto the mesh
  Vector3 destination_;
  // Parameters last handed to the crowd, to hand them only when they change.
  float appliedSpeed_ = -1, appliedRadius_ = -1, appliedHeight_ = -1, appliedAcceleration_ = -1;
  int appliedPriority_ = -1, appliedFlags_ = -1;
};

}  // namespace corvel
