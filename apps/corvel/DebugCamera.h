#pragma once
// A camera placed from the command line (--camera-at, --camera-follow): a look at a scene and a
// fixed viewpoint for screenshots, apart from the game's own cameras. It stands at a fixed pose,
// or keeps `offset` from the first active object tagged `followTag` (world axes, so a character
// seen from behind stays seen from behind as long as it faces +z), with a fixed yaw and pitch.

#include <string>

#include "engine/core/Component.h"
#include "engine/math/Vector3.h"

namespace corvel {

class DebugCamera : public Component {
public:
  Vector3 offset;
  float yaw = 0;
  float pitch = 0;
  std::string followTag;

  void Start() override { Place(); }
  void LateUpdate() override { Place(); }
  void Place();
};

}  // namespace corvel
