#pragma once
// Turns a kill into score and death counts on the server's player list, and into a kill-feed
// line on every client (with a pop-up on the killer's own device). Network id -1 stands for a
// bot: it counts nothing and shows as "Bot".

#include <string>

#include "engine/core/Ref.h"
#include "engine/net/NetworkBehaviour.h"

namespace corvel {

class GUIKillBadgeManager;

class ScoreManager : public net::NetworkBehaviour {
public:
  ScoreManager();

  // False while the score board is shown; Tab flips it.
  bool Toggle = false;
  Ref<GUIKillBadgeManager> guiBadgeManager;
  // Deaths and kills (a death someone else caused) this peer has heard of, for match reports.
  int DeathsSeen = 0;
  int KillsSeen = 0;

  void Fields(FieldVisitor& v) override;
  static void NetOperations(net::NetOperationTable& t);
  const net::NetOperationTable& Operations() const override { return net::NetOperationTable::Of<ScoreManager>(); }

  void Start() override;
  void Update() override;

  // Server: one kill of `victim` by `killer`, worth `score`.
  void UpdateScore(int killer, int victim, int score);
  void AddScore(int score, int id);
  void AddDead(int dead, int id);
  // Server: adds to the player's entry of the gameplay manager's list.
  void UpdatePlayerScore(int id, int score, int dead);
  // Client: the kill-feed line, and the pop-up when this device's player made the kill.
  void AddKillText(int killer, int victim, const std::string& killtype, int killerscore);

  void CmdScoreUpdate(int killer, int victim, int score);
  void Tally(int killer, int victim);
  void RpcScoreReceived(int killer, int victim, int score);
};

}  // namespace corvel
