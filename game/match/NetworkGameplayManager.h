#pragma once
// The level's gameplay manager and base of the game modes: the match flags, the end of the match
// for one player (lost with a rank, or won), short texts broadcast to every screen, and the
// player list, scores and chat on the same object. The server creates it with the level; every
// peer registers its copy as NetworkGameplay when it wakes. The modes override Start and Update
// and call the base.

#include <string>

#include "engine/core/Ref.h"
#include "engine/net/NetworkBehaviour.h"
#include "engine/net/SyncVar.h"
#include "game/core/GameManager.h"

namespace corvel {

class ChatLog;
class PlayersManager;
class ScoreManager;

class NetworkGameplayManager : public net::NetworkBehaviour {
public:
  Ref<PlayersManager> playersManager;
  Ref<ScoreManager> scoreManager;
  // The level's environment (day and night) joins here with the world environment.
  Ref<ChatLog> chatLog;
  // False hides the HUD's map and minimap.
  bool MapEnabled = true;
  // The view every client is held to.
  net::SyncVar<GameView> View{this, GameView::FPS};
  // Characters alive and characters that entered, counted by the battle-royale mode.
  net::SyncVar<int> PlayersAlive{this, 0};
  net::SyncVar<int> PlayersAliveMax{this, 0};
  // This device's final rank, for the end-of-match page.
  int EndgameRanked = 0;
  net::SyncVar<bool> IsBattleStart{this, false};
  bool IsBattleEnded = false;  // server
  // The server spawns every player's character when the level loads.
  bool AutoSpawn = true;
  // Show the defeat page when the own character dies.
  bool ShowDeadUI = true;

  void Fields(FieldVisitor& v) override;
  static void NetOperations(net::NetOperationTable& t);
  const net::NetOperationTable& Operations() const override {
    return net::NetOperationTable::Of<NetworkGameplayManager>();
  }

  void Awake() override;
  void Start() override;
  void Update() override;

  // Server: tells the player of `target` that it lost, ranked one behind those still alive.
  void PlayerKilled(net::NetworkConnection* target);
  // Server: tells the player of `target` that it won.
  void PlayerWin(net::NetworkConnection* target);
  // Server: shows `text` on every screen for `sec` seconds.
  void Broadcast(const std::string& text, float sec);
  // Client: opens the end page, "Win" or (when the player manager shows it) "Lose".
  void GameOver(bool isWin);

  void TargetPlayerKilled(net::NetworkConnection* target, int currentRank);
  void TargetPlayerWin(net::NetworkConnection* target);
  void RpcBroadcastText(std::string text, float sec);
};

}  // namespace corvel
