#pragma once
// The corvel program's flags. CLI11 stays inside CommandLine.cpp: it is slow to compile.

#include <optional>
#include <string>

namespace corvel {

// A session the program plays by itself (scripted matches, dedicated hosts, tests).
struct SessionOptions {
  bool host = false;
  int level = 0;
  std::optional<int> port;
  std::optional<int> bots;
  // Host: lobby players (the host's own included) to wait for, all ready, before starting.
  int players = 1;
  std::string join;  // HOST:PORT
  std::string name;
  bool ready = false;
  bool online = false;
  std::string matchmaker;  // HOST:PORT
  std::string room;
  std::string password;
  bool list = false;
  // A room id as --list prints it (hexadecimal).
  std::optional<unsigned long long> joinRoom;

  bool Any() const { return host || !join.empty() || online; }
};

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
  SessionOptions session;
};

// "host:port" into its parts; false for anything else.
bool SplitHostPort(const std::string& text, std::string& host, int& port);

// Parses argv. Returns an exit code to stop with (help, version, a bad flag), or nothing to run.
std::optional<int> ParseCommandLine(int argc, char** argv, CommandLine& out);

}  // namespace corvel
