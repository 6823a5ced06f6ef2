#include "apps/corvel/CommandLine.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <iterator>

#include <CLI/CLI.hpp>

#include "engine/core/Log.h"

namespace corvel {

namespace {

// Ranges said in words: CLI11's own print a double's limits with every one of their 309 digits.
template <class T>
CLI::Validator Between(T low, T high) {
  return CLI::Validator(
      [low, high](std::string& text) -> std::string {
        T value{};
        if (CLI::detail::lexical_cast(text, value) && value >= low && value <= high) return {};
        return Str("must be between ", low, " and ", high, ", not '", text, "'");
      },
      Str(low, " to ", high));
}

template <class T>
CLI::Validator AtLeast(T low) {
  return CLI::Validator(
      [low](std::string& text) -> std::string {
        T value{};
        if (CLI::detail::lexical_cast(text, value) && value >= low) return {};
        return Str("must be ", low, " or more, not '", text, "'");
      },
      Str(low, " or more"));
}

}  // namespace

std::optional<int> ParseCommandLine(int argc, char** argv, CommandLine& out) {
  CLI::App app{"Corvel: a multiplayer survival shooter"};
  app.set_version_flag("--version", std::string(CORVEL_VERSION));
  auto* headless = app.add_flag("--headless", out.headless, "Run without window, GPU or sound (a dedicated server or a scripted match)");
  app.add_flag("--fullscreen", out.fullscreen, "Start fullscreen (F11 or Alt+Enter toggles it)")->excludes(headless);
  app.add_option("--language", out.language, "Language of the texts: zh or en (default: the system language)")
      ->check(CLI::IsMember({"zh", "en"}, CLI::ignore_case));
  std::string vsync = "on";
  app.add_option("--vsync", vsync, "Wait for the display between frames: on or off")
      ->capture_default_str()
      ->check(CLI::IsMember({"on", "off"}, CLI::ignore_case))
      ->excludes(headless);
  auto* screenshot = app.add_option("--screenshot", out.screenshot,
                                    Str("Save the last frame as a PNG at this path before quitting (at --seconds or "
                                        "--frames, else after ", kScreenshotSeconds, " s)"))
                         ->excludes(headless);
  app.add_flag("--screenshot-ui", out.screenshotInterface,
               "The screenshot has the interface too (labels, overlays), as the window showed it")
      ->needs(screenshot);
  std::string cameraAt;
  auto* camera = app.add_option("--camera-at", cameraAt, "Place a debug camera at X,Y,Z looking along YAW,PITCH (degrees)");
  app.add_option("--camera-follow", out.cameraFollow, "Keep the debug camera at the --camera-at offset from the object with this tag")
      ->needs(camera);
  std::string presses;
  auto* press = app.add_option("--press", presses,
                               "Tap keys at these times (seconds since the start): KEY@SECONDS[,KEY@SECONDS...], "
                               "keys named E, Alpha1, LeftShift, Mouse0...");
  std::string clicks, drags;
  auto* click = app.add_option("--click", clicks,
                               "Click the left mouse button at window pixels (from the top left) at these times: "
                               "X,Y@SECONDS[,X,Y@SECONDS...]")
                    ->excludes(headless);
  auto* drag = app.add_option("--drag", drags,
                              "Drag with the left mouse button from X,Y to X2,Y2 starting at these times: "
                              "X,Y>X2,Y2@SECONDS[,...]")
                   ->excludes(headless);
  std::vector<std::string> typed;
  auto* type = app.add_option("--type", typed,
                              "Type text into the focused field at a time, as a keyboard would: TEXT@SECONDS "
                              "(click the field first); repeatable")
                   ->excludes(headless);
  std::vector<std::string> hostCommands;
  auto* hostCommand = app.add_option("--host-command", hostCommands,
                                     "Send a host command at a time, as a screen would: NAME[=PARAMETER]@SECONDS "
                                     "(ADShowVideo=unLock@1, ADShowQuit@2); repeatable");
  auto* seconds = app.add_option("--seconds", out.seconds, "Run this many seconds, then quit cleanly")
                      ->check(Between(0.0, kMaxSeconds));
  app.add_option("--frames", out.frames, "Run this many frames, then quit cleanly")
      ->check(AtLeast(0LL))
      ->excludes(seconds);
  app.add_option("--scene", out.scene, "First scene to load")->capture_default_str();
  app.add_option("--data-dir", out.dataDir, "Folder of the preference store and the log file (default $XDG_DATA_HOME/corvel)");
  app.add_option("--assets", out.assetsDir, "Assets folder (default: the installed or source assets)");
  app.add_option("--host-bridge", out.hostBridge,
                 "Talk to an external host application listening on this Unix-domain socket, in JSON lines "
                 "(default: the built-in desktop host)");
  app.add_option("--log-level", out.logLevel, "debug, info, warning, error or off")
      ->capture_default_str()
      ->check(CLI::IsMember({"debug", "info", "warning", "error", "off"}, CLI::ignore_case));
  app.add_option("--screen-height", out.screenHeight, "Window height in pixels, or what the overlays lay out for when headless")
      ->capture_default_str()
      ->check(Between(1, 16384));
  app.add_option("--screen-width", out.screenWidth, "Window width in pixels, or the screen's when headless")
      ->capture_default_str()
      ->check(Between(1, 16384));
  app.add_option("--frame-time", out.frameTime, "Fixed frame time in seconds, run as fast as possible (scripted runs)")
      ->check(Between(0.0001, 1.0));
  app.add_option("--report", out.report,
                 "Headless: write the run's measurements (frame costs, characters alive, kills, network traffic) "
                 "to this JSON file when it ends")
      ->needs(headless);
  app.add_option("--seed", out.seed, "Seed of the gameplay random generator (0: random)");

  SessionOptions& session = out.session;
  auto* host = app.add_flag("--host", session.host, "Host a match (with --level), on the local network or with --online");
  app.add_option("--level", session.level, "Level index to host")->check(AtLeast(0))->needs(host);
  app.add_option("--port", session.port, "Port to host on (default 7777; 0: one the system picks)")
      ->check(Between(0, 65535));
  app.add_option("--bots", session.bots, "Number of bots in the hosted match")->check(AtLeast(0));
  app.add_option("--bot-max", session.botMax, "Host: the most bots a match may have (default 20; load runs)")
      ->check(Between(0, 1000))
      ->needs(host);
  app.add_option("--players", session.players, "Host: start once this many players (the host included) are ready")
      ->capture_default_str()
      ->check(Between(1, 64));
  app.add_option("--max-players", session.maxPlayers, "Host: lobby places and connections held at once")
      ->check(Between(1, 256))
      ->needs(host);
  app.add_option("--connections-per-address", session.connectionsPerAddress,
                 "Host: connections one network address may hold at once (default 8)")
      ->check(Between(1, 256))
      ->needs(host);
  auto* join = app.add_option("--join", session.join, "Join the match hosted at HOST:PORT")->excludes(host);
  app.add_option("--name", session.name, "Player name");
  app.add_flag("--ready", session.ready, "Declare ready in the lobby once joined");
  auto* online = app.add_flag("--online", session.online, "Use the relay match-maker (with --matchmaker)")->excludes(join);
  auto* matchmaker = app.add_option("--matchmaker", session.matchmaker,
                                    "Relay match-maker at HOST:PORT (with --online; alone: for the menu's internet rooms)");
  app.add_option("--room", session.room, "Room name of the hosted internet match");
  app.add_option("--password", session.password, "Password of a private room (hosting or joining)");
  app.add_option("--view", session.view, "The own character's first view: first, third or free")
      ->check(CLI::IsMember({"first", "third", "free"}));
  app.add_flag("--wander", session.wander,
               "The own character walks about by itself, turning every few seconds (load runs)");
  app.add_flag("--log-overlay", out.logOverlay, "Draw the development log over the game")->excludes(headless);
  app.add_flag("--menu", out.menu, "Windowed: start at the privacy consent (asked once), the title and menu instead of a "
                "single-player match")
      ->excludes(headless);
  app.add_flag("--screens", out.screens,
               "Windowed: a session from the command line (--host, --join...) shows the screens too, its lobby first")
      ->excludes(headless);
  auto* list = app.add_flag("--list", session.list, "List the match-maker's rooms, then quit")->excludes(host);
  std::string joinRoom;
  auto* room = app.add_option("--join-room", joinRoom, "Join the internet room with this id (as --list shows it)")
                   ->excludes(host)
                   ->excludes(list);
  online->needs(matchmaker);
  try {
    app.parse(argc, argv);
    for (char& c : vsync) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    out.vsync = vsync == "on";
    if (camera->count() > 0) {
      CameraPlacement placement;
      if (!ParseCameraPlacement(cameraAt, placement))
        throw CLI::ValidationError("--camera-at", "expected X,Y,Z,YAW,PITCH, got '" + cameraAt + "'");
      out.cameraAt = placement;
    }
    if (press->count() > 0 && !ParseKeyPresses(presses, out.presses))
      throw CLI::ValidationError("--press", "expected KEY@SECONDS[,KEY@SECONDS...] (E@2,Alpha1@3.5), got '" +
                                                presses + "'");
    if (click->count() > 0 && !ParsePointerGestures(clicks, false, out.pointer))
      throw CLI::ValidationError("--click",
                                 "expected X,Y@SECONDS[,X,Y@SECONDS...] (640,360@2.5), got '" + clicks + "'");
    if (drag->count() > 0 && !ParsePointerGestures(drags, true, out.pointer))
      throw CLI::ValidationError("--drag", "expected X,Y>X2,Y2@SECONDS[,...] (500,300>700,300@3), got '" + drags + "'");
    if (type->count() > 0)
      for (const std::string& text : typed) {
        PointerGesture g;
        if (!ParseTypedText(text, g))
          throw CLI::ValidationError("--type", "expected TEXT@SECONDS (Ranger@4.5), got '" + text + "'");
        out.pointer.push_back(std::move(g));
      }
    if (hostCommand->count() > 0)
      for (const std::string& text : hostCommands) {
        HostCommand parsed;
        if (!ParseHostCommand(text, parsed))
          throw CLI::ValidationError("--host-command", "expected NAME[=PARAMETER]@SECONDS, got '" + text + "'");
        out.hostCommands.push_back(std::move(parsed));
      }
    std::string address;
    int port = 0;
    if (!session.join.empty() && !SplitHostPort(session.join, address, port))
      throw CLI::ValidationError("--join", "expected HOST:PORT, got '" + session.join + "'");
    if (!session.matchmaker.empty() && !SplitHostPort(session.matchmaker, address, port))
      throw CLI::ValidationError("--matchmaker", "expected HOST:PORT, got '" + session.matchmaker + "'");
    if (room->count() > 0) {
      char* end = nullptr;
      errno = 0;
      const unsigned long long id = std::strtoull(joinRoom.c_str(), &end, 16);
      if (joinRoom.empty() || errno != 0 || *end != '\0' || id == 0)
        throw CLI::ValidationError("--join-room", "expected a room id as --list shows it, got '" + joinRoom + "'");
      session.joinRoom = id;
    }
    if (!session.matchmaker.empty() && !session.online && session.Any())
      throw CLI::ValidationError("--matchmaker", "a scripted session uses the match-maker with --online");
    if (session.online && !session.host && !session.list && !session.joinRoom)
      throw CLI::ValidationError("--online", "needs one of --host, --list or --join-room");
    // A plain start in a window plays: a single-player match on the test level, on a port the
    // system picks so that it never collides with a server on the same machine.
    // The menus start with the privacy consent, which moves on to the title scene (at once for a
    // player who accepted it before).
    if (!out.headless && out.menu && app.count("--scene") == 0) out.scene = kConsentScene;
    if (!out.headless && !out.menu && !session.Any() && app.count("--scene") == 0) {
      session.host = true;
      session.level = kSinglePlayerLevel;
      if (!session.port) session.port = 0;
    }
  } catch (const CLI::ParseError& e) {
    return app.exit(e);
  }
  return std::nullopt;
}

bool ParseCameraPlacement(const std::string& text, CameraPlacement& out) {
  float* fields[] = {&out.x, &out.y, &out.z, &out.yaw, &out.pitch};
  const char* at = text.c_str();
  for (size_t i = 0; i < std::size(fields); ++i) {
    char* end = nullptr;
    errno = 0;
    const float value = std::strtof(at, &end);
    if (end == at || errno != 0 || !std::isfinite(value)) return false;
    *fields[i] = value;
    const bool last = i + 1 == std::size(fields);
    if (last ? *end != '\0' : *end != ',') return false;
    at = end + 1;
  }
  return true;
}

bool ParseKeyPresses(const std::string& text, std::vector<KeyPress>& out) {
  std::vector<KeyPress> parsed;
  size_t from = 0;
  while (from <= text.size()) {
    const size_t comma = std::min(text.find(',', from), text.size());
    const std::string item = text.substr(from, comma - from);
    const size_t at = item.find('@');
    if (at == std::string::npos) return false;
    const std::optional<KeyCode> key = ParseKeyCode(std::string_view(item).substr(0, at));
    const std::string time = item.substr(at + 1);
    char* end = nullptr;
    errno = 0;
    const double seconds = std::strtod(time.c_str(), &end);
    if (!key || *key == KeyCode::None || time.empty() || end == time.c_str() || *end != '\0' || errno != 0 ||
        !std::isfinite(seconds) || seconds < 0 || seconds > kMaxSeconds)
      return false;
    parsed.push_back({*key, seconds});
    from = comma + 1;
  }
  out = std::move(parsed);
  return true;
}

namespace {

// A whole non-negative number of pixels at `at`, up to `stop`.
bool ReadPixel(const std::string& text, size_t& at, char stop, int& value) {
  const size_t end = text.find(stop, at);
  if (end == std::string::npos || end == at || end - at > 6) return false;
  value = 0;
  for (size_t i = at; i < end; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  at = end + 1;
  return true;
}

}  // namespace

bool ParsePointerGestures(const std::string& text, bool drag, std::vector<PointerGesture>& out) {
  std::vector<PointerGesture> parsed;
  size_t at = 0;
  while (at < text.size()) {
    PointerGesture g;
    g.drag = drag;
    if (!ReadPixel(text, at, ',', g.x) || !ReadPixel(text, at, drag ? '>' : '@', g.y)) return false;
    if (drag && (!ReadPixel(text, at, ',', g.toX) || !ReadPixel(text, at, '@', g.toY))) return false;
    if (!drag) {
      g.toX = g.x;
      g.toY = g.y;
    }
    const size_t comma = std::min(text.find(',', at), text.size());
    const std::string time = text.substr(at, comma - at);
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(time.c_str(), &end);
    if (time.empty() || end == time.c_str() || *end != '\0' || errno != 0 || !std::isfinite(value) || value < 0 ||
        value > kMaxSeconds)
      return false;
    g.seconds = value;
    parsed.push_back(g);
    if (comma == text.size()) break;
    at = comma + 1;
    if (at == text.size()) return false;  // a trailing comma
  }
  if (parsed.empty()) return false;
  out.insert(out.end(), parsed.begin(), parsed.end());
  return true;
}

bool ParseTypedText(const std::string& text, PointerGesture& out) {
  const size_t at = text.rfind('@');
  if (at == std::string::npos || at == 0 || at + 1 >= text.size()) return false;
  const std::string time = text.substr(at + 1);
  char* end = nullptr;
  errno = 0;
  const double value = std::strtod(time.c_str(), &end);
  if (end == time.c_str() || *end != '\0' || errno != 0 || !std::isfinite(value) || value < 0 || value > kMaxSeconds)
    return false;
  out.text = text.substr(0, at);
  out.seconds = value;
  return true;
}

bool SplitHostPort(const std::string& text, std::string& host, int& port) {
  const size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 >= text.size()) return false;
  int value = 0;
  for (size_t i = colon + 1; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
    if (value > 65535) return false;
  }
  host = text.substr(0, colon);
  port = value;
  return true;
}

}  // namespace corvel
