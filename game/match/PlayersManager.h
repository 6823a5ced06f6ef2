#pragma once
// The connected players with their names, teams, kills and deaths. The server keeps the list and
// writes all of it into one synchronised text; clients rebuild their lists from that text each
// time it changes, so a client never holds an entry the server does not have.
//
//   PlayersData = ids "|" teams "|" scores "|" deaths "|" names "|" teamlist
//
// with every item followed by "," (players with ID -1 left out), e.g. "3,5,|A,B,|2,0,|0,1,|Ann,Bob,|A,B,".

#include <string>
#include <vector>

#include "engine/net/NetworkBehaviour.h"
#include "engine/net/SyncVar.h"

namespace corvel {

struct PlayerData {
  int ID = 0;  // the player's network id
  int Score = 0;  // kills
  std::string Team;
  int Dead = 0;  // deaths
  std::string Name;

  void Fields(FieldVisitor& v);
  bool operator==(const PlayerData&) const = default;
};

class PlayersManager : public net::NetworkBehaviour {
public:
  PlayersManager();

  float VersionCheckDelay = 5;  // kept for the scenes; nothing reads it
  net::SyncVar<std::string> PlayersData{this, "", &PlayersManager::OnDataChanged};
  std::vector<std::string> TeamsList;
  std::vector<PlayerData> PlayerList;

  void Fields(FieldVisitor& v) override;
  static void NetOperations(net::NetOperationTable& t);
  const net::NetOperationTable& Operations() const override { return net::NetOperationTable::Of<PlayersManager>(); }

  void Awake() override;
  // A joining client gets the text without its hook: read it once here.
  void OnStartClient() override;

  void ClearPlayers();
  // The first entry with that id; an all-empty record when there is none.
  PlayerData GetPlayerData(int ID) const;
  void AddPlayer(int id);
  void AddTeam(const std::string& team);
  void RemovePlayer(int id);
  // Server, when a player tells who it is. Score, game key and connected flag are not kept.
  void UpdatePlayerInfo(int id, int score, int dead, const std::string& name, const std::string& team,
                        const std::string& gameKey, bool isconnected);
  // Adds to the first entry with that id; unknown ids change nothing.
  void AddScore(int id, int score, int dead);
  void rewritePlayersData();
  // Replaces both lists by the ones the text describes; a text of fewer than six parts leaves
  // them empty.
  void ReadData(const std::string& data);
  void OnDataChanged(const std::string& data);
};

}  // namespace corvel
