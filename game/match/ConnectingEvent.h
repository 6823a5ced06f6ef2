#pragma once
// The "connecting" overlay with its time-out. It is left by closing its page: on connecting the
// client opens the lobby.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace corvel {

class ConnectingEvent : public Component {
public:
  std::string TextInfo;
  float Timeout = 10;
  Ref<GameObject> Preloading;
  float timeTemp = 0;
  bool conneted = false;

  void Fields(FieldVisitor& v) override;
  void OnEnable() override;
  void Update() override;
};

}  // namespace corvel
