#pragma once
// The corvel program's flags. CLI11 stays inside CommandLine.cpp: it is slow to compile.

#include <optional>
#include <string>

namespace corvel {

struct CommandLine {
  bool headless = false;
  std::optional<double> seconds;
  std::optional<long long> frames;
  std::string scene = "title";
  std::string dataDir;   // empty: $XDG_DATA_HOME/corvel
  std::string assetsDir; // empty: the installed or source assets
  std::string logLevel = "info";
  int screenHeight = 720;
  int screenWidth = 1280;
  float frameTime = 0;  // > 0: fixed frame time, unpaced (scripted runs)
  unsigned seed = 0;    // 0: from the system's entropy source
};

// Parses argv. Returns an exit code to stop with (help, version, a bad flag), or nothing to run.
std::optional<int> ParseCommandLine(int argc, char** argv, CommandLine& out);

}  // namespace corvel
