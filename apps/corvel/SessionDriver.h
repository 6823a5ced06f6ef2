#pragma once
// Plays a session from the command line without anyone at the controls: hosts or joins, declares
// ready, starts the match once the lobby is full and ready, and quits with the session. A failure
// (a match-maker that refuses or does not answer, a host nobody answers at) ends the run at once
// with a non-zero code and the reason.

#include <string>

#include "apps/corvel/CommandLine.h"
#include "engine/core/Component.h"
#include "engine/math/Vector3.h"

namespace corvel {

class CharacterSystem;
class GameNetwork;
class ScriptedInputSource;

class SessionDriver : public Component {
public:
  // A join that has not reached the host by then has failed. Sooner than ENet gives up by itself
  // (its retries back off to about 15 s); refusals and names that do not resolve end it at once.
  static constexpr float kConnectSeconds = 10;
  // The free view's first pitch, degrees down: the orbit would start level with the feet.
  static constexpr float kFreeViewPitch = 25;

  SessionOptions options;

  void Update() override;
  // Logs the player list as this player last saw it ("Player list at the end: ...").
  void OnApplicationQuit() override;
  // What was asked for and still not answered when the run ended at its limit (a room list, an
  // internet room, a join); empty when nothing was left waiting.
  std::string Unfinished() const;

private:
  enum class Stage { WaitingForMenu, Rooms, Lobby, Level, Done };

  void Begin(GameNetwork& session);
  void InLobby(GameNetwork& session);
  void InLevel(GameNetwork& session);
  // --list and --join-room: the match-maker's rooms first.
  void Rooms(GameNetwork& session);
  // Finishes when the match-maker's client did not start (its address does not resolve).
  void RequireMatchMaker(GameNetwork& session);
  // Behind the own character, looking down on it; false while its free camera does not exist yet.
  bool AimFreeView(CharacterSystem& own);
  // --wander: a new walking direction every few seconds, drawn from the world's random, and
  // back towards the start once it strays too far.
  void Wander(const CharacterSystem& own);
  void Finish(int code, const std::string& why);

  Stage stage_ = Stage::WaitingForMenu;
  bool started_ = false;
  bool readied_ = false;
  bool connected_ = false;
  bool playing_ = false;
  bool freeViewAimed_ = false;
  float beganAt_ = 0;
  int listAnswersSeen_ = 0;
  bool passwordGiven_ = false;
  std::string lastPlayerList_;
  ScriptedInputSource* wanderInput_ = nullptr;
  float nextTurn_ = 0;
  Vector3 wanderHome_;
};

}  // namespace corvel
