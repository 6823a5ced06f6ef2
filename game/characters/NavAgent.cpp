/*
 * Keeps a separate navigation object near Owner: Start finds its agent, Update decides each frame
 * whether to go, stay or jump, and SetTarget only hands on a destination.
 */
#include "game/characters/NavAgent.h"

#include "engine/core/FieldVisitor.h"
#include "engine/core/World.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/render/Renderer.h"

namespace corvel {

void NavAgent::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v("Owner", Owner);
  v("DistanceLimit", DistanceLimit);
  v("navMeshAgent", navMeshAgent);
  v("Show", Show);
}

void NavAgent::Start() {
  if (!navMeshAgent) navMeshAgent = GetComponent<NavMeshAgent>();
  if (NavMeshAgent* agent = navMeshAgent.Get()) agent->avoidancePriority = world().Rand().Range(0, 100);
  if (Renderer* renderer = GetComponent<Renderer>()) renderer->SetEnabled(Show);
}

void NavAgent::Update() {
  GameObject* owner = Owner.Get();
  if (!owner || owner->transform().LocalScale() == Vector3::Zero()) {
    world().Destroy(&gameObject());
    return;
  }
  const Vector3 at = owner->transform().Position();
  // A gap of exactly DistanceLimit already jumps, so a limit of 0 snaps to the owner every frame.
  if (Vector3::Distance(transform().Position(), at) < DistanceLimit) return;
  // An agent on the mesh is moved through its own Warp; otherwise the transform is set directly.
  if (NavMeshAgent* agent = navMeshAgent.Get(); agent && agent->IsOnNavMesh()) agent->Warp(at);
  else transform().SetPosition(at);
}

void NavAgent::SetTarget(const Vector3& position) {
  if (NavMeshAgent* agent = navMeshAgent.Get()) agent->SetDestination(position);
}

}  // namespace corvel
