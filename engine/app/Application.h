#pragma once
// Application-level settings of a world: the version text, the target frame rate the main
// loop paces to, the platform kind, and the quit request.

#include <string>

namespace corvel {

class World;

struct Application {
  // Frames per second the main loop aims for; -1 = the platform's default (no fixed cap).
  int targetFrameRate = -1;
  std::string version = CORVEL_VERSION;
  // A phone build: touch controls and the host bridge. Desktop runs can force it for testing.
  bool isMobilePlatform = false;
  bool quitRequested = false;
  int exitCode = 0;

  void Quit(int code = 0) {
    quitRequested = true;
    exitCode = code;
  }

  // The current world's settings.
  static Application& Get();
};

}  // namespace corvel
