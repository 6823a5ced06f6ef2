/*
 * Puts a component's face on one agent of the world's crowd. Requests such as SetDestination and
 * Warp go to NavMesh, while the path and velocity getters read the crowd's own state afresh on
 * each call. The requested_ and pendingRequest_ flags cover what the crowd cannot tell: whether a
 * destination is held, and whether it still waits for the mesh. OnEnable registers the agent, and
 * OnDisable and the destructor remove it.
 */
#include "engine/nav/NavMeshAgent.h"

#include <DetourCrowd.h>

#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace corvel {
namespace {

// A first search for a new destination; the crowd's later replans keep the path they improve.
bool Searching(const dtCrowdAgent& ag) {
  const bool requesting = ag.targetState == DT_CROWDAGENT_TARGET_REQUESTING ||
                          ag.targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
                          ag.targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
  // The crowd sets targetReplan when it searches again for the same target, so HasPath stays true
  // during such a replan.
  return requesting && !ag.targetReplan;
}

}  // namespace

NavMeshAgent::~NavMeshAgent() {
  // GetSystem may return null, whereas NavMesh::Of would create navigation in a world that is
  // being torn down.
  if (auto* nav = gameObject().world().GetSystem<NavMesh>()) nav->Remove(*this);
}

void NavMeshAgent::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v("speed", speed);
  v("angularSpeed", angularSpeed);
  v("acceleration", acceleration);
  v("stoppingDistance", stoppingDistance);
  v("avoidancePriority", avoidancePriority);
  v("radius", radius);
  v("height", height);
  v("updatePosition", updatePosition);
  v("updateRotation", updateRotation);
  v("isStopped", isStopped);
}

void NavMeshAgent::OnEnable() { NavMesh::Of(world()).Add(*this); }

void NavMeshAgent::OnDisable() {
  if (auto* nav = world().GetSystem<NavMesh>()) nav->Remove(*this);
}

bool NavMeshAgent::SetDestination(const Vector3& target) {
  if (!IsActiveAndEnabled()) return false;
  return NavMesh::Of(world()).RequestDestination(*this, target);
}

void NavMeshAgent::ResetPath() {
  if (auto* nav = world().GetSystem<NavMesh>()) nav->ResetPath(*this);
  // Cleared even without a navigation system, so a held destination is dropped too.
  requested_ = false;
  pendingRequest_ = false;
}

bool NavMeshAgent::Warp(const Vector3& position) {
  if (!IsActiveAndEnabled()) {
    // An inactive agent still has its transform moved, although the result is false.
    transform().SetPosition(position);
    return false;
  }
  return NavMesh::Of(world()).Warp(*this, position);
}

namespace {
const dtCrowdAgent* StateOf(const NavMeshAgent& agent) {
  const NavMesh* nav = agent.gameObject().world().GetSystem<NavMesh>();
  return nav ? nav->CrowdAgentOf(agent) : nullptr;
}
}  // namespace

bool NavMeshAgent::HasPath() const {
  const dtCrowdAgent* ag = StateOf(*this);
  // A Detour corridor holds the agent's own polygon even without a target, so its count alone
  // proves no path.
  return ag && requested_ && !Searching(*ag) && ag->targetState != DT_CROWDAGENT_TARGET_FAILED &&
         ag->targetState != DT_CROWDAGENT_TARGET_NONE && ag->corridor.getPathCount() > 0;
}

bool NavMeshAgent::PathPending() const {
  if (!requested_) return false;
  if (pendingRequest_) return true;
  const dtCrowdAgent* ag = StateOf(*this);
  return ag && Searching(*ag);
}

NavMeshPathStatus NavMeshAgent::PathStatus() const {
  if (!requested_) return NavMeshPathStatus::PathComplete;
  const dtCrowdAgent* ag = StateOf(*this);
  if (!ag || ag->targetState == DT_CROWDAGENT_TARGET_FAILED || ag->targetState == DT_CROWDAGENT_TARGET_NONE)
    return NavMeshPathStatus::PathInvalid;
  // While the first search runs the status is provisionally complete; PathPending tells the two
  // apart.
  if (Searching(*ag)) return NavMeshPathStatus::PathComplete;
  return NavMesh::Of(world()).AgentPath(*this).status;
}

float NavMeshAgent::RemainingDistance() const {
  if (!HasPath()) return std::numeric_limits<float>::infinity();
  const NavMeshPath path = Path();
  if (path.corners.empty()) return std::numeric_limits<float>::infinity();
  float length = 0;
  // Corners (0,0,0), (3,0,0) and (3,0,4) give 3 + 4 = 7; a single corner gives 0.
  for (size_t i = 1; i < path.corners.size(); ++i) length += Vector3::Distance(path.corners[i - 1], path.corners[i]);
  return length;
}

Vector3 NavMeshAgent::DesiredVelocity() const {
  const dtCrowdAgent* ag = StateOf(*this);
  // nvel is the velocity after avoidance but before the acceleration limit, which vel already
  // includes.
  return ag ? Vector3(ag->nvel[0], ag->nvel[1], ag->nvel[2]) : Vector3();
}

Vector3 NavMeshAgent::Velocity() const {
  const dtCrowdAgent* ag = StateOf(*this);
  return ag ? Vector3(ag->vel[0], ag->vel[1], ag->vel[2]) : Vector3();
}

Vector3 NavMeshAgent::NextPosition() const {
  const dtCrowdAgent* ag = StateOf(*this);
  return ag ? Vector3(ag->npos[0], ag->npos[1], ag->npos[2]) : transform().Position();
}

NavMeshPath NavMeshAgent::Path() const {
  const NavMesh* nav = gameObject().world().GetSystem<NavMesh>();
  if (!nav || !requested_) return {};
  return nav->AgentPath(*this);
}

}  // namespace corvel
