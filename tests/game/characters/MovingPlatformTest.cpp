// The moving platform's path: a round trip per period, eased at the ends, counted in physics
// steps from the platform's own start.

#include "tests/engine/physics/PhysicsFixture.h"

#include <vector>

#include "game/characters/CharacterComponents.h"
#include "game/characters/MovingPlatform.h"

namespace corvel::test {
namespace {

class MovingPlatformTest : public PhysicsFixture {
protected:
  MovingPlatformTest() { RegisterCharacterComponents(world.Registry()); }

  MovingPlatform* Platform(const Vector3& start, float period) {
    BoxCollider* box = Box("platform", start, {3, 0.5f, 3}, 8);
    box->gameObject().AddComponent<Rigidbody>()->isKinematic = true;
    auto* platform = box->gameObject().AddComponent<MovingPlatform>();
    platform->Offset = {4, 0, 0};
    platform->Period = period;
    return platform;
  }
  static float Along(const MovingPlatform* p, const Vector3& start) { return (p->transform().Position() - start).x / 4; }
};

TEST_F(MovingPlatformTest, GoesThereAndBackOncePerPeriodFromItsOwnStart) {
  const Vector3 start{1, 2, 3};
  MovingPlatform* early = Platform(start, 2);
  MovingPlatform* still = Platform(start + Vector3{0, 0, 10}, 0);
  // path[k]: share of Offset covered after k physics steps of its own.
  std::vector<float> path{0};
  MovingPlatform* late = nullptr;
  const Vector3 lateStart = start + Vector3{0, 0, -10};
  for (int k = 1; k <= 150; ++k) {
    Steps(1);
    path.push_back(Along(early, start));
    EXPECT_NEAR(early->transform().Position().y, start.y, 1e-5f) << "moves along Offset only";
    if (k == 25) late = Platform(lateStart, 2);
  }
  struct Case {
    int step;
    float along;
  };
  // Period 2 s = 100 steps: eased out of the start, the far end half way, back at the period.
  for (const Case c : {Case{10, 0.0955f}, Case{25, 0.5f}, Case{50, 1}, Case{75, 0.5f}, Case{100, 0}, Case{150, 1}})
    EXPECT_NEAR(path[static_cast<size_t>(c.step)], c.along, 1e-3f) << c.step;
  EXPECT_EQ(still->transform().Position(), start + Vector3(0, 0, 10)) << "no period, no motion";

  // Made after step 25, it has had 125 steps of its own.
  ASSERT_NE(late, nullptr);
  EXPECT_NEAR(Along(late, lateStart), path[125], 1e-4f);
}

}  // namespace
}  // namespace corvel::test
