/*
 * Stateless helpers that bot controllers call from their own updates. PlanOnly and TakeCharge
 * prepare the agent and the character, DecidesHere gates each frame, and Follow turns the agent's
 * plan into movement and facing. CanSee, Alive and AroundPoint help in choosing targets and
 * destinations. Timers such as those of IdleSound stay with the caller and are passed by
 * reference.
 */
#include "game/characters/BotSteering.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsSystem.h"
#include "game/characters/CharacterSystem.h"
#include "game/characters/DamageManager.h"

namespace corvel {

namespace {

// Below this (m/s) the agent's plan is read as standing still.
constexpr float kStandingSpeed = 0.05f;

}  // namespace

void BotSteering::PlanOnly(NavMeshAgent* agent, Random& rand) {
  if (!agent) return;
  // With both switched off, the agent neither moves nor turns the body, so it cannot compete with
  // the motor and Turn.
  agent->updatePosition = false;
  agent->updateRotation = false;
  agent->avoidancePriority = rand.Range(0, 100);
}

void BotSteering::Stop(CharacterSystem& character) { character.Move(Vector3::Zero()); }

void BotSteering::TakeCharge(CharacterSystem* character, bool onServer) {
  if (!character || !onServer) return;
  character->NetID = -1;
  character->isServerControl = true;
}

void BotSteering::IdleSound(CharacterSystem& character, float now, float& soundTime, float& soundTimeDuration,
                            float maxDelay, Random& rand) {
  // The wait is drawn anew after each sound; a caller starting with a zero duration gets its first
  // sound at once.
  if (now - soundTime < soundTimeDuration) return;
  character.PlayIdleSound();
  soundTime = now;
  soundTimeDuration = rand.Range(0.0f, maxDelay);
}

bool BotSteering::DecidesHere(CharacterSystem& character, bool onServer) {
  if (!onServer) return false;
  if (character.IsAlive) return true;
  Stop(character);
  return false;
}

bool BotSteering::Alive(const GameObject& object) {
  const DamageManager* damage = object.GetComponent<DamageManager>();
  return damage && damage->IsAlive;
}

Vector3 BotSteering::AroundPoint(const Vector3& centre, float range, Random& rand) {
  return centre + Vector3(rand.Range(-range, range), 0, rand.Range(-range, range));
}

void BotSteering::Follow(CharacterSystem& character, NavMeshAgent* agent, const Vector3& facing, float turnSpeed,
                         float dt) {
  Vector3 desired = agent && agent->IsOnNavMesh() ? agent->DesiredVelocity() : Vector3::Zero();
  desired.y = 0;
  const float speed = desired.Magnitude();
  // Also keeps the division by the agent's speed below from seeing zero or a null agent.
  if (speed < kStandingSpeed || !agent || agent->speed <= 0) {
    Stop(character);
  } else {
    // MoveTo scales by the character's own speed; the agent slows down towards its stop.
    character.MoveTo(desired.Normalized() * std::min(1.0f, speed / agent->speed));
  }
  Vector3 heading = facing;
  heading.y = 0;
  // With no facing given, the body looks along its path; if it is standing too, Turn gets a zero
  // vector and leaves the rotation as it is.
  if (heading.SqrMagnitude() < 1e-6f) heading = desired;
  Turn(character.transform(), heading, turnSpeed, dt);
}

void BotSteering::Turn(Transform& body, const Vector3& facing, float turnSpeed, float dt) {
  Vector3 flat(facing.x, 0, facing.z);
  if (flat.SqrMagnitude() < 1e-6f) return;
  const Quaternion wanted = Quaternion::LookRotation(flat.Normalized());
  // Covers a fraction of the remaining angle each frame: turnSpeed 10 at 0.02 seconds closes 20
  // percent. The cap stops a long frame from overshooting.
  body.SetRotation(Quaternion::Slerp(body.Rotation(), wanted, std::min(1.0f, turnSpeed * dt)));
}

bool BotSteering::CanSee(World& world, const Vector3& eye, const Vector3& point, const GameObject& target,
                         const Transform& ownRoot) {
  const Vector3 toward = point - eye;
  const float length = toward.Magnitude();
  // Eye and point coincide, so there is no direction to normalise.
  if (length < 1e-4f) return true;
  // Reaches half a metre past the point, so a target whose surface lies slightly behind it is
  // still met.
  std::vector<RaycastHit> hits = PhysicsSystem::Of(world).RaycastAll(
      eye, toward / length, length + 0.5f, PhysicsSettings::kDefaultRaycastLayers, QueryTriggerInteraction::Collide);
  // RaycastAll promises no order, and the loop below needs the nearest hit first.
  std::sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
  const Transform& targetRoot = const_cast<Transform&>(target.transform()).Root();
  for (const RaycastHit& hit : hits) {
    Transform* at = hit.collider ? &hit.collider->transform() : hit.transform;
    if (!at) continue;
    Transform& root = at->Root();
    if (&root == &ownRoot) continue;
    // The first hit outside the looker's own hierarchy settles it: the target's root means seen,
    // anything else blocks the view.
    return &root == &targetRoot;
  }
  return false;
}

}  // namespace corvel
