#pragma once
// How the menu's play buttons start a match until the menu's own match flow exists: host a
// single-player session on a level and start it as soon as the lobby has the host's player,
// ready. It lives in the menu scene and goes with it when the level loads.

#include "engine/core/Component.h"

namespace corvel {

class World;

class SinglePlayerMatch : public Component {
public:
  int level = 0;

  // Hosts the level at once; false when there is no session manager, the level does not exist
  // or the session cannot be hosted (nothing is started then).
  static bool Begin(World& world, int level);

  void Update() override;

private:
  bool started_ = false;
};

}  // namespace corvel
