#pragma once
// The melee controller of zombie-like characters and animals: on the server it chases the
// nearest living target of its tags and strikes at close range, wandering around its start
// while nothing is near. Decisions come AIUpdateRate times a second; in between, every frame,
// the navigation agent's plan is fed to the character's motor, so the bot walks under the same
// physics as a player and clients see it through the character's usual position samples.

#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"
#include "engine/net/NetworkBehaviour.h"

namespace corvel {

class AIManager;
class CharacterSystem;
class GameObject;
class NavMeshAgent;

class AICharacterControllerNav : public net::NetworkBehaviour {
public:
  std::vector<std::string> TargetTag{"Player"};
  float AIUpdateRate = 8;
  Ref<GameObject> ObjectTarget;
  Vector3 PositionTarget;
  Ref<CharacterSystem> character;
  // Replaced each decision by the character's PrimaryWeaponDistance.
  float DistanceAttack = 2;
  float DistanceMoveTo = 20;
  float TurnSpeed = 10;
  // Strikes in every behaviour, not only in behaviour 0.
  bool BrutalMode = false;
  // Targets at any distance.
  bool RushMode = false;
  float PatrolRange = 10;
  Vector3 positionTemp;
  // Decision ticks left in the current behaviour.
  int aiTime = 0;
  int aiState = 0;
  float attackTemp = 0;
  float AttackDelay = 0.5f;
  float IdleSoundDelay = 10;
  float soundTime = 0;
  float soundTimeDuration = 0;
  Ref<AIManager> AImange;
  Ref<NavMeshAgent> navAgent;
  Vector3 targetDirectiom;
  float timeTmp = 0;

  void Fields(FieldVisitor& v) override;
  void Start() override;
  void Update() override;

  // One decision tick (the server's, AIUpdateRate times a second).
  void Decide();
  // The nearest living object of TargetTag in range, or none.
  GameObject* FindTarget() const;

private:
  void Strike();
  void Steer();
};

}  // namespace corvel
