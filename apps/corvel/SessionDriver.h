#pragma once
// Plays a session from the command line without anyone at the controls: hosts or joins, declares
// ready, starts the match once the lobby is full and ready, and quits with the session.

#include <string>

#include "apps/corvel/CommandLine.h"
#include "engine/core/Component.h"

namespace corvel {

class GameNetwork;

class SessionDriver : public Component {
public:
  SessionOptions options;

  void Update() override;

private:
  enum class Stage { WaitingForMenu, Rooms, Lobby, Level, Done };

  void Begin(GameNetwork& session);
  void InLobby(GameNetwork& session);
  void InLevel(GameNetwork& session);
  // --list and --join-room: the match-maker's rooms first.
  void Rooms(GameNetwork& session);
  void Finish(int code, const std::string& why);

  Stage stage_ = Stage::WaitingForMenu;
  bool started_ = false;
  bool readied_ = false;
  bool connected_ = false;
  bool playing_ = false;
  float beganAt_ = 0;
  int listAnswersSeen_ = 0;
  bool passwordGiven_ = false;
};

}  // namespace corvel
