#pragma once
// A stand-alone navigation object that trails its owner: it jumps back to the owner when it
// falls DistanceLimit behind, and goes when the owner does (or is shrunk to nothing).

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"

namespace corvel {

class GameObject;
class NavMeshAgent;

class NavAgent : public Component {
public:
  Ref<GameObject> Owner;
  float DistanceLimit = 1;
  Ref<NavMeshAgent> navMeshAgent;
  // Its renderer is visible.
  bool Show = false;

  void Fields(FieldVisitor& v) override;
  void Start() override;
  void Update() override;

  void SetTarget(const Vector3& position);
};

}  // namespace corvel
