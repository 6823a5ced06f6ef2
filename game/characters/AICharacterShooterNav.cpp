/*
 * Drives a shooting bot through three linked parts. Decide runs at AIUpdateRate and picks a
 * behaviour, a destination and a facing from the distance and sight of the target; FindTarget
 * refreshes the target between decisions unless LockTarget is set; Fire works the trigger each
 * frame while isShooting is on. Decide only opens bursts through StartBurst, and Fire paces and
 * ends them. Behaviour 0 stands and shoots, 1 shoots on the move, and 2 moves without starting a
 * burst.
 */
#include "game/characters/AICharacterShooterNav.h"

#include <algorithm>

#include "engine/core/FieldVisitor.h"
#include "engine/core/World.h"
#include "engine/nav/NavMeshAgent.h"
#include "game/characters/AIManager.h"
#include "game/characters/BotSteering.h"
#include "game/characters/CharacterSystem.h"
#include "game/core/Corvel.h"
#include "game/items/CharacterInventory.h"
#include "game/items/FPSItemEquipment.h"

namespace corvel {

namespace {

// Where the eye is without a Pointer, above the feet.
constexpr float kEyeHeight = 1.5f;

}  // namespace

// The base class fields go first, then this class's under their string names, which stay the same
// if a member is renamed.
void AICharacterShooterNav::Fields(FieldVisitor& v) {
  NetworkBehaviour::Fields(v);
  v("TargetTag", TargetTag);
  v("LockTarget", LockTarget);
  v("AIUpdateRate", AIUpdateRate);
  v("SyncDistance", SyncDistance);
  v("Accuracy", Accuracy);
  v("CombatTime", CombatTime);
  v("IdleTime", IdleTime);
  v("ObjectTarget", ObjectTarget);
  v("PositionTarget", PositionTarget);
  v("PositionMove", PositionMove);
  v("character", character);
  v("DistanceAttack", DistanceAttack);
  v("DistanceKill", DistanceKill);
  v("ObjectiveTarget", ObjectiveTarget);
  v("DistanceMoveTo", DistanceMoveTo);
  v("TurnSpeed", TurnSpeed);
  v("Fighting", Fighting);
  v("RushMode", RushMode);
  v("PatrolRange", PatrolRange);
  v("positionTemp", positionTemp);
  v("aiTime", aiTime);
  v("aiState", aiState);
  v("attackTemp", attackTemp);
  v("AttackDelay", AttackDelay);
  v("SprayTimeMax", SprayTimeMax);
  v("TimeLoseTarget", TimeLoseTarget);
  v("IdleSoundDelay", IdleSoundDelay);
  v("soundTime", soundTime);
  v("soundTimeDuration", soundTimeDuration);
  v("AImange", AImange);
  v("navAgent", navAgent);
  v("targetDirection", targetDirection);
  v("timeTmp", timeTmp);
  v("Pointer", Pointer);
  v("sprayTime", sprayTime);
  v("timeSprayTmp", timeSprayTmp);
  v("isShooting", isShooting);
  v("currentDistanceWeapon", currentDistanceWeapon);
  v("timeTmpLoseTarget", timeTmpLoseTarget);
  v("positionMoveTmp", positionMoveTmp);
}

void AICharacterShooterNav::Start() {
  if (!character) character = GetComponent<CharacterSystem>();
  if (!navAgent) navAgent = GetComponent<NavMeshAgent>();
  if (!AImange) AImange = Corvel::Get().aiManager;
  BotSteering::PlanOnly(navAgent.Get(), world().Rand());
  // positionTemp stays as the home point for wandering; the other three change as the bot decides.
  positionTemp = positionMoveTmp = PositionMove = PositionTarget = transform().Position();
  aiState = 0;
  const float now = world().Time().Time();
  attackTemp = soundTime = timeTmp = timeTmpLoseTarget = now;
  soundTimeDuration = world().Rand().Range(0.0f, IdleSoundDelay);
  BotSteering::TakeCharge(character.Get(), IsServer());
}

Vector3 AICharacterShooterNav::Eye() const {
  if (const Transform* pointer = Pointer.Get()) return pointer->Position();
  return transform().Position() + Vector3::Up() * kEyeHeight;
}

void AICharacterShooterNav::Update() {
  CharacterSystem* self = character.Get();
  if (!self) return;
  const float now = world().Time().Time();
  BotSteering::IdleSound(*self, now, soundTime, soundTimeDuration, IdleSoundDelay, world().Rand());
  if (!BotSteering::DecidesHere(*self, IsServer())) return;
  // The weapon's reach is capped by DistanceAttack: a reach of 100 with a cap of 50 gives 50. It
  // is set before Decide and FindTarget, which both read it.
  currentDistanceWeapon = std::min(self->PrimaryWeaponDistance, DistanceAttack);
  if (AIUpdateRate > 0 && now - timeTmp >= 1 / AIUpdateRate) {
    timeTmp = now;
    Decide();
  }
  // Runs after Decide, so the next decision works with the target found here, and a target Decide
  // has just dropped can be picked up again at once.
  if (!LockTarget) ObjectTarget = FindTarget();
  Fire();
  BotSteering::Follow(*self, navAgent.Get(), targetDirection, TurnSpeed, world().Time().DeltaTime());
  if (NavMeshAgent* agent = navAgent.Get()) agent->speed = self->GetCurrentMoveSpeed();
}

GameObject* AICharacterShooterNav::FindTarget() {
  AIManager* ai = AImange.Get();
  if (!ai || !character) return nullptr;
  const Vector3 here = transform().Position();
  const Transform& ownRoot = transform().Root();
  const uint8_t team = character->Team;
  GameObject* best = nullptr;
  float bestDistance = 0;
  for (const std::string& tag : TargetTag) {
    TargetCollector* targets = ai->FindTargetTag(tag);
    if (!targets) continue;
    for (const Ref<GameObject>& candidate : targets->Targets) {
      GameObject* object = candidate.Get();
      if (!object || &object->transform().Root() == &ownRoot) continue;
      const DamageManager* damage = object->GetComponent<DamageManager>();
      if (!damage || !damage->IsAlive) continue;
      // Team 0 means no team: two characters of team 0 may fight each other, while two of team 3
      // may not.
      if (damage->Team.Get() != 0 && damage->Team.Get() == team) continue;
      const float d = Vector3::Distance(object->transform().Position(), here);
      if (d > DistanceMoveTo && d > currentDistanceWeapon) continue;
      // The sight test comes after the cheaper checks, and RushMode goes without it.
      if (!RushMode && !CanSee(*object)) continue;
      if (!best || d <= bestDistance) {
        best = object;
        bestDistance = d;
      }
    }
  }
  return best;
}

bool AICharacterShooterNav::CanSee(const GameObject& target) {
  // Each test aims at a random height up to 0.99 above the target's position, so a half-covered
  // target may be seen on one try and missed on the next.
  const Vector3 point = target.transform().Position() + Vector3::Up() * world().Rand().Range(0.0f, 0.99f);
  return BotSteering::CanSee(world(), Eye(), point, target, transform().Root());
}

Vector3 AICharacterShooterNav::WanderPoint() {
  Random& rand = world().Rand();
  const Vector3 centre = ObjectiveTarget ? ObjectiveTarget->transform().Position() : positionTemp;
  // Kept so that later ticks of behaviours 1 and 2 head for the same point instead of drawing a
  // new one each time.
  positionMoveTmp = BotSteering::AroundPoint(centre, PatrolRange, rand);
  return positionMoveTmp;
}

void AICharacterShooterNav::Decide() {
  Random& rand = world().Rand();
  const float now = world().Time().Time();
  const Vector3 here = transform().Position();
  const float d = Vector3::Distance(here, PositionTarget);
  NavMeshAgent* agent = navAgent.Get();
  // The seconds one decision covers, 0.125 at a rate of 8. Update calls Decide only with a rate
  // above 0, which this division needs.
  const float tick = 1 / AIUpdateRate;

  GameObject* target = ObjectTarget.Get();
  if (target && !BotSteering::Alive(*target)) {
    ObjectTarget = nullptr;
    target = nullptr;
    aiState = 0;
  }
  if (!target) {
    StopFiring();
    if (Fighting) {
      if (GameObject* found = FindTarget()) {
        ObjectTarget = found;
        timeTmpLoseTarget = now;
        // With aiTime at 0 the next tick draws a combat behaviour straight away instead of
        // finishing the idle time.
        aiState = 0;
        aiTime = 0;
        return;
      }
    }
    if (aiState == 0) {
      aiState = 1;
      aiTime = rand.Range(1.0f, IdleTime);
      PositionTarget = PositionMove = WanderPoint();
      if (agent) agent->SetDestination(PositionMove);
    }
    // Going back to 0 makes the next idle tick choose a new wander point.
    if (aiTime <= 0) aiState = 0;
    else aiTime -= tick;
    targetDirection = agent ? agent->DesiredVelocity().Normalized() : Vector3{};
    return;
  }

  PositionTarget = target->transform().Position();
  if (Transform* pointer = Pointer.Get()) {
    const Vector3 error(rand.Range(-100, 100) / 100.0f, rand.Range(-100, 100) / 100.0f,
                        rand.Range(-100, 100) / 100.0f);
    // The error is scaled by Accuracy - 1, so 1 aims without spread and 3 can miss by up to 2 on
    // each axis: larger values aim worse. The lift of up to 1 raises the aim from the target's
    // position.
    const Vector3 aim = PositionTarget + error * (Accuracy - 1) + Vector3::Up() * (rand.Range(0, 100) / 100.0f);
    // When the two points coincide there is no direction to look along, so the rotation is left
    // alone.
    if (aim != pointer->Position()) pointer->SetRotation(Quaternion::LookRotation(aim - pointer->Position()));
  }

  if (aiTime <= 0) {
    aiState = rand.Range(0, 4);
    aiTime = rand.Range(1.0f, CombatTime);
    // Inside DistanceKill the behaviour is drawn again from a narrower range, which favours the
    // shooting ones.
    if (d < DistanceKill) aiState = rand.Range(0, 2);
    if (aiState == 0) PositionMove = here;
    else if (aiState == 1 || aiState == 2) PositionMove = WanderPoint();
  } else {
    aiTime -= tick;
  }

  const Vector3 toTarget = PositionTarget - here;
  const Vector3 running = agent ? agent->DesiredVelocity().Normalized() : Vector3{};
  if (d <= currentDistanceWeapon) {
    if (!CanSee(*target)) {
      // Out of sight, the bot walks to the target to find it again, unless behaviour 2 is already
      // taking it elsewhere.
      if (aiState != 2) PositionMove = PositionTarget;
      targetDirection = running;
      StopFiring();
      // Counts from the last tick that saw the target. The return skips SetDestination, so the
      // agent keeps its former destination.
      if (now - timeTmpLoseTarget >= TimeLoseTarget) {
        ObjectTarget = nullptr;
        aiState = 0;
        return;
      }
    } else {
      switch (aiState) {
        case 0:
          StartBurst();
          PositionMove = here;
          targetDirection = toTarget;
          break;
        case 1:
          StartBurst();
          PositionMove = positionMoveTmp;
          targetDirection = toTarget;
          break;
        case 2:
          StopFiring();
          PositionMove = positionMoveTmp;
          targetDirection = running;
          break;
        // Other draws keep the destination and facing of the tick before.
        default:
          break;
      }
      timeTmpLoseTarget = now;
    }
  } else if (d <= DistanceMoveTo) {
    // Too far to shoot but near enough to follow: no burst starts here, and one already running is
    // left for Fire to end.
    switch (aiState) {
      case 0:
        PositionMove = here;
        targetDirection = toTarget;
        break;
      case 1:
        PositionMove = PositionTarget;
        targetDirection = toTarget;
        break;
      case 2:
        PositionMove = positionMoveTmp;
        targetDirection = running;
        break;
      default:
        break;
    }
  } else {
    ObjectTarget = nullptr;
    aiState = 0;
    StopFiring();
  }
  if (agent) agent->SetDestination(PositionMove);
}

void AICharacterShooterNav::StartBurst() {
  // Behaviours 0 and 1 call this every tick, so without this check a burst would restart each time
  // and never reach its end.
  if (isShooting) return;
  isShooting = true;
  sprayTime = world().Rand().Range(1.0f, SprayTimeMax);
  timeSprayTmp = world().Time().Time();
}

void AICharacterShooterNav::Fire() {
  CharacterInventory* items = character->inventory.Get();
  FPSItemEquipment* held = items ? items->FPSEquipment.Get() : nullptr;
  if (!isShooting) return;
  const float now = world().Time().Time();
  // attackTemp holds the end of the last burst, so AttackDelay is the pause between bursts, not
  // between shots. If one ended at 10.0 and the next opens at 10.1 with a sprayTime of 2, a delay
  // of 0.5 means firing from 10.5 to 12.1.
  if (now - attackTemp < AttackDelay) return;
  if (now - timeSprayTmp >= sprayTime) {
    isShooting = false;
    attackTemp = now;
    return;
  }
  // Tested after the clocks, so a burst runs out on time even with nothing in hand.
  if (!held) return;
  // Pulled and let go in the same frame: the weapon fires single shots at its own rate.
  held->Trigger();
  held->OnTriggerRelease();
}

}  // namespace corvel
