#pragma once
// A world with physics and navigation, and the level pieces the navigation tests walk on: a
// 50 × 50 m plane at y = 0 and boxes standing on it.

#include "tests/engine/physics/PhysicsFixture.h"

#include <cmath>

#include "engine/nav/NavComponents.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"

namespace corvel::test {

class NavFixture : public PhysicsFixture {
protected:
  NavFixture() : nav(NavMesh::Of(world)) { RegisterNavComponents(world.Registry()); }

  BoxCollider* Plane() { return Box("ground", {0, -0.5f, 0}, {50, 1, 50}); }
  // A box of `size` standing on the plane around (x, z).
  BoxCollider* Block(const std::string& name, float x, float z, const Vector3& size) {
    return Box(name, {x, size.y / 2, z}, size);
  }
  // A wall across the whole plane at x = 0, 1 m thick.
  BoxCollider* SplittingWall() { return Block("wall", 0, 0, {1, 3, 52}); }
  // A 6 m long ramp at 15° rising along +x from the ground at x = 2 to a platform beyond it.
  float RampAndPlatform() {
    const float degrees = 15;
    Quaternion turn = Quaternion::Euler(0, 0, degrees);
    if ((turn * Vector3::Right()).y < 0) turn = Quaternion::Euler(0, 0, -degrees);
    const Vector3 along = turn * Vector3::Right();
    const Vector3 up = turn * Vector3::Up();
    const Vector3 foot(2, 0, 0);
    const Vector3 top = foot + along * 6;
    BoxCollider* ramp = Box("ramp", foot + along * 3 - up * 0.1f, {6, 0.2f, 4});
    ramp->transform().SetRotation(turn);
    // The platform's top meets the ramp's upper edge.
    Box("platform", {top.x + 5, top.y - 0.5f, 0}, {10, 1, 10});
    return top.y;
  }

  NavMeshAgent* Agent(const std::string& name, const Vector3& at, float radius = 0.5f) {
    GameObject* go = world.CreateGameObject(name);
    go->transform().SetPosition(at);
    auto* agent = go->AddComponent<NavMeshAgent>();
    agent->radius = radius;
    return agent;
  }

  // Whether `p` is inside the footprint of an upright box, grown by `margin`.
  static bool InsideFootprint(const Vector3& p, const BoxCollider& box, float margin = 0) {
    const Vector3 c = box.transform().Position();
    return std::abs(p.x - c.x) < box.size.Get().x / 2 + margin && std::abs(p.z - c.z) < box.size.Get().z / 2 + margin;
  }

  NavMesh& nav;
};

}  // namespace corvel::test
