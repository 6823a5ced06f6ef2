// Agents walking the mesh: arriving, climbing, stopping where the mesh ends, avoiding each other,
// and leaving the moving to a character motor.

#include "tests/engine/nav/NavFixture.h"

#include <algorithm>
#include <limits>

namespace corvel::test {
namespace {

class NavMeshAgentTest : public NavFixture {
protected:
  // Steps until the agent has arrived (no pending path, within `within` of its destination and
  // nearly still) or `maxSteps` have gone; calls `each` after every step.
  template <class Each>
  int WalkUntilArrived(NavMeshAgent* agent, float within, int maxSteps, Each each) {
    // A freshly started agent is also nearly still, so the low speed counts only together with a
    // finished path request and a short remaining distance. An agent without a path reports an
    // infinite distance and never passes as arrived.
    for (int i = 0; i < maxSteps; ++i) {
      Steps(1);
      each();
      if (!agent->PathPending() && agent->RemainingDistance() <= within && agent->Velocity().Magnitude() < 0.05f)
        return i + 1;
    }
    // Arriving in the very last step returns maxSteps as well, so callers that check for fewer
    // steps treat that as not arrived.
    return maxSteps;
  }
  int WalkUntilArrived(NavMeshAgent* agent, float within, int maxSteps) {
    return WalkUntilArrived(agent, within, maxSteps, [] {});
  }
};

TEST_F(NavMeshAgentTest, AnAgentWalksAroundTheBoxAndStopsWithinItsStoppingDistance) {
  Plane();
  BoxCollider* box = Block("obstacle", 0, 0, {6, 2, 6});
  ASSERT_TRUE(nav.Build());
  const Vector3 goal(15, 0, 0);
  struct Case {
    float stoppingDistance;
  };
  // Both cases use the same baked mesh, one walker after the other.
  for (const Case c : {Case{0}, Case{2}}) {
    SCOPED_TRACE(c.stoppingDistance);
    // Starting 0.2 m off the box's centre line makes the way round its +z side the shorter one, so
    // the two sides do not tie.
    NavMeshAgent* agent = Agent("walker", {-15, 0, 0.2f});
    agent->stoppingDistance = c.stoppingDistance;
    Steps(1);
    ASSERT_TRUE(agent->IsOnNavMesh());
    ASSERT_TRUE(agent->SetDestination(goal));
    // SetDestination only files the request; the path is found in a later step. This is why
    // WalkUntilArrived looks at PathPending before it believes the remaining distance.
    EXPECT_TRUE(agent->PathPending());
    float closest = std::numeric_limits<float>::infinity();
    const int steps = WalkUntilArrived(agent, c.stoppingDistance + 0.05f, 1500, [&] {
      const Vector3 p = agent->transform().Position();
      // Distances are never negative, so once -1 is stored the minimum below keeps it, and a
      // single step inside the box fails the check after the walk.
      if (InsideFootprint(p, *box)) closest = -1;
      closest = std::min(closest, Vector3::Distance(p, goal));
    });
    EXPECT_LT(steps, 1500) << "arrives";
    EXPECT_GE(closest, 0) << "never inside the box";
    EXPECT_EQ(agent->PathStatus(), NavMeshPathStatus::PathComplete);
    const float left = Vector3::Distance(agent->transform().Position(), goal);
    // With a stopping distance of 2 the agent must end between 1 and 2.2 m from the goal; with 0,
    // within 0.2 m.
    EXPECT_LE(left, c.stoppingDistance + 0.2f);
    if (c.stoppingDistance > 0) {
      EXPECT_GT(left, c.stoppingDistance - 1.0f) << "halts near its stopping distance";
    }
    // The walk took about as long as the path is long at the agent's speed.
    EXPECT_GT(steps * kStep * agent->speed, 30 - c.stoppingDistance);
    // The finished walker would otherwise stand near the goal, in the way of the next case's
    // agent.
    world.Destroy(&agent->gameObject());
    Steps(1);
  }
}

TEST_F(NavMeshAgentTest, AnAgentWalksUpTheRampOntoThePlatform) {
  Plane();
  const float top = RampAndPlatform();
  ASSERT_TRUE(nav.Build());
  NavMeshAgent* agent = Agent("climber", {-5, 0, 0});
  Steps(1);
  // The ramp ends at x = 2 + 6 * cos 15°, about 7.8, and y = 6 * sin 15°, about 1.55. The platform
  // reaches 10 m further, to about 17.8, so x = 16 lies on it.
  ASSERT_TRUE(agent->SetDestination({16, top, 0}));
  WalkUntilArrived(agent, 0.1f, 1500);
  const Vector3 p = agent->transform().Position();
  EXPECT_NEAR(p.x, 16, 0.2f);
  EXPECT_NEAR(p.y, top, 0.25f);
}

TEST_F(NavMeshAgentTest, AnAgentFacingAWallWithoutAGapStopsAtTheWall) {
  Plane();
  SplittingWall();
  ASSERT_TRUE(nav.Build());
  NavMeshAgent* agent = Agent("walker", {-10, 0, 0});
  Steps(1);
  // An unreachable goal is still accepted. The agent gets a partial path that leads as far as the
  // mesh allows.
  ASSERT_TRUE(agent->SetDestination({10, 0, 0}));
  float furthest = -100;
  for (int i = 0; i < 600; ++i) {
    Steps(1);
    // The largest x is kept, so even a brief push into the wall would show, not just the final
    // position.
    furthest = std::max(furthest, agent->transform().Position().x);
  }
  EXPECT_EQ(agent->PathStatus(), NavMeshPathStatus::PathPartial);
  EXPECT_LT(furthest, -0.5f) << "never into the wall";
  // The wall's face is at x = -0.5 and the mesh ends about one agent radius before it. The agent
  // must finish within half a metre of that edge.
  EXPECT_GT(agent->transform().Position().x, -0.5f - nav.Settings().agentRadius - 0.5f) << "walked up to it";
  EXPECT_LT(agent->Velocity().Magnitude(), 0.05f);
}

TEST_F(NavMeshAgentTest, TwoAgentsCrossingKeepApart) {
  Plane();
  ASSERT_TRUE(nav.Build());
  NavMeshAgent* a = Agent("a", {-8, 0, 0}, 0.5f);
  // The 0.1 m offset in z keeps the meeting from being exactly head-on.
  NavMeshAgent* b = Agent("b", {8, 0, 0.1f}, 0.6f);
  Steps(1);
  ASSERT_TRUE(a->SetDestination({8, 0, 0}));
  ASSERT_TRUE(b->SetDestination({-8, 0, 0}));
  float nearest = std::numeric_limits<float>::infinity();
  for (int i = 0; i < 500; ++i) {
    Steps(1);
    nearest = std::min(nearest, Vector3::Distance(a->transform().Position(), b->transform().Position()));
  }
  // The radii add up to 1.1 m, so the centres may come no nearer than 0.95 m.
  EXPECT_GT(nearest, a->radius + b->radius - 0.15f);
  EXPECT_LT(Vector3::Distance(a->transform().Position(), {8, 0, 0}), 0.5f) << "both still get there";
  EXPECT_LT(Vector3::Distance(b->transform().Position(), {-8, 0, 0}), 0.5f);
}

TEST_F(NavMeshAgentTest, WithoutUpdatePositionTheAgentFollowsTheBodyAMotorMoves) {
  Plane();
  BoxCollider* box = Block("obstacle", 0, 0, {6, 2, 6});
  ASSERT_TRUE(nav.Build());
  NavMeshAgent* agent = Agent("bot", {-15, 0, 0});
  // From here on the agent only plans: it offers DesiredVelocity and leaves the transform to
  // whoever moves it.
  agent->updatePosition = false;
  agent->updateRotation = false;
  Steps(1);
  ASSERT_TRUE(agent->SetDestination({15, 0, 0}));
  Transform& body = agent->transform();
  Steps(1);
  // Nothing moves the body yet: the agent plans but stays with it.
  EXPECT_EQ(body.Position(), Vector3(-15, 0, 0));
  EXPECT_GT(agent->DesiredVelocity().Magnitude(), 0.1f);
  bool entered = false;
  for (int i = 0; i < 1500 && Vector3::Distance(body.Position(), {15, 0, 0}) > 0.3f; ++i) {
    // The motor: moves the body by the desired velocity, a little slower than asked, as a body
    // under its own physics would.
    const Vector3 v = agent->DesiredVelocity() * 0.9f;
    // Only x and z are taken over, so the body keeps its height.
    body.SetPosition(body.Position() + Vector3(v.x, 0, v.z) * kStep);
    Steps(1);
    entered = entered || InsideFootprint(body.Position(), *box);
    // The body covers only 0.9 of the distance asked for. If the agent's own position ran on at
    // full speed, the gap would grow with every step, so it has to be pulled back to the body.
    EXPECT_LT(Vector3::Distance(agent->NextPosition(), body.Position()), 0.5f) << "step " << i;
  }
  EXPECT_LT(Vector3::Distance(body.Position(), {15, 0, 0}), 0.3f);
  EXPECT_FALSE(entered);

  // Put somewhere else by the game (a respawn): the agent is there too, and heads back.
  body.SetPosition({-15, 0, 10});
  // SetDestination is not called again: the old goal at x = 15 must survive the jump, hence the
  // desired velocity along +x.
  Steps(2);
  EXPECT_LT(Vector3::Distance(agent->NextPosition(), body.Position()), 0.5f);
  EXPECT_GT(agent->DesiredVelocity().x, 0.5f);
}

TEST_F(NavMeshAgentTest, StoppingResettingAndWarping) {
  Plane();
  ASSERT_TRUE(nav.Build());
  NavMeshAgent* agent = Agent("walker", {-10, 0, 0});
  Steps(1);
  ASSERT_TRUE(agent->SetDestination({10, 0, 0}));
  Steps(30);
  ASSERT_TRUE(agent->HasPath());
  const float remaining = agent->RemainingDistance();
  // Nothing stands on the plane, so the path is a straight line and its length is the difference
  // in x.
  EXPECT_NEAR(remaining, 10 - agent->transform().Position().x, 0.2f);

  agent->isStopped = true;
  // The first 60 steps let the agent slow down; only the 30 after them are measured.
  Steps(60);
  const Vector3 held = agent->transform().Position();
  Steps(30);
  EXPECT_LT(Vector3::Distance(agent->transform().Position(), held), 0.01f) << "stopped";
  EXPECT_TRUE(agent->HasPath()) << "keeps its path while stopped";
  agent->isStopped = false;
  Steps(30);
  EXPECT_GT(agent->transform().Position().x, held.x + 0.5f) << "walks on";

  agent->ResetPath();
  EXPECT_FALSE(agent->HasPath());
  // Infinity, not zero, so that an agent without a path does not look as if it had arrived.
  EXPECT_EQ(agent->RemainingDistance(), std::numeric_limits<float>::infinity());
  Steps(60);
  const Vector3 after = agent->transform().Position();
  Steps(10);
  EXPECT_LT(Vector3::Distance(agent->transform().Position(), after), 0.01f) << "no path, no walking";

  // The point 0.4 m above the ground is near enough to be put on the mesh. Warping also drops the
  // path.
  ASSERT_TRUE(agent->Warp({5, 0.4f, 12}));
  EXPECT_NEAR(agent->transform().Position().x, 5, 1e-3f);
  EXPECT_NEAR(agent->transform().Position().y, 0, 0.15f) << "onto the mesh below";
  EXPECT_FALSE(agent->HasPath());
  EXPECT_FALSE(agent->Warp({5, 30, 12})) << "far above the mesh";
  // A refused warp also takes the agent off the mesh; it does not stay attached at its old place.
  EXPECT_FALSE(agent->IsOnNavMesh());
}

TEST_F(NavMeshAgentTest, AnAgentWaitingForTheMeshJoinsItWhenItIsBuilt) {
  Plane();
  NavMeshAgent* agent = Agent("early", {-10, 0, 0});
  Steps(1);
  EXPECT_FALSE(agent->IsOnNavMesh());
  // The call reports failure because there is no mesh, yet the destination is kept. The walk below
  // starts without a second SetDestination.
  EXPECT_FALSE(agent->SetDestination({10, 0, 0}));
  EXPECT_TRUE(agent->PathPending()) << "held for when there is a mesh";
  ASSERT_TRUE(nav.Build());
  // Build itself puts waiting agents on the mesh; no step is needed in between.
  EXPECT_TRUE(agent->IsOnNavMesh());
  WalkUntilArrived(agent, 0.1f, 1000);
  EXPECT_LT(Vector3::Distance(agent->transform().Position(), {10, 0, 0}), 0.2f);
}

TEST_F(NavMeshAgentTest, ALoadedLevelGetsItsMeshAndItsAgentsWalkOnIt) {
  assets["scenes/arena.json"] = R"({"objects": [
    {"name": "ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [30, 1, 30]}]},
    {"name": "pillar", "position": [0, 1, 0], "components": [{"type": "BoxCollider", "size": [4, 2, 4]}]},
    {"name": "bot", "position": [-10, 0, 0],
     "components": [{"type": "NavMeshAgent", "speed": 5, "stoppingDistance": 0.5, "updateRotation": false}]}
  ]})";
  ASSERT_TRUE(world.Scenes().LoadScene("arena"));
  // Nobody called Build here: loading the scene bakes the mesh and places the agents.
  EXPECT_EQ(nav.LastSource(), NavMesh::Source::Baked);
  auto* bot = world.Find("bot")->GetComponent<NavMeshAgent>();
  EXPECT_EQ(bot->speed, 5);
  ASSERT_TRUE(bot->IsOnNavMesh());
  ASSERT_TRUE(bot->SetDestination({10, 0, 0}));
  const int steps = WalkUntilArrived(bot, 0.55f, 1000);
  EXPECT_LT(Vector3::Distance(bot->transform().Position(), {10, 0, 0}), 0.7f);
  // 20 / 3.5 is about 5.7 s. At speed 5 the 20 m take 4 s, which leaves 1.7 s for speeding up and
  // the detour around the pillar.
  EXPECT_LT(steps * kStep, 20 / 3.5f) << "at its own speed, faster than the default one";

  // Loading it again changes nothing; a level without static geometry leaves no mesh.
  ASSERT_TRUE(world.Scenes().LoadScene("arena"));
  EXPECT_EQ(nav.LastSource(), NavMesh::Source::Unchanged);
  assets["scenes/empty.json"] = R"({"objects": [{"name": "light"}]})";
  ASSERT_TRUE(world.Scenes().LoadScene("empty"));
  EXPECT_FALSE(nav.HasMesh());
  NavMeshPath path;
  EXPECT_FALSE(nav.CalculatePath({0, 0, 0}, {1, 0, 0}, path));
}

TEST_F(NavMeshAgentTest, TheSameWorldWalksTheSameWay) {
  // Builds a world of its own, runs it and appends the agents' final positions in order of
  // creation, so two runs can be compared index by index.
  auto run = [](std::vector<Vector3>& out) {
    World w("replay");
    World::Scope scope(w);
    PhysicsSystem::Of(w);
    auto box = [&](const Vector3& at, const Vector3& size) {
      GameObject* go = w.CreateGameObject("box");
      go->transform().SetPosition(at);
      go->AddComponent<BoxCollider>()->size = size;
    };
    box({0, -0.5f, 0}, {50, 1, 50});
    box({0, 1, 0}, {4, 2, 4});
    NavMesh::Of(w).Build();
    std::vector<NavMeshAgent*> agents;
    for (int i = 0; i < 6; ++i) {
      GameObject* go = w.CreateGameObject("agent");
      // Starts rise in z with i (-3, -1, up to 7) while the goals fall (3, 2, down to -2), so the
      // paths cross and the agents' avoidance of each other is part of what must repeat.
      go->transform().SetPosition({-12.0f + static_cast<float>(i % 3), 0, -3.0f + 2.0f * static_cast<float>(i)});
      agents.push_back(go->AddComponent<NavMeshAgent>());
    }
    w.Step(0.02f);
    for (size_t i = 0; i < agents.size(); ++i)
      agents[i]->SetDestination({12, 0, 3.0f - static_cast<float>(i)});
    for (int s = 0; s < 800; ++s) w.Step(0.02f);
    for (NavMeshAgent* a : agents) out.push_back(a->transform().Position());
  };
  std::vector<Vector3> first, second;
  run(first);
  run(second);
  ASSERT_EQ(first.size(), second.size());
  for (size_t i = 0; i < first.size(); ++i) {
    // No tolerance is given: the same steps must lead to equal positions.
    EXPECT_EQ(first[i], second[i]) << "agent " << i;
    // Without this, two runs in which nobody moved would also count as equal.
    EXPECT_GT(first[i].x, 8) << "agent " << i << " got across";
  }
}

}  // namespace
}  // namespace corvel::test
