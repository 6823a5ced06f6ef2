#pragma once
// The menu's own matches with settings from the command line (--port, --matchmaker HOST:PORT,
// without a scripted session): given to the session as soon as the managers are there, so the
// menu hosts on that port and finds and hosts internet rooms at that match-maker.

#include <optional>
#include <string>

#include "engine/core/Component.h"

namespace corvel {

class SessionSettings : public Component {
public:
  std::optional<int> port;
  std::string matchMakerAddress;
  int matchMakerPort = 0;

  void Update() override;
};

}  // namespace corvel
