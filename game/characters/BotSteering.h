#pragma once
// What the bots' controllers share: the agent set up to plan only, the agent's plan turned into
// the character motor's input (so bots move under a player's physics), turning about the
// vertical axis, wander points, and the line-of-sight test against the physics world.

#include "engine/math/Vector3.h"

namespace corvel {

class CharacterSystem;
class GameObject;
class NavMeshAgent;
class Random;
class Transform;
class World;

class BotSteering {
public:
  // The agent only plans (the motor moves the body) and gets a random avoidance priority.
  static void PlanOnly(NavMeshAgent* agent, Random& rand);
  // No motor input: the body stands.
  static void Stop(CharacterSystem& character);
  // On the server the bot's body is the server's: no player's id, driven here.
  static void TakeCharge(CharacterSystem* character, bool onServer);
  // The idle sound once its time has come, and the next wait drawn up to `maxDelay`.
  static void IdleSound(CharacterSystem& character, float now, float& soundTime, float& soundTimeDuration,
                        float maxDelay, Random& rand);
  // Whether the bot decides this frame on this peer: only on the server, and only while it lives
  // (a dead one is stopped). Elsewhere the body follows the server's samples.
  static bool DecidesHere(CharacterSystem& character, bool onServer);
  // The object's damage component is alive (objects without one are not targets).
  static bool Alive(const GameObject& object);
  // `centre` + (random ±range, 0, random ±range).
  static Vector3 AroundPoint(const Vector3& centre, float range, Random& rand);
  // Feeds the agent's desired velocity to the motor; turns towards `facing` (about the vertical
  // axis only), or the way it walks when `facing` is zero.
  static void Follow(CharacterSystem& character, NavMeshAgent* agent, const Vector3& facing, float turnSpeed,
                     float dt);
  static void Turn(Transform& body, const Vector3& facing, float turnSpeed, float dt);
  // A ray from `eye` to `point` meets `target`'s root before anything else that is not the
  // looker's own root.
  static bool CanSee(World& world, const Vector3& eye, const Vector3& point, const GameObject& target,
                     const Transform& ownRoot);
};

}  // namespace corvel
