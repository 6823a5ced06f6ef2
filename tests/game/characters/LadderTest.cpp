// The ladder's trigger climbs the motors driven here, one rise per physics step.

#include "tests/engine/physics/PhysicsFixture.h"

#include <string>

#include "engine/physics/CharacterController.h"
#include "game/characters/CharacterComponents.h"
#include "game/characters/CharacterMotor.h"
#include "game/characters/Ladder.h"

namespace corvel::test {
namespace {

class LadderTest : public PhysicsFixture {
protected:
  static constexpr float kSkin = 0.08f;

  LadderTest() { RegisterCharacterComponents(world.Registry()); }

  // A wall 4 m high whose face is at z = 2, and a ladder volume 1 m deep in front of it.
  Ladder* LadderAt(float x) {
    Box(Str("wall ", x), {x, 2, 2.5f}, {1.5f, 4, 1});
    BoxCollider* volume = Box(Str("ladder ", x), {x, 2, 1.5f}, {1.5f, 4, 1});
    volume->isTrigger = true;
    return volume->gameObject().AddComponent<Ladder>();
  }
  CharacterMotor* Character(const Vector3& feet) {
    GameObject* go = world.CreateGameObject("climber");
    go->transform().SetPosition(feet + Vector3::Up() * kSkin);
    auto* cc = go->AddComponent<CharacterController>();
    cc->center = {0, 0.9f, 0};
    cc->height = 1.8f;
    cc->radius = 0.3f;
    cc->stepOffset = 0.4f;
    return go->AddComponent<CharacterMotor>();
  }
};

TEST_F(LadderTest, ClimbsOnlyDrivenMotorsInsideAtItsSpeedOncePerStep) {
  Ground();
  struct Case {
    const char* name;
    float offsetX;  // of the character from the ladder
    bool driven;
    bool ladderEnabled;
    bool secondLadder;  // another one over the same place
    float rise;         // after 20 steps
  };
  // 3 m/s × 20 steps of 0.02 s; the first rise comes with the report of the first step.
  const float climbed = 3 * 20 * kStep;
  float x = -30;
  for (const Case c : {Case{"driven, inside", 0, true, true, false, climbed},
                       Case{"not driven here", 0, false, true, false, 0},
                       Case{"ladder switched off", 0, true, false, false, 0},
                       Case{"two ladders at one place", 0, true, true, true, climbed},
                       Case{"beside the ladder", 2, true, true, false, 0}}) {
    Ladder* ladder = LadderAt(x);
    ladder->SetEnabled(c.ladderEnabled);
    if (c.secondLadder) LadderAt(x);
    CharacterMotor* motor = Character({x + c.offsetX, 0, 1.5f});
    motor->isEnabled = c.driven;
    const float startY = motor->transform().Position().y;
    Steps(20);
    EXPECT_NEAR(motor->transform().Position().y - startY, c.rise, 0.03f) << c.name;
    x += 10;
  }
}

}  // namespace
}  // namespace corvel::test
