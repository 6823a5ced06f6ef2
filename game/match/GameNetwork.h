#pragma once
// The session: hosting and joining (on the local network or through the relay match-maker),
// the start rule and its one-second countdown, the level's gameplay manager, every player's
// character once the level has loaded, kicking, and the spawn operations the rest of the game
// uses to make networked objects.
//
// In the level each connection first gets a PlayerConnector, which tells the server who the
// player is and then claims the character the server made for it (or asks for a new one).

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/net/MatchInfo.h"
#include "engine/net/NetworkLobbyManager.h"
#include "game/match/PlayerSpawnInfo.h"

namespace corvel {

class CharacterSystem;

namespace net {
class MatchMakerClient;
}
class PlayerLobby;

class GameNetwork : public net::NetworkLobbyManager {
public:
  static constexpr uint16_t MsgKicked = 48;
  static constexpr uint16_t MsgBegin = 49;
  // Network messages without fields: their types carry the meaning.
  struct KickMsg {};
  struct BeginkMsg {};

  bool IsDedicatedServer = false;
  std::vector<net::MatchInfoSnapshot> MatchListResponse;
  // The room chosen in the room list; none: join by address.
  std::optional<net::MatchInfoSnapshot> MatchSelected;
  // Gameplay manager template of the level being hosted.
  Ref<GameObject> NetworkGamePlay;
  // Empty: a public room.
  std::string HostPassword;
  std::string HostNameFillter;
  int MinimumPlayerToForceStart = 0;
  bool AutoStart = false;
  uint64_t currentMatchID = 0;
  bool isMatchMaking = false;
  std::vector<PlayerSpawnInfo> playerWaitingSpawn;
  bool playerAdded = false;
  float playerAddedtimeTmp = 0;
  bool startingServer = false;

  // Room name offered to the match-maker.
  std::string matchName = "default";
  // Where the relay match-maker listens.
  std::string matchMakerAddress = "127.0.0.1";
  int matchMakerPort = 7780;
  // Answers to FindInternetMatch so far, and whether the last one was a list.
  int matchListAnswers = 0;
  bool matchListSucceeded = false;
  // Why the last internet create or room list failed (the match-maker's answer, a time-out, the
  // relay); empty while it is asked for and after it succeeded.
  std::string matchMakerFailure;
  // The current internet match, from the create or join answer.
  std::optional<net::MatchInfo> matchInfo;

  GameNetwork();
  ~GameNetwork() override;

  void Fields(FieldVisitor& v) override;
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

  // The process's session, or null.
  static GameNetwork* Get();

  void HostGame(int levelindex, bool online);
  void JoinGame();
  void FindInternetMatch();
  void MatchSelect(const net::MatchInfoSnapshot& match);
  void SetListed(bool isListed);
  void AssignPlayersToSpawn(const std::vector<PlayerLobby*>& players);
  // The same from records: a match the menu starts alone has no lobby rows.
  void AssignPlayersToSpawn(std::vector<PlayerSpawnInfo> players);
  bool StartServerGame();
  void KickPlayer(net::NetworkConnection& conn);
  void Begin(net::NetworkConnection& conn);
  void RemovePlayer(PlayerLobby& player);
  void DestroyMatch();
  void LeaveMatch();
  void Disconnect();
  void SetServerInfo(const std::string& status, const std::string& host);
  // Whether `scenename` (the active scene when empty) is the lobby scene.
  bool IsOnLobby(const std::string& scenename = "") const;
  void OnPlayersNumberModified(int count);

  // Server: the pre-spawned character of a player, owned by the server until claimed.
  CharacterSystem* RequestSpawnPlayerObject(const Vector3& position, int connectid, const std::string& userid,
                                            const std::string& usename, int characterindex,
                                            const std::string& characterkey, uint8_t team, int spawnpoint);
  CharacterSystem* RequestSpawnPlayer(const Vector3& position, int netID, const std::string& userid,
                                      const std::string& usename, int characterindex, const std::string& characterkey,
                                      uint8_t team, int spawn, net::NetworkConnection& conn);
  CharacterSystem* RequestAuthorizedCharacter(const std::string& userID, int netID, net::NetworkConnection& conn);
  GameObject* RequestSpawnObject(const GameObject& prefab, const Vector3& position, const Quaternion& rotation);

  // Server: who a connection speaks for. The first user id a connection claims that no other
  // connection holds becomes its own until it leaves; a claim of any other id is refused (false).
  // An empty id claims nothing and is allowed. `trusted`: the server itself claims for the
  // connection (a host's own player), which always wins.
  bool ClaimUserID(net::NetworkConnection& conn, const std::string& userID, bool trusted);
  // The character a connection already owns, or null: one character per connection.
  CharacterSystem* CharacterOf(net::NetworkConnection& conn) const;

  // A match-maker client exists (an internet session, or one asked for rooms).
  bool HasMatchMakerClient() const { return matchMaker_ != nullptr; }
  net::MatchMakerClient* MatchMaker() const { return matchMaker_.get(); }
  // Seconds left of the start countdown while it runs.
  float CountdownRemaining() const { return countdownRemaining_; }

  // ---- the lobby manager's hooks ----
  void OnLobbyStartHost() override;
  void OnLobbyStopHost() override;
  void OnLobbyServerSceneChanged(const std::string& scene) override;
  void OnLobbyServerPlayersReady() override;
  void OnLobbyClientConnect(net::NetworkConnection& conn) override;
  void OnLobbyClientDisconnect(net::NetworkConnection* conn) override;
  void OnLobbyServerDisconnect(net::NetworkConnection& conn) override;
  void OnLobbyServerPlayerRemoved(net::NetworkConnection& conn, int playerControllerId) override;
  GameObject* OnLobbyServerCreateLobbyPlayer(net::NetworkConnection& conn) override;
  void OnServerAddPlayer(net::NetworkConnection& conn, int playerControllerId, net::NetworkReader& extra) override;
  void OnServerDisconnect(net::NetworkConnection& conn) override;
  void OnClientSceneChanged(net::NetworkConnection& conn) override;
  void OnClientError(net::NetworkConnection* conn, int errorCode) override;

  // The match-maker's client: started on demand (the menu starts it before it lists or hosts
  // rooms) and stopped when the menu plays alone or leaves the internet.
  void StartMatchMaker();
  void StopMatchMaker();

private:
  void RunCountdown();
  void EndCountdown();
  void ClientAddPlayerLoop();
  void JoinSelectedRoom(const std::string& password);
  void OnMatchJoined(bool success, const std::string& extendedInfo, const net::MatchInfo& info);
  void WatchRelay();
  void UpdateLobbyPlayers();

  float countdownRemaining_ = 0;
  // The player template is a connector; the lobby players come from lobbyPlayerPrefab.
  bool clientHandlersRegistered_ = false;
  bool kicked_ = false;
  bool relayDropReported_ = false;
  bool destroyAnswered_ = false;
  std::unique_ptr<net::MatchMakerClient> matchMaker_;
  std::map<net::ConnectionId, std::string> userIDs_;
};

}  // namespace corvel
