#include "rogue/RogueDriver.h"

#include <algorithm>

#include "engine/app/Application.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/net/NetworkClient.h"
#include "game/characters/CharacterSystem.h"
#include "game/core/Corvel.h"
#include "game/core/GameManager.h"
#include "game/match/GameLobby.h"
#include "game/match/GameNetwork.h"
#include "game/match/PlayerConnector.h"

namespace corvel::test {

void RogueDriver::Queue(RogueStage stage) {
  for (bool floods : {false, true})
    for (const RogueCase& c : RogueCases()) {
      if (c.stage != stage || c.mayBeDropped != floods) continue;
      // What may cost the connection waits for the last stage, so every other case runs first.
      if (floods && stage != RogueStage::Playing) {
        LogInfo(Str("rogue: skipping ", c.name, " (it may end the session before the rest)"));
        continue;
      }
      for (size_t i = 0; i < c.steps.size(); ++i) queue_.push_back({i == 0 ? c.name : std::string(), c.steps[i]});
    }
}

bool RogueDriver::RunQueue() {
  const double now = world().Time().Time();
  if (now < nextTime_) return true;
  if (queue_.empty()) return false;
  Pending next = std::move(queue_.front());
  queue_.pop_front();
  if (!next.name.empty()) {
    LogInfo("rogue: " + next.name);
    ++fired_;
  }
  RogueClient rogue(world());
  next.step.run(rogue);
  // Nobody checks between two cases here (the honest players' logs are read at the end), so a
  // case gets half the time the suite gives it: enough for the server to forgive most of
  // what it refused before the next, so that every case runs before the floods. The suite's
  // frames are of 60 a second; counted as time, a loaded machine's slower frames do not stretch
  // the run past the session's end.
  nextTime_ = now + std::max(5, next.step.frames / 2) / 60.0;
  return true;
}

void RogueDriver::Update() {
  GameNetwork* session = Corvel::Get().gameNetwork.Get();
  if (!session) return;
  const bool connected = session->IsClientActive() && session->Client().IsConnected();
  if (connected) joined_ = true;
  if (joined_ && !connected && phase_ != Phase::Done) {
    LogInfo(Str("rogue: disconnected by the server after ", fired_, " cases"));
    phase_ = Phase::Done;
    Application::Get().Quit(0);
    return;
  }
  // The waiting phases search the world: a few times a second is soon enough.
  const bool waiting = phase_ == Phase::Joining || (phase_ == Phase::Level && !queued_) || phase_ == Phase::Character;
  if (waiting && world().Time().FrameCount() % 10 != 0) return;
  RogueClient rogue(world());
  switch (phase_) {
    case Phase::Menu:
      if (!session->IsOnLobby()) return;
      if (GameManager* game = Corvel::Get().gameManager.Get()) {
        // No identity of its own: the server makes no character for it, and its connector stays.
        game->UserID.clear();
        game->UserName = std::string(kRogueName);
      }
      session->networkAddress = address;
      session->networkPort = port;
      session->JoinGame();
      phase_ = Phase::Joining;
      return;
    case Phase::Joining:
      if (!rogue.OwnRow() || !rogue.VictimRow()) return;
      Queue(RogueStage::Lobby);
      phase_ = Phase::Lobby;
      return;
    case Phase::Lobby:
      if (RunQueue()) return;
      if (GameLobby* lobby = GameLobby::instance()) lobby->GetReady();
      phase_ = Phase::Level;
      return;
    case Phase::Level:
      if (!queued_) {
        PlayerConnector* c = rogue.Connector();
        if (!c || c->PlayerNetID == -1 || !rogue.VictimCharacter()) return;
        Queue(RogueStage::Connector);
        queued_ = true;
      }
      if (RunQueue()) return;
      RogueTakesACharacter(rogue);
      phase_ = Phase::Character;
      return;
    case Phase::Character:
      if (!rogue.OwnCharacter()) return;
      RogueFallsSilent(rogue);
      Queue(RogueStage::Playing);
      phase_ = Phase::Playing;
      return;
    case Phase::Playing:
      if (RunQueue()) return;
      LogInfo(Str("rogue: all ", fired_, " cases fired"));
      phase_ = Phase::Done;
      return;
    case Phase::Done:
      return;
  }
}

}  // namespace corvel::test
