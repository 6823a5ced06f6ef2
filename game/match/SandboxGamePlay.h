#pragma once
// The open-ended mode: the fight is on from the first frame, and everything else (survival,
// saves, respawns) is the base gameplay manager's.

#include "game/match/NetworkGameplayManager.h"

namespace corvel {

class SandboxGamePlay : public NetworkGameplayManager {
public:
  void Start() override;
};

}  // namespace corvel
