#pragma once
// Entry of the title scene.

#include "engine/core/Component.h"

namespace corvel {

class StartScene : public Component {
public:
  void Start() override;
};

}  // namespace corvel
