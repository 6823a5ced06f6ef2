#include "apps/corvel/CommandLine.h"

#include <CLI/CLI.hpp>

namespace corvel {

std::optional<int> ParseCommandLine(int argc, char** argv, CommandLine& out) {
  CLI::App app{"Corvel: a multiplayer survival shooter"};
  app.set_version_flag("--version", std::string(CORVEL_VERSION));
  app.add_flag("--headless", out.headless, "Run without window, GPU or sound (a dedicated server or a scripted match)");
  auto* seconds = app.add_option("--seconds", out.seconds, "Run this many seconds, then quit cleanly")->check(CLI::NonNegativeNumber);
  app.add_option("--frames", out.frames, "Run this many frames, then quit cleanly")->check(CLI::NonNegativeNumber)->excludes(seconds);
  app.add_option("--scene", out.scene, "First scene to load")->capture_default_str();
  app.add_option("--data-dir", out.dataDir, "Folder of the preference store and the log file (default $XDG_DATA_HOME/corvel)");
  app.add_option("--assets", out.assetsDir, "Assets folder (default: the installed or source assets)");
  app.add_option("--log-level", out.logLevel, "debug, info, warning, error or off")
      ->capture_default_str()
      ->check(CLI::IsMember({"debug", "info", "warning", "error", "off"}, CLI::ignore_case));
  app.add_option("--screen-height", out.screenHeight, "Screen height in pixels the overlays lay out for when headless")
      ->capture_default_str()
      ->check(CLI::Range(1, 16384));
  app.add_option("--screen-width", out.screenWidth, "Screen width in pixels when headless")
      ->capture_default_str()
      ->check(CLI::Range(1, 16384));
  app.add_option("--frame-time", out.frameTime, "Fixed frame time in seconds, run as fast as possible (scripted runs)")
      ->check(CLI::Range(0.0001, 1.0));
  app.add_option("--seed", out.seed, "Seed of the gameplay random generator (0: random)");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e);
  }
  return std::nullopt;
}

}  // namespace corvel
