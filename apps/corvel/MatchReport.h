#pragma once
// A headless run measuring itself (--report FILE): frames and their wall-clock cost, the
// characters alive over simulated time, kills and deaths, and what went through each network
// connection, written as one JSON object when the run ends. The wall clock is read here, around
// the world's step, never by the game.

#include <chrono>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/app/MainLoop.h"

namespace corvel {

class MatchReport : public FrameHooks {
public:
  bool BeforeFrame(World& world) override;
  void AfterFrame(World& world) override;

  // Writes the report; false with the reason in `error` when the file cannot be written.
  bool Write(World& world, const std::string& path, std::string& error) const;

private:
  // The connections and the transport as they stand, or null once the session is gone.
  static nlohmann::json Network(World& world, double seconds);

  struct AliveSample {
    double seconds;
    int alive;
    int total;
  };

  using Clock = std::chrono::steady_clock;
  Clock::time_point started_{};
  Clock::time_point frameStart_{};
  bool began_ = false;
  std::vector<float> frameMs_;
  std::vector<AliveSample> alive_;
  double nextSample_ = 0;
  // Taken with every sample, so the figures outlive the session's end (a client's connection
  // is gone by the time the run stops).
  nlohmann::json network_;
  double connectedUntil_ = 0;
};

}  // namespace corvel
