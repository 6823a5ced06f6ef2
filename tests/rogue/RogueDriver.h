#pragma once
// The hostile player of corvel-rogue: joins a session by address without an identity of its
// own, and at each stage of the match (its lobby row, its connector in the level, a character of
// its own) fires every case of the hostile-client table, floods last. Each case is logged as
// "rogue: <name>".

#include <cstdint>
#include <deque>
#include <string>

#include "engine/core/Component.h"
#include "support/RogueClient.h"

namespace corvel::test {

class RogueDriver : public Component {
public:
  std::string address = "127.0.0.1";
  int port = 7777;

  void Update() override;

private:
  enum class Phase { Menu, Joining, Lobby, Level, Character, Playing, Done };

  // Queues the steps of every case of `stage` (floods after the rest).
  void Queue(RogueStage stage);
  // Runs the next due step; true while steps are left.
  bool RunQueue();

  struct Pending {
    std::string name;
    RogueStep step;
  };
  Phase phase_ = Phase::Menu;
  std::deque<Pending> queue_;
  double nextTime_ = 0;  // game seconds
  int fired_ = 0;
  bool joined_ = false;
  bool queued_ = false;  // the connector's cases are queued
};

}  // namespace corvel::test
