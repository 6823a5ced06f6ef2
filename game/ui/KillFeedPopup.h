#pragma once
// The kill pop-up of this device's own kills. Remembers the last kill it was told of; the frame
// and its texts are drawn when the canvas lands.

#include <string>

#include "engine/core/Component.h"

namespace corvel {

class KillFeedPopup : public Component {
public:
  int shown = 0;  // kills told so far
  std::string lastVictim;
  std::string lastKiller;
  int lastKillCount = 0;
  std::string lastKillType;

  void Kill(const std::string& victim, const std::string& killer, int killcount, const std::string& killtype);
};

}  // namespace corvel
