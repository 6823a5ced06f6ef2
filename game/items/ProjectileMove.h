#pragma once
// A tracer: flies straight ahead at Speed and is gone after lifeTime.

#include "engine/core/Component.h"

namespace corvel {

class ProjectileMove : public Component {
public:
  float Speed = 100;
  float lifeTime = 1;

  void Fields(FieldVisitor& v) override;
  void Start() override;
  void Update() override;
};

}  // namespace corvel
