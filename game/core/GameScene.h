#pragma once
// Entry of a level scene.

#include "engine/core/Component.h"

namespace corvel {

class GameScene : public Component {
public:
  void Start() override;
};

}  // namespace corvel
