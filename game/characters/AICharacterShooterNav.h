#pragma once
// The gun-carrying bot. On the server it finds an enemy it can see, picks one of four combat
// behaviours at random (0 stand and fire, 1 fire while moving to a wander point, 2 run to a
// wander point without firing, 3 keep the previous movement), aims its Pointer with an error
// and fires bursts with the equipped weapon through the character's ordinary shot path. With no
// target it wanders around its objective or its start. Decisions come AIUpdateRate times a
// second; the motor is fed the agent's plan every frame.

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
class Transform;

class AICharacterShooterNav : public net::NetworkBehaviour {
public:
  std::vector<std::string> TargetTag{"Player"};
  // Keep the current target; when false, search again every frame.
  bool LockTarget = true;
  float AIUpdateRate = 8;
  float SyncDistance = 10;
  // Aim error factor: 1 is perfect.
  float Accuracy = 0.5f;
  float CombatTime = 10;
  float IdleTime = 30;
  Ref<GameObject> ObjectTarget;
  Vector3 PositionTarget;
  Vector3 PositionMove;
  Ref<CharacterSystem> character;
  float DistanceAttack = 300;
  // Closer than this only behaviours 0 and 1 are chosen.
  float DistanceKill = 10;
  // The area it wanders around (set by its spawner).
  Ref<GameObject> ObjectiveTarget;
  float DistanceMoveTo = 20;
  float TurnSpeed = 10;
  bool Fighting = true;
  // Targets need not be visible.
  bool RushMode = false;
  float PatrolRange = 10;
  Vector3 positionTemp;
  float aiTime = 0;
  int aiState = 0;
  float attackTemp = 0;
  float AttackDelay = 0.5f;
  float SprayTimeMax = 10;
  float TimeLoseTarget = 10;
  float IdleSoundDelay = 10;
  float soundTime = 0;
  float soundTimeDuration = 0;
  Ref<AIManager> AImange;
  Ref<NavMeshAgent> navAgent;
  Vector3 targetDirection;
  float timeTmp = 0;
  // The gun's aiming transform.
  Ref<Transform> Pointer;
  float sprayTime = 0;
  float timeSprayTmp = 0;
  bool isShooting = false;
  float currentDistanceWeapon = 0;
  float timeTmpLoseTarget = 0;
  Vector3 positionMoveTmp;

  void Fields(FieldVisitor& v) override;
  void Start() override;
  void Update() override;

  void Decide();
  // The nearest qualifying target it can see (any in RushMode), or none.
  GameObject* FindTarget();
  bool CanSee(const GameObject& target);
  // A new wander point, remembered in positionMoveTmp.
  Vector3 WanderPoint();

private:
  void StartBurst();
  void StopFiring() { isShooting = false; }
  void Fire();
  Vector3 Eye() const;
};

}  // namespace corvel
