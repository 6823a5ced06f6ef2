#pragma once
// Entry of the main menu scene.

#include "engine/core/Component.h"

namespace corvel {

class MenuScene : public Component {
public:
  void Start() override;
};

}  // namespace corvel
