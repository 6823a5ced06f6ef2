#pragma once
// The game in a window for an end-to-end test: through SDL's offscreen driver where it gives an
// OpenGL context, else under Xvfb. The first call finds out which and every later run uses it,
// so several runs can go at once (a host and a client).

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "support/ProgramRun.h"

namespace corvel::test {

// What goes before the program to give it a window, or none when this machine cannot.
inline const std::optional<std::string>& WindowPrefix(const std::string& program) {
  static const std::optional<std::string> prefix = [&]() -> std::optional<std::string> {
    const std::string data = "/tmp/corvel-window-probe-" + std::to_string(getpid());
    const std::string probe = "--scene title --frames 2 --screen-width 320 --screen-height 180 --data-dir " + data;
    const auto opens = [&](const std::string& p) {
      const bool opened = RunProgram(p, program, probe).output.find("Cannot open the game window") == std::string::npos;
      std::filesystem::remove_all(data);
      return opened;
    };
    const std::string offscreen = "SDL_VIDEODRIVER=offscreen";
    if (opens(offscreen)) return offscreen;
    const std::string xvfb = "env -u SDL_VIDEODRIVER xvfb-run -a -s \"-screen 0 1280x720x24\"";
    if (std::system("command -v xvfb-run >/dev/null 2>&1") == 0 && opens(xvfb)) return xvfb;
    return std::nullopt;
  }();
  return prefix;
}

}  // namespace corvel::test
