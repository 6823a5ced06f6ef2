#pragma once
// Fills the service registry when the persistent manager object wakes.

#include "engine/core/Component.h"

namespace corvel {

class CorvelManager : public Component {
public:
  bool IsMobile = false;

  void Fields(FieldVisitor& v) override;
  void Awake() override;
  void Start() override;
};

}  // namespace corvel
