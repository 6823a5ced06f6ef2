#pragma once
// On a dead body: lets the ragdoll fall for a while, then, once its root part has come to rest,
// freezes it (every body kinematic, every collider gone) so that bodies lying about cost nothing.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace corvel {

class Rigidbody;

class RagdollReplace : public Component {
public:
  float DisableDelay = 5;
  // The part whose rest decides the freeze; the first body found depth-first when not set.
  Ref<Rigidbody> RootRagdoll;

  void Fields(FieldVisitor& v) override;
  void Start() override;
  void Update() override;

private:
  void Freeze();

  double startTime_ = 0;
};

}  // namespace corvel
