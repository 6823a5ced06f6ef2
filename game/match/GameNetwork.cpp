/*
 * Runs a match session from hosting or joining, directly or through the match-maker's relay, to
 * the lobby countdown and the spawning of players in the level. Update drives it: it delivers
 * match-maker answers, carries out stops that callbacks merely flagged, ticks the countdown and
 * repeats the client's player request. HostGame stores the scene and gameplay prefab, EndCountdown
 * changes to that scene, and OnLobbyServerSceneChanged then spawns from playerWaitingSpawn, so
 * AssignPlayersToSpawn has to fill that list before the scene loads. On the server, userIDs_ ties
 * a connection to its user id until it disconnects.
 */
#include "game/match/GameNetwork.h"

#include <algorithm>
#include <cmath>

#include "engine/core/FieldVisitor.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/net/MatchMakerClient.h"
#include "engine/net/NetworkClient.h"
#include "engine/net/NetworkConnection.h"
#include "engine/net/NetworkServer.h"
#include "engine/net/NetworkWriter.h"
#include "engine/net/RelayTransport.h"
#include "game/characters/CharacterSystem.h"
#include "game/core/Corvel.h"
#include "game/core/GameManager.h"
#include "game/core/LevelManager.h"
#include "game/core/ServerLog.h"
#include "game/match/NetworkGameplayManager.h"
#include "game/match/PlayerConnector.h"
#include "game/match/PlayerLobby.h"
#include "game/ui/MainMenuManager.h"
#include "game/match/PlayerManager.h"
#include "game/ui/Popup.h"

namespace corvel {

namespace {

constexpr float kCountdownSeconds = 1;
// How long ClientAddPlayerLoop waits for a player id before it asks again.
constexpr float kAddPlayerRetrySeconds = 1;
// The match-maker's request arguments the game always sends.
constexpr int kSkill = 0;
constexpr int kDomain = 0;
constexpr int kListPageSize = 50;

// Without an overlay in the world the line is dropped, so server code can call this at any point.
void ServerLogLine(const std::string& text) {
  if (ServerLog* overlay = ServerLog::instance()) overlay->Log(text);
}

}  // namespace

// Both are defaulted here, where the include makes net::MatchMakerClient a complete type, which
// the owning pointer matchMaker_ needs in order to delete it.
GameNetwork::GameNetwork() = default;
GameNetwork::~GameNetwork() = default;

// Gives null both when there is no manager and when the current one is of another type, so callers
// must check the result.
GameNetwork* GameNetwork::Get() { return dynamic_cast<GameNetwork*>(net::NetworkManager::Get()); }

void GameNetwork::Fields(FieldVisitor& v) {
  net::NetworkLobbyManager::Fields(v);
  v("IsDedicatedServer", IsDedicatedServer);
  v("NetworkGamePlay", NetworkGamePlay);
  v("HostPassword", HostPassword);
  v("HostNameFillter", HostNameFillter);
  v("MinimumPlayerToForceStart", MinimumPlayerToForceStart);
  v("AutoStart", AutoStart);
  v("matchName", matchName);
  v("matchMakerAddress", matchMakerAddress);
  v("matchMakerPort", matchMakerPort);
}

void GameNetwork::Awake() { net::NetworkLobbyManager::Awake(); }

void GameNetwork::OnDestroy() {
  // The match-maker client goes before the base class tears down, because its callbacks capture
  // this.
  StopMatchMaker();
  net::NetworkLobbyManager::OnDestroy();
}

void GameNetwork::Update() {
  // Answers of the match-maker arrive here, on the main thread.
  if (matchMaker_) matchMaker_->Poll();
  // DestroyMatch's callback sets this flag from inside Poll. Acting on it here, after Poll has
  // returned, keeps StopMatchMaker from deleting the client while it is still delivering the
  // answer.
  if (destroyAnswered_) {
    destroyAnswered_ = false;
    StopMatchMaker();
    StopHost();
  }
  WatchRelay();
  if (kicked_) {
    kicked_ = false;
    StopClient();
  }
  if (startingServer) RunCountdown();
  if (IsClientActive()) ClientAddPlayerLoop();
}

// ---- hosting and joining ---------------------------------------------------------------------

void GameNetwork::HostGame(int levelindex, bool online) {
  // Direct hosting starts the server before this returns. Online hosting returns first: the server
  // starts in the CreateMatch callback, after the match exists and the relay is open, and a
  // failure on the way leaves its reason in matchMakerFailure with no server started.
  LevelManager* levels = Corvel::Get().levelManager.Get();
  LevelPreset* preset = levels ? levels->GetLevel(levelindex) : nullptr;
  // With no level manager or no preset for the index, the call ends before any setting of the
  // session has changed.
  if (!preset) return;
  ServerLogLine("Host Map :: " + preset->LevelName);
  // The scene and the gameplay prefab are kept for later: the lobby stays up until EndCountdown
  // changes to playScene, and OnLobbyServerSceneChanged spawns the prefab there.
  playScene = preset->SceneName;
  NetworkGamePlay = preset->GamePlayObject;
  if (NetworkGamePlay) {
    const auto* gameplay = NetworkGamePlay->GetComponent<NetworkGameplayManager>();
    if (GameManager* game = Corvel::Get().gameManager.Get(); game && gameplay) game->IsAutoSpawn = gameplay->AutoSpawn;
  }
  isMatchMaking = online;
  startingServer = false;
  relayDropReported_ = false;
  if (!online) {
    LogInfo(Str("进入游戏", levelindex));
    StopMatchMaker();
    StartHost();
  } else {
    matchMakerFailure.clear();
    StartMatchMaker();
    // The lower bound of 1 matters for the unsigned cast: a maxConnections of -1 would otherwise
    // turn into 4294967295 places.
    matchMaker_->CreateMatch(matchName, static_cast<uint32_t>(std::max(maxConnections, 1)), true, HostPassword, "", "",
                             kSkill, kDomain,
                             [this](bool success, const std::string& extendedInfo, const net::MatchInfo& info) {
                               LogInfo(Str("On Match created!! ", TrueFalse(success)));
                               if (!success) {
                                 LogWarning("The match-maker did not create the match: " + extendedInfo);
                                 matchMakerFailure = extendedInfo;
                                 return;
                               }
                               // Kept for the rest of the session: SetListed needs matchInfo to
                               // find the match, and DestroyMatch needs currentMatchID.
                               matchInfo = info;
                               currentMatchID = info.networkId;
                               std::string error;
                               auto relay = net::RelayTransport::Host(info, net::DefaultChannels(), {}, error);
                               if (!relay) {
                                 LogError("Cannot host through the relay: " + error);
                                 matchMakerFailure = "the relay: " + error;
                                 return;
                               }
                               StartHost(std::move(relay));
                             });
  }
  LogInfo(Str("Host game Max", maxConnections));
}

// Takes one of three ways: with no room selected it connects straight to networkAddress, a public
// room is joined with an empty password, and a private room waits for the popup, whose accept
// callback carries the join on and whose cancel callback leaves the match.
void GameNetwork::JoinGame() {
  // Remembered so that LeaveMatch can go back to the panel the player came from.
  if (MainMenuManager* menu = MainMenuManager::menu()) menu->SetPreviousPanel(menu->currentPanel.Get());
  if (!MatchSelected) {
    LogInfo("Connecting to IP : " + networkAddress);
    StartClient();
    return;
  }
  isMatchMaking = true;
  relayDropReported_ = false;
  if (!MatchSelected->isPrivate) {
    JoinSelectedRoom("");
    LogInfo("Connecting to matchMaker");
    return;
  }
  LogInfo("Need password");
  if (Popup* popup = Popup::Pop()) {
    popup->AskingPassword(
        "need password ",
        [this, popup] {
          popup->HidePopupPassword();
          JoinSelectedRoom(popup->Password);
        },
        [this, popup] {
          LeaveMatch();
          popup->HidePopupPassword();
        });
  }
  LogInfo("Connecting to matchMaker");
}

void GameNetwork::JoinSelectedRoom(const std::string& password) {
  // The selection can be gone by the time a password is entered, since LeaveMatch and Disconnect
  // both reset it.
  if (!MatchSelected) return;
  StartMatchMaker();
  matchMaker_->JoinMatch(MatchSelected->networkId, password, "", "", kSkill, kDomain,
                         [this](bool success, const std::string& extendedInfo, const net::MatchInfo& info) {
                           OnMatchJoined(success, extendedInfo, info);
                         });
}

// The match-maker's yes is half of the join: the relay must open and the client must start on it
// too. Failing at either of those, or a refusal by the match-maker, falls through to the popup at
// the end.
void GameNetwork::OnMatchJoined(bool success, const std::string& extendedInfo, const net::MatchInfo& info) {
  LogInfo(Str("Connecting success ", TrueFalse(success), " ", extendedInfo, " ", info.ToString()));
  if (success) {
    std::string error;
    auto relay = net::RelayTransport::Join(info, net::DefaultChannels(), {}, error);
    if (relay && StartClient(std::move(relay))) {
      matchInfo = info;
      // A dropped relay ends the session like any disconnect, and says so.
      auto onDisconnect = Client().onDisconnect;
      // Wraps the handler that was already set instead of replacing it: the relay drop is logged
      // first, then the earlier handler still gets the reason, so the usual disconnect handling
      // goes on.
      Client().onDisconnect = [this, onDisconnect](const std::string& reason) {
        if (net::IsRelayDropReason(reason)) LogInfo("Game is procesed!");
        if (onDisconnect) onDisconnect(reason);
      };
      LogInfo("Connected!");
      return;
    }
    LogError("Cannot join through the relay: " + error);
  }
  if (Popup* popup = Popup::Pop()) popup->Asking("Unable to connect", nullptr, [] {});
}

void GameNetwork::FindInternetMatch() {
  // Emptied before the request goes out, so rooms from an earlier search are not shown while the
  // new answer is pending.
  MatchListResponse.clear();
  matchMakerFailure.clear();
  StartMatchMaker();
  matchMaker_->ListMatches(
      0, kListPageSize, HostNameFillter, false, kSkill, kDomain,
      [this](bool success, const std::string& extendedInfo, const std::vector<net::MatchInfoSnapshot>& matches) {
        MatchListResponse = matches;
        // Counts failed answers as well as good ones, so a reader can tell that a new answer came
        // even when the list is empty both before and after.
        ++matchListAnswers;
        matchListSucceeded = success;
        if (!success) {
          matchMakerFailure = extendedInfo;
          LogError("Couldn't connect to match maker");
          return;
        }
        if (matches.empty()) {
          LogInfo("No matches in requested room!");
          return;
        }
        LogInfo("Server lists ");
        for (const net::MatchInfoSnapshot& m : matches)
          LogInfo(Str("Game ", m.name, " ", m.currentSize, "/", m.maxSize, " (Private)", TrueFalse(m.isPrivate)));
      });
}

void GameNetwork::MatchSelect(const net::MatchInfoSnapshot& match) {
  MatchSelected = match;
  currentMatchID = match.networkId;
}

// Can be called repeatedly: it creates the client once and starts it if it is not running.
// Afterwards matchMaker_ is set even when the start failed, which is why callers use it without a
// null check. The port is clamped before the narrowing cast, so 70000 becomes 65535 instead of
// wrapping to 4464.
void GameNetwork::StartMatchMaker() {
  if (!matchMaker_) matchMaker_ = std::make_unique<net::MatchMakerClient>();
  if (!matchMaker_->IsRunning() &&
      !matchMaker_->Start(matchMakerAddress, static_cast<uint16_t>(std::clamp(matchMakerPort, 0, 65535))))
    LogWarning("The match-maker address does not resolve: " + matchMaker_->LastError());
}

// Deletes the client, so it must not be called from one of the client's own callbacks; those set a
// flag for Update instead.
void GameNetwork::StopMatchMaker() { matchMaker_.reset(); }

void GameNetwork::SetListed(bool isListed) {
  // Does nothing without both a match-maker client and a known match, which lets EndCountdown call
  // it for directly hosted games too.
  if (!matchMaker_ || !matchInfo) return;
  matchMaker_->SetMatchAttributes(matchInfo->networkId, isListed, kDomain,
                                  [](bool success, const std::string& extendedInfo) {
                                    if (!success) LogInfo("Unable to update match listed: " + extendedInfo);
                                  });
}

void GameNetwork::WatchRelay() {
  // A relay that drops a host leaves its server running on nothing.
  if (!isMatchMaking || relayDropReported_ || !IsServerActive()) return;
  // The cast gives null for a transport that is not a relay, which ends the check. As this runs
  // each frame, relayDropReported_ holds the report to one line until HostGame or JoinGame clears
  // it.
  const auto* relay = dynamic_cast<const net::RelayTransport*>(Server().GetTransport());
  if (relay && !relay->IsRunning()) {
    relayDropReported_ = true;
    LogInfo("Game is procesed!");
  }
}

void GameNetwork::SetServerInfo(const std::string& status, const std::string& host) {
  LogInfo("Received server info " + status + " " + host);
}

// An empty name means the world's active scene. While lobbyScene itself is empty the answer is
// false for any scene.
bool GameNetwork::IsOnLobby(const std::string& scenename) const {
  const std::string& scene = scenename.empty() ? world().Scenes().ActiveSceneName() : scenename;
  return !lobbyScene.empty() && scene == lobbyScene;
}

void GameNetwork::OnPlayersNumberModified(int) {}

// ---- the start rule and countdown ------------------------------------------------------------

void GameNetwork::AssignPlayersToSpawn(const std::vector<PlayerLobby*>& players) {
  // Turns the lobby rows into plain records, so the spawn list does not depend on the lobby
  // players still existing after the scene change. The character key is left empty here; the index
  // picks the character.
  std::vector<PlayerSpawnInfo> records;
  for (PlayerLobby* p : players)
    if (p) records.push_back({p->PlayerID, p->playerName, p->CharacterIndex, p->playerTeam, ""});
  AssignPlayersToSpawn(std::move(records));
}

// Replaces the whole waiting list and drops records without a user id, since
// RequestAuthorizedCharacter could not match their characters to a player later.
void GameNetwork::AssignPlayersToSpawn(std::vector<PlayerSpawnInfo> players) {
  playerWaitingSpawn.clear();
  for (PlayerSpawnInfo& p : players)
    if (!p.UserID.empty()) playerWaitingSpawn.push_back(std::move(p));
}

// Decides whether the match may start and, if so, begins the countdown that Update runs. Empty
// slots are not counted, and allReady stays true until a player who is not ready is found.
bool GameNetwork::StartServerGame() {
  int count = 0;
  bool allReady = true;
  for (const Ref<net::NetworkLobbyPlayer>& slot : lobbySlots) {
    if (!slot) continue;
    ++count;
    if (!slot->readyToBegin.Get()) {
      LogInfo("Can't Start!, Someone is not ready");
      allReady = false;
    }
  }
  // Below the minimum everybody must be ready; from the minimum on, readiness no longer matters.
  // With a minimum of 4, three players need all three ready, while four start even if one is not.
  // A minimum of 0 turns the forced start off, so the result is allReady at any count.
  const bool start = count < MinimumPlayerToForceStart ? allReady : (allReady || MinimumPlayerToForceStart > 0);
  if (!start) return false;
  // A further call during the countdown still returns true but does not set the clock back.
  if (!startingServer) {
    startingServer = true;
    countdownRemaining_ = kCountdownSeconds;
  }
  return true;
}

void GameNetwork::OnLobbyServerPlayersReady() {
  // The start is the start rule's, not the lobby's own switch.
  if (AutoStart) StartServerGame();
}

void GameNetwork::RunCountdown() {
  // A server that stops during the countdown cancels it, so no scene change is asked of it.
  if (!IsServerActive()) {
    startingServer = false;
    return;
  }
  countdownRemaining_ -= world().Time().DeltaTime();
  // Clients are sent the whole seconds left, rounded down: 0.98 goes out as 0, while the host's
  // own lobby view rounds the same value up to 1.
  const int whole = static_cast<int>(std::floor(countdownRemaining_));
  ServerLogLine(Str("Starting match..", whole));
  for (const Ref<net::NetworkLobbyPlayer>& slot : lobbySlots)
    if (auto* p = dynamic_cast<PlayerLobby*>(slot.Get())) p->RpcUpdateCountdown(whole);
  if (countdownRemaining_ <= 0) EndCountdown();
}

// The rows get their final zero and each connection its begin message before the scene change is
// requested. Clearing startingServer stops Update from running the countdown again, and the match
// is then taken off the public list.
void GameNetwork::EndCountdown() {
  for (const Ref<net::NetworkLobbyPlayer>& slot : lobbySlots) {
    auto* p = dynamic_cast<PlayerLobby*>(slot.Get());
    if (!p) continue;
    p->RpcUpdateCountdown(0);
    if (net::NetworkConnection* conn = p->ConnectionToClient()) Begin(*conn);
  }
  startingServer = false;
  LogInfo("进入游戏" + playScene);
  ServerChangeScene(playScene);
  SetListed(false);
}

// Sends an empty message; the client's handler for it sets kicked_, and that client's Update then
// calls StopClient.
void GameNetwork::KickPlayer(net::NetworkConnection& conn) { conn.Send(MsgKicked, net::NetworkWriter()); }

void GameNetwork::Begin(net::NetworkConnection& conn) { conn.Send(MsgBegin, net::NetworkWriter()); }

// The qualified name is needed: a plain call would pick this overload again and recurse without
// end.
void GameNetwork::RemovePlayer(PlayerLobby& player) { net::NetworkLobbyManager::RemovePlayer(player); }

// ---- leaving ---------------------------------------------------------------------------------

void GameNetwork::LeaveMatch() {
  // With the selection gone, a password answer that comes late does nothing in JoinSelectedRoom,
  // and the next JoinGame connects directly unless a room is picked again.
  MatchSelected.reset();
  StopClient();
  if (isMatchMaking) StopMatchMaker();
  if (MainMenuManager* menu = MainMenuManager::menu()) menu->OpenPreviousPanel();
}

// For an online match the host keeps running until the match-maker answers; the callback ignores
// the result, so a failed request ends the host as well. A direct host stops at once. The menu
// goes to its home panel in both cases without waiting.
void GameNetwork::DestroyMatch() {
  if (isMatchMaking && matchMaker_) {
    matchMaker_->DestroyMatch(currentMatchID, kDomain, [this](bool, const std::string&) {
      LogInfo("On Destroy match");
      // Not from inside the match-maker's own delivery: stopped at the next frame.
      destroyAnswered_ = true;
    });
  } else {
    StopHost();
  }
  if (MainMenuManager* menu = MainMenuManager::menu()) menu->OpenPanelByName("Home");
}

void GameNetwork::Disconnect() {
  MatchSelected.reset();
  if (IsServerActive() && !Server().Connections().empty()) StopHost();
  else StopClient();
}

// ---- server: levels, players and characters -------------------------------------------------

void GameNetwork::OnLobbyStartHost() {
  // Starts each hosting with no claims, so an id held in an earlier session cannot block a player
  // in this one.
  userIDs_.clear();
  SetServerInfo("Hosting", networkAddress);
}

void GameNetwork::OnLobbyStopHost() {
  // The dedicated manager's reaction arrives with the dedicated server loop.
}

// Runs for the lobby scene as well as for levels. In a level it first spawns the gameplay object,
// unless one is registered already, and then one character for each waiting record.
void GameNetwork::OnLobbyServerSceneChanged(const std::string& scene) {
  Corvel& corvel = Corvel::Get();
  if (!IsOnLobby(scene) && IsServerActive() && NetworkGamePlay && !corvel.NetworkGameplay) {
    ServerLogLine("Setup gameplay :: " + NetworkGamePlay->Name());
    RequestSpawnObject(*NetworkGamePlay, Vector3::Zero(), Quaternion::Identity());
  }
  const size_t count = playerWaitingSpawn.size();
  LogInfo(Str("Server scene loaded, spawn all players object *", count));
  ServerLogLine(Str("spawn all players object count = ", count));
  // Back in the lobby the list of the last match is stale: characters belong in levels only.
  if (IsOnLobby(scene)) return;
  const GameManager* game = corvel.gameManager.Get();
  // HostGame copies this switch from the level's gameplay prefab; when it is off, the waiting
  // records stay in the list and no character is made here.
  if (!game || !game->IsAutoSpawn) return;
  // These characters are spawned with connection id 0, tied to no client;
  // RequestAuthorizedCharacter later hands each to the connection that brings the same user id.
  for (const PlayerSpawnInfo& info : playerWaitingSpawn)
    RequestSpawnPlayerObject(Vector3::Zero(), 0, info.UserID, info.PlayerName, info.CharacterIndex, info.CharacterKey,
                             info.PlayerTeam, 0);
}

// Spawns a character that belongs to no connection. The position argument is unused:
// InstantiatePlayer is given the spawn point, and the position it chose is what CmdOnSpawned
// receives.
CharacterSystem* GameNetwork::RequestSpawnPlayerObject(const Vector3&, int connectid, const std::string& userid,
                                                       const std::string& usename, int characterindex,
                                                       const std::string& characterkey, uint8_t team,
                                                       int spawnpoint) {
  PlayerManager* players = Corvel::Get().playerManager.Get();
  if (!players) return nullptr;
  GameObject* object =
      players->InstantiatePlayer(connectid, userid, usename, characterkey, characterindex, team, spawnpoint);
  if (!object) return nullptr;
  auto* character = object->GetComponent<CharacterSystem>();
  Server().Spawn(object);
  if (!character) return nullptr;
  character->CmdGetAuthorized(connectid);
  character->CmdOnSpawned(object->transform().Position());
  return character;
}

// Unlike RequestSpawnPlayerObject, this makes the character the connection's player object. An
// object without a CharacterSystem is destroyed before it is spawned, and the connection keeps the
// player object it had.
CharacterSystem* GameNetwork::RequestSpawnPlayer(const Vector3&, int netID, const std::string& userid,
                                                 const std::string& usename, int characterindex,
                                                 const std::string& characterkey, uint8_t team, int spawn,
                                                 net::NetworkConnection& conn) {
  PlayerManager* players = Corvel::Get().playerManager.Get();
  if (!players) return nullptr;
  GameObject* object = players->InstantiatePlayer(netID, userid, usename, characterkey, characterindex, team, spawn);
  if (!object) return nullptr;
  auto* character = object->GetComponent<CharacterSystem>();
  if (!character) {
    world().Destroy(object);
    return nullptr;
  }
  // Spawned (as the connection's player object) first: a command on an object not yet spawned
  // would travel to the server instead of running there.
  Server().ReplacePlayerForConnection(conn, object);
  character->CmdGetAuthorized(netID);
  character->CmdOnSpawned(object->transform().Position());
  LogInfo(Str("Spawn player Net ID", netID, " info ", characterindex, " key ", characterkey));
  return character;
}

// Looks for a character already in the level with this user id and makes it the connection's
// player object. Characters without an id are skipped, so an empty userID finds nothing. Null
// means there was none to hand over.
CharacterSystem* GameNetwork::RequestAuthorizedCharacter(const std::string& userID, int netID,
                                                         net::NetworkConnection& conn) {
  for (CharacterSystem* character : world().FindObjectsOfType<CharacterSystem>()) {
    if (character->UserID.Get().empty() || character->UserID.Get() != userID) continue;
    // Already someone else's: never handed over.
    if (net::NetworkConnection* owner = character->ConnectionToClient(); owner && owner != &conn) continue;
    character->CmdGetAuthorized(netID);
    Server().ReplacePlayerForConnection(conn, &character->gameObject());
    LogInfo(Str("Player Authorized ", netID));
    return character;
  }
  return nullptr;
}

// Records which connection holds a user id, so that two connections do not hold the same one. Say
// connection 3 holds "a" and connection 5 asks for it: without trusted the answer is false and
// nothing changes; with trusted the entry of 3 is erased and 5 gets "a". An empty id is accepted
// without being recorded.
bool GameNetwork::ClaimUserID(net::NetworkConnection& conn, const std::string& userID, bool trusted) {
  if (userID.empty()) return true;
  auto own = userIDs_.find(conn.Id());
  if (own != userIDs_.end() && own->second == userID) return true;
  for (auto it = userIDs_.begin(); it != userIDs_.end();) {
    if (it->first != conn.Id() && it->second == userID) {
      if (!trusted) return false;
      // Erasing another connection's entry leaves the iterator own valid, so it can still be
      // tested after the loop.
      it = userIDs_.erase(it);
    } else {
      ++it;
    }
  }
  // A connection that already has an id may repeat it, which returned true above, but may change
  // it only with trusted set.
  if (own != userIDs_.end() && !trusted) return false;
  userIDs_[conn.Id()] = userID;
  return true;
}

// Returns the first character among the objects the connection owns; OnServerAddPlayer uses it to
// turn down a second player.
CharacterSystem* GameNetwork::CharacterOf(net::NetworkConnection& conn) const {
  for (const Ref<net::NetworkIdentity>& owned : conn.Owned())
    if (net::NetworkIdentity* identity = owned.Get())
      if (auto* character = identity->GetComponent<CharacterSystem>()) return character;
  return nullptr;
}

GameObject* GameNetwork::RequestSpawnObject(const GameObject& prefab, const Vector3& position,
                                            const Quaternion& rotation) {
  GameObject* object = world().Instantiate(prefab, position, rotation);
  if (object) Server().Spawn(object);
  return object;
}

// In the lobby the base class creates the lobby player. In a level the connection gets a
// PlayerConnector instead, at most one, and none once it owns a character. A connection that has
// its connector, or a game without a player prefab, goes to the base class too.
void GameNetwork::OnServerAddPlayer(net::NetworkConnection& conn, int playerControllerId, net::NetworkReader& extra) {
  bool hasConnector = false;
  for (PlayerConnector* connector : world().FindObjectsOfType<PlayerConnector>())
    if (connector->ConnectedID == conn.Id()) hasConnector = true;
  if (IsOnLobby(NetworkSceneName()) || hasConnector || !playerPrefab) {
    net::NetworkLobbyManager::OnServerAddPlayer(conn, playerControllerId, extra);
    return;
  }
  if (CharacterOf(conn)) {
    Server().Refuse(&conn, "second player",
                    Str("Connection ", conn.Id(), " asked for a player connector but has a character already"));
    return;
  }
  ServerLogLine(Str("add player connector for ", conn.Id()));
  LogInfo(Str("Game Network, add player ", conn.Id()));
  GameObject* object = world().Instantiate(*playerPrefab, Vector3::Zero(), Quaternion::Identity());
  if (!object) return;
  // Marks the connector with its connection, which is how the search at the top recognises a
  // repeated request.
  if (auto* connector = object->GetComponent<PlayerConnector>()) connector->ConnectedID = conn.Id();
  Server().ReplacePlayerForConnection(conn, object);
}

GameObject* GameNetwork::OnLobbyServerCreateLobbyPlayer(net::NetworkConnection& conn) {
  LogInfo("On Lobby server create lobby player");
  ServerLogLine("Player lobby:" + conn.Address() + " created");
  // The new row is spawned after this returns; the others hear of it now.
  UpdateLobbyPlayers();
  return nullptr;
}

void GameNetwork::OnLobbyServerPlayerRemoved(net::NetworkConnection& conn, int) {
  LogInfo("On Lobby server remove lobby player");
  ServerLogLine(Str("Player lobby : ID ", conn.Id(), " removed"));
  UpdateLobbyPlayers();
}

void GameNetwork::OnLobbyServerDisconnect(net::NetworkConnection& conn) {
  LogInfo("On lobby disconnect");
  ServerLogLine("Player lobby:" + conn.Address() + " disconnected");
  UpdateLobbyPlayers();
}

// Tells each spawned lobby row to refresh itself on the clients. Rows without a net id are passed
// over because they are not on the network yet and a remote call could not be addressed to them.
void GameNetwork::UpdateLobbyPlayers() {
  for (const Ref<net::NetworkLobbyPlayer>& slot : lobbySlots)
    if (auto* p = dynamic_cast<PlayerLobby*>(slot.Get()); p && p->netId() != net::kInvalidNetId)
      p->RpcUpdatePlayerLobby();
}

void GameNetwork::OnServerDisconnect(net::NetworkConnection& conn) {
  // Frees the user id, so the same player can claim it again from a new connection.
  userIDs_.erase(conn.Id());
  ServerLogLine(" Client:" + conn.Address() + " disconnected");
  LogInfo("on server disconnected");
  net::NetworkLobbyManager::OnServerDisconnect(conn);
}

// ---- client ----------------------------------------------------------------------------------

void GameNetwork::OnLobbyClientConnect(net::NetworkConnection& conn) {
  net::NetworkClient& client = Client();
  // The flag keeps the handlers from being registered again on a later connect of the same
  // manager.
  if (!clientHandlersRegistered_) {
    clientHandlersRegistered_ = true;
    client.RegisterHandler(MsgKicked, [this](net::NetworkConnection&, net::NetworkReader&) {
      LogInfo("Kicked by Server");
      // Not from inside the client's own dispatch: the connection closes at the next frame.
      kicked_ = true;
    });
    client.RegisterHandler(MsgBegin, [this](net::NetworkConnection&, net::NetworkReader&) {
      LogInfo("Game is begin..");
      gameObject().SendMessage("OnGameIsBegin");
    });
  }
  // A host's own client connects as well; its server is active, so it skips the menu change and
  // the client server info.
  if (!IsServerActive()) {
    if (MainMenuManager* menu = MainMenuManager::menu()) menu->OpenPanelByName("Lobby");
    SetServerInfo("Client", conn.Address());
  }
  // An id of -1 means no player yet. Together with playerAdded it lets ClientAddPlayerLoop start
  // asking afresh on this connection.
  if (GameManager* game = Corvel::Get().gameManager.Get()) game->PlayerNetID = -1;
  playerAdded = false;
  ServerLogLine(" Client:" + conn.Address() + " connected");
}

void GameNetwork::OnLobbyClientDisconnect(net::NetworkConnection* conn) {
  LogInfo("on client disconnected");
  // The connection can be null here, in which case the configured address stands in for it in the
  // log.
  ServerLogLine((conn ? conn->Address() : networkAddress) + " disconnected");
  if (GameManager* game = Corvel::Get().gameManager.Get()) game->PlayerNetID = -1;
  playerAdded = false;
}

void GameNetwork::OnClientError(net::NetworkConnection* conn, int errorCode) {
  LogInfo(Str("Cient error : ", errorCode));
  net::NetworkLobbyManager::OnClientError(conn, errorCode);
}

void GameNetwork::OnClientSceneChanged(net::NetworkConnection& conn) {
  // In a level a client only says it is ready; its connector is asked for by the add-player
  // loop once the scene is there.
  const bool keep = autoCreatePlayer;
  // Switched off just for the base call and put back after it, so the configured value still holds
  // in the lobby.
  if (!IsOnLobby()) autoCreatePlayer = false;
  net::NetworkLobbyManager::OnClientSceneChanged(conn);
  autoCreatePlayer = keep;
}

// Asks the server for a player in a level until PlayerNetID is no longer -1. A request sent at
// 10.0 s sets playerAdded; if there is still no id once more than a second has passed, the flag is
// cleared and the next frame asks again. A dedicated server, a client that is not ready and the
// lobby scene do not ask.
void GameNetwork::ClientAddPlayerLoop() {
  const GameManager* game = Corvel::Get().gameManager.Get();
  if (!game || game->PlayerNetID != -1 || IsDedicatedServer) return;
  net::NetworkClient& client = Client();
  if (!client.IsReady() || IsOnLobby()) return;
  const float now = world().Time().Time();
  if (!playerAdded) {
    if (client.AddPlayer(0)) {
      playerAdded = true;
      playerAddedtimeTmp = now;
      LogInfo("manual spawned player");
    }
  } else if (now - playerAddedtimeTmp > kAddPlayerRetrySeconds) {
    playerAdded = false;
  }
}

}  // namespace corvel
