/*
 * Drives a melee bot in two rhythms. Update steers every frame and now and then calls Decide,
 * which keeps or replaces the target, writes PositionTarget, may call Strike and passes the
 * destination to the navigation agent. aiState and aiTime carry the current behaviour from one
 * decision to the next, and Steer turns the agent's plan into motion through BotSteering. Start
 * must have filled in the references and timers first.
 */
#include "game/characters/AICharacterControllerNav.h"

#include "engine/core/FieldVisitor.h"
#include "engine/core/World.h"
#include "engine/nav/NavMeshAgent.h"
#include "game/characters/AIManager.h"
#include "game/characters/BotSteering.h"
#include "game/characters/CharacterSystem.h"
#include "game/core/Corvel.h"

namespace corvel {

// The strings are the names the visitor sees, odd spellings included; renaming a member does not
// change them.
void AICharacterControllerNav::Fields(FieldVisitor& v) {
  NetworkBehaviour::Fields(v);
  v("TargetTag", TargetTag);
  v("AIUpdateRate", AIUpdateRate);
  v("ObjectTarget", ObjectTarget);
  v("PositionTarget", PositionTarget);
  v("character", character);
  v("DistanceAttack", DistanceAttack);
  v("DistanceMoveTo", DistanceMoveTo);
  v("TurnSpeed", TurnSpeed);
  v("BrutalMode", BrutalMode);
  v("RushMode", RushMode);
  v("PatrolRange", PatrolRange);
  v("positionTemp", positionTemp);
  v("aiTime", aiTime);
  v("aiState", aiState);
  v("attackTemp", attackTemp);
  v("AttackDelay", AttackDelay);
  v("IdleSoundDelay", IdleSoundDelay);
  v("soundTime", soundTime);
  v("soundTimeDuration", soundTimeDuration);
  v("AImange", AImange);
  v("navAgent", navAgent);
  v("targetDirectiom", targetDirectiom);
  v("timeTmp", timeTmp);
}

void AICharacterControllerNav::Start() {
  if (!character) character = GetComponent<CharacterSystem>();
  if (!navAgent) navAgent = GetComponent<NavMeshAgent>();
  if (!AImange) AImange = Corvel::Get().aiManager;
  BotSteering::PlanOnly(navAgent.Get(), world().Rand());
  // positionTemp remembers the starting place as the centre for wandering, while PositionTarget
  // moves on.
  positionTemp = PositionTarget = transform().Position();
  aiState = 0;
  const float now = world().Time().Time();
  // Starting the clocks at the current time makes the first strike wait a full AttackDelay and the
  // first decision a full interval.
  attackTemp = soundTime = timeTmp = now;
  soundTimeDuration = world().Rand().Range(0.0f, IdleSoundDelay);
  BotSteering::TakeCharge(character.Get(), IsServer());
}

void AICharacterControllerNav::Update() {
  CharacterSystem* self = character.Get();
  if (!self) return;
  const float now = world().Time().Time();
  BotSteering::IdleSound(*self, now, soundTime, soundTimeDuration, IdleSoundDelay, world().Rand());
  if (!BotSteering::DecidesHere(*self, IsServer())) return;
  // A rate of 8 gives a decision each 0.125 s at the earliest. Zero or less switches decisions off
  // and keeps the division from running.
  if (AIUpdateRate > 0 && now - timeTmp >= 1 / AIUpdateRate) {
    timeTmp = now;
    Decide();
  }
  Steer();
}

GameObject* AICharacterControllerNav::FindTarget() const {
  AIManager* ai = AImange.Get();
  if (!ai) return nullptr;
  const Vector3 here = transform().Position();
  // Comparing roots rules out the bot itself and anything else in its own hierarchy.
  const Transform& ownRoot = const_cast<Transform&>(transform()).Root();
  GameObject* best = nullptr;
  float bestDistance = 0;
  for (const std::string& tag : TargetTag) {
    TargetCollector* targets = ai->FindTargetTag(tag);
    if (!targets) continue;
    for (const Ref<GameObject>& candidate : targets->Targets) {
      GameObject* object = candidate.Get();
      if (!object || &object->transform().Root() == &ownRoot || !BotSteering::Alive(*object)) continue;
      const float d = Vector3::Distance(object->transform().Position(), here);
      // Dropped only when beyond both ranges: with 20 to move and 2 to attack, 15 stays and 25
      // goes.
      if (!RushMode && d > DistanceMoveTo && d > DistanceAttack) continue;
      if (!best || d <= bestDistance) {
        best = object;
        bestDistance = d;
      }
    }
  }
  return best;
}

void AICharacterControllerNav::Decide() {
  CharacterSystem& self = *character;
  Random& rand = world().Rand();
  self.isServerControl = true;
  DistanceAttack = self.PrimaryWeaponDistance;
  const Vector3 here = transform().Position();
  // Measured to the PositionTarget the previous tick left; the target's present position is stored
  // further down.
  const float d = Vector3::Distance(here, PositionTarget);
  targetDirectiom = PositionTarget - here;
  targetDirectiom.y = 0;

  GameObject* target = ObjectTarget.Get();
  if (target && !BotSteering::Alive(*target)) {
    ObjectTarget = nullptr;
    target = nullptr;
  }
  if (!target) {
    target = FindTarget();
    ObjectTarget = target;
    if (!target) {
      if (aiState == 0) {
        aiState = 1;
        aiTime = rand.Range(10, 200);
        PositionTarget = BotSteering::AroundPoint(positionTemp, PatrolRange, rand);
      }
      if (aiTime < 1) {
        // A draw of 0 makes the next tick pick a new wander point; other draws keep the present
        // one.
        aiState = rand.Range(0, 4);
        aiTime = rand.Range(10, 200);
      } else {
        aiTime -= 1;
      }
    }
  }
  if (target) {
    PositionTarget = target->transform().Position();
    if (aiTime < 1) {
      aiState = rand.Range(0, 4);
      aiTime = rand.Range(10, 100);
    } else {
      aiTime -= 1;
    }
    if (d <= DistanceAttack) {
      if (aiState == 0 || BrutalMode) Strike();
    } else if (d > DistanceMoveTo && !RushMode) {
      // PositionTarget keeps the target's last position, so the bot still heads there until a new
      // point is chosen.
      ObjectTarget = nullptr;
      if (aiState == 0) {
        aiState = 1;
        aiTime = rand.Range(10, 500);
      }
    }
  }
  if (NavMeshAgent* agent = navAgent.Get()) {
    agent->SetDestination(PositionTarget);
    agent->speed = self.GetCurrentMoveSpeed();
    // Close enough to strike is close enough: it does not push into its target.
    agent->stoppingDistance = ObjectTarget ? DistanceAttack * 0.7f : 0;
  }
}

void AICharacterControllerNav::Strike() {
  const float now = world().Time().Time();
  // With ticks 0.125 s apart and a delay of 0.5 s, about every fourth tick can strike.
  if (now - attackTemp < AttackDelay) return;
  attackTemp = now;
  character->DoDamage();
  character->AttackAnimation();
}

void AICharacterControllerNav::Steer() {
  CharacterSystem& self = *character;
  // Near its target it turns to it; otherwise it faces the way it walks.
  Vector3 facing = ObjectTarget ? targetDirectiom : Vector3{};
  BotSteering::Follow(self, navAgent.Get(), facing, TurnSpeed, world().Time().DeltaTime());
}

}  // namespace corvel
