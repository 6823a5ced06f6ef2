#pragma once
// The corvel program's flags. CLI11 stays inside CommandLine.cpp: it is slow to compile.

#include <optional>
#include <string>
#include <vector>

#include "apps/corvel/HostCommands.h"
#include "apps/corvel/KeyPresses.h"
#include "apps/corvel/HostCommands.h"
#include "apps/corvel/PointerScript.h"

namespace corvel {

// A session the program plays by itself (scripted matches, dedicated hosts, tests).
struct SessionOptions {
  bool host = false;
  int level = 0;
  std::optional<int> port;
  std::optional<int> bots;
  // Host: the most bots a match may have (the lobby's limit too); unset: the game's own.
  std::optional<int> botMax;
  // Host: lobby places and connections held at once; connections (and handshakes) one address may
  // hold. Unset: the game's own settings.
  std::optional<int> maxPlayers;
  std::optional<int> connectionsPerAddress;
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
  // The own character's first view: first, third or free; empty: the character's own.
  std::string view;
  // The own character walks about by itself (load runs).
  bool wander = false;

  bool Any() const { return host || !join.empty() || online; }
};

// --camera-at: where a debug camera stands (metres) and looks (degrees; positive pitch looks down).
struct CameraPlacement {
  float x = 0, y = 0, z = 0;
  float yaw = 0, pitch = 0;
};

// The level a plain windowed start plays alone: the test level.
constexpr int kSinglePlayerLevel = 3;
// The first scene of the windowed menus (--menu without --scene).
constexpr const char* kConsentScene = "consent";
// The longest --seconds: a day.
constexpr double kMaxSeconds = 86400;
// When --screenshot is given without --seconds or --frames, the run lasts this long.
constexpr double kScreenshotSeconds = 5;

struct CommandLine {
  bool headless = false;
  // Windowed: the title and menu scenes instead of a single-player match.
  bool menu = false;
  // Windowed: a session played from the command line shows the screens too (its lobby).
  bool screens = false;
  // Windowed: the development log drawn over the game.
  bool logOverlay = false;
  // The window (ignored when headless).
  bool fullscreen = false;
  bool vsync = true;
  // zh or en; empty: the system language.
  std::string language;
  // Where the last frame goes as a PNG before the program quits; empty: nowhere.
  std::string screenshot;
  // Headless: where the run's measurements go when it ends (JSON).
  std::string report;
  // The screenshot has the interface pass too (labels, overlays), as the window showed it.
  bool screenshotInterface = false;
  std::optional<CameraPlacement> cameraAt;
  // --press: keys tapped at given times, as a player would.
  std::vector<KeyPress> presses;
  // --click and --drag: mouse gestures at given times, as a player would make them.
  std::vector<PointerGesture> pointer;
  // --host-command: host commands sent at given times.
  std::vector<HostCommand> hostCommands;
  std::string cameraFollow;  // a tag: --camera-at is then an offset from that object
  std::optional<double> seconds;
  std::optional<long long> frames;
  std::string scene = "title";
  std::string dataDir;   // empty: $XDG_DATA_HOME/corvel
  std::string assetsDir; // empty: the installed or source assets
  // A Unix-domain socket an external host listens on; empty: the built-in desktop host.
  std::string hostBridge;
  std::string logLevel = "info";
  int screenHeight = 720;
  int screenWidth = 1280;
  float frameTime = 0;  // > 0: fixed frame time, unpaced (scripted runs)
  unsigned seed = 0;    // 0: from the system's entropy source
  SessionOptions session;
};

// "x,y,z,yaw,pitch" into a placement; false for anything else.
bool ParseCameraPlacement(const std::string& text, CameraPlacement& out);

// "KEY@SECONDS[,KEY@SECONDS...]" (key names as KeyCode spells them, any case) into taps; false
// for anything else.
bool ParseKeyPresses(const std::string& text, std::vector<KeyPress>& out);

// "X,Y@SECONDS[,X,Y@SECONDS...]" (window pixels from the top left) into clicks, or with `drag`
// "X,Y>X2,Y2@SECONDS[,...]" into drags, appended to `out`; false (and `out` untouched) for
// anything else.
bool ParsePointerGestures(const std::string& text, bool drag, std::vector<PointerGesture>& out);
// TEXT@SECONDS: the text is everything before the last '@'.
bool ParseTypedText(const std::string& text, PointerGesture& out);

// "host:port" into its parts; false for anything else.
bool SplitHostPort(const std::string& text, std::string& host, int& port);

// Parses argv. Returns an exit code to stop with (help, version, a bad flag), or nothing to run.
std::optional<int> ParseCommandLine(int argc, char** argv, CommandLine& out);

}  // namespace corvel
