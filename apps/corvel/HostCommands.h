#pragma once
// Host commands from the command line (--host-command NAME[=PARAMETER]@SECONDS, repeatable): a
// scripted run sends what a screen of the game would send, at a given time on the unscaled
// clock, through the game's own command path. A rewarded video's result is logged ("Rewarded
// video <placement>: granted" or "not granted"), as the game would grant or refuse its reward.

#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace corvel {

struct HostCommand {
  std::string name;
  std::string parameter;
  double seconds = 0;
};

// "NAME@SECONDS" or "NAME=PARAMETER@SECONDS" (the last '@' starts the time); false otherwise.
bool ParseHostCommand(const std::string& text, HostCommand& out);

class HostCommands : public Component {
public:
  std::vector<HostCommand> commands;

  void Start() override;
  void Update() override;

private:
  size_t next_ = 0;
};

}  // namespace corvel
