#pragma once
// Entry of a forwarding scene: loads another scene as soon as it starts.

#include <string>

#include "engine/core/Component.h"

namespace corvel {

class NextScene : public Component {
public:
  std::string SceneName = "mainmenu";

  void Fields(FieldVisitor& v) override;
  void Start() override;
};

}  // namespace corvel
