/*
 * Gives the physics tests one world whose clock advances only through Steps, and one way to make
 * colliders. Box makes a collider without a body, which stays put, and FallingBox builds on it by
 * adding a Rigidbody.
 */
#pragma once
// A world with physics and helpers to build a level in code. Steps are whole fixed steps.

#include "support/WorldFixture.h"

#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace corvel::test {

class PhysicsFixture : public WorldFixture {
protected:
  static constexpr float kStep = 0.02f;

  PhysicsFixture() : physics(PhysicsSystem::Of(world)) { RegisterPhysicsComponents(world.Registry()); }

  // Frames of one fixed step each.
  void Steps(int n) {
    for (int i = 0; i < n; ++i) world.Step(kStep);
  }

  // The size is the full edge length, so a unit box at z = 5 has its front face at 4.5.
  BoxCollider* Box(const std::string& name, const Vector3& position, const Vector3& size, int layer = 0) {
    GameObject* go = world.CreateGameObject(name);
    go->SetLayer(layer);
    go->transform().SetPosition(position);
    auto* box = go->AddComponent<BoxCollider>();
    box->size = size;
    return box;
  }
  Rigidbody* FallingBox(const std::string& name, const Vector3& position, const Vector3& size = Vector3::One(),
                        int layer = 0) {
    BoxCollider* box = Box(name, position, size, layer);
    return box->gameObject().AddComponent<Rigidbody>();
  }
  // The centre at -0.5 and the height of 1 put the top at y = 0, so a unit box rests with its
  // centre at 0.5.
  BoxCollider* Ground() { return Box("ground", {0, -0.5f, 0}, {100, 1, 100}); }

  PhysicsSystem& physics;
};

}  // namespace corvel::test
