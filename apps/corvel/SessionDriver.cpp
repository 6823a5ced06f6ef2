/*
 * Drives a whole session as a state machine that moves one step per Update. It waits for the menu,
 * lets Begin copy the options into the game and the session, passes through the room list when
 * joining over the internet, and then goes back and forth between lobby and level as matches start
 * and end. Beside the stages, Update watches the client's connection and its time limit. Failures
 * and normal ends alike go through Finish, which sets Done; no stage follows it.
 */
#include "apps/corvel/SessionDriver.h"

#include <cstdio>

#include "engine/app/Application.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/math/Quaternion.h"
#include "game/characters/CharacterSystem.h"
#include "game/characters/OrbitCamera.h"
#include "game/characters/PlayerView.h"
#include "game/core/Corvel.h"
#include "game/core/GameManager.h"
#include "game/core/LevelManager.h"
#include "engine/net/MatchInfo.h"
#include "engine/net/MatchMakerClient.h"
#include "engine/net/NetworkClient.h"
#include "game/match/GameLobby.h"
#include "game/match/GameNetwork.h"
#include "game/match/NetworkGameplayManager.h"
#include "game/match/PlayersManager.h"
#include "game/match/PlayerLobby.h"
#include "game/match/PlayerManager.h"
#include "game/ui/Popup.h"

namespace corvel {

void SessionDriver::Update() {
  GameNetwork* session = Corvel::Get().gameNetwork.Get();
  if (!session || stage_ == Stage::Done) return;
  switch (stage_) {
    case Stage::WaitingForMenu:
      if (session->IsOnLobby()) Begin(*session);
      break;
    case Stage::Rooms:
      Rooms(*session);
      break;
    case Stage::Lobby:
      InLobby(*session);
      break;
    case Stage::Level:
      InLevel(*session);
      break;
    case Stage::Done:
      break;
  }
  // The stage just run may have called Finish; going on could log a second reason and quit with
  // another code.
  if (stage_ == Stage::Done) return;
  // The session is over for a client once its connection has gone.
  if (session->IsClientActive() && session->Client().IsConnected()) {
    // Stays set for the rest of the run, which is how a lost connection (end with code 0) is told
    // from one that never came about (code 1).
    connected_ = true;
  } else if (connected_ && !session->IsServerActive()) {
    Finish(0, "The session has ended");
  } else if (!connected_ && !options.host && stage_ != Stage::Rooms) {
    if (!session->ClientFailure().empty()) Finish(1, session->ClientFailure());
    else if (world().Time().UnscaledTime() - beganAt_ > kConnectSeconds)
      Finish(1, options.join.empty() ? Str("Could not join the room within ", kConnectSeconds, " s")
                                     : Str("Nobody answered at ", options.join, " within ", kConnectSeconds, " s"));
  }
}

// Tells the waiting cases apart by stage and connection. A host on its own port has nothing to
// wait for here, since Begin already fails when its server does not start.
std::string SessionDriver::Unfinished() const {
  const GameNetwork* session = Corvel::Get().gameNetwork.Get();
  if (!session || stage_ == Stage::Done) return {};
  if (stage_ == Stage::Rooms)
    return Str("The match-maker at ", options.matchmaker, " did not answer before the run ended");
  if (stage_ == Stage::Lobby && options.online && options.host && !session->IsServerActive())
    return Str("The match-maker at ", options.matchmaker, " did not create the room before the run ended");
  if (stage_ != Stage::WaitingForMenu && !options.host && !connected_)
    return options.join.empty() ? std::string("The room was not joined before the run ended")
                                : Str("Nobody answered at ", options.join, " before the run ended");
  return {};
}

void SessionDriver::Begin(GameNetwork& session) {
  GameManager* game = Corvel::Get().gameManager.Get();
  // Limits of the game's own data, unknown to the command line.
  if (options.host) {
    const LevelManager* levels = Corvel::Get().levelManager.Get();
    const int count = levels ? static_cast<int>(levels->LevelPresets.size()) : 0;
    // With 5 presets the levels run from 0 to 4, so 5 is refused. Bad options end the run with
    // code 2, other failures with 1.
    if (levels && options.level >= count) {
      Finish(2, Str("There is no level ", options.level, ": --level must be between 0 and ", count - 1));
      return;
    }
    // The new limit goes in before the check, so 12 bots pass when the same command line raises
    // BotMax to 16.
    if (game && options.botMax) game->BotMax = *options.botMax;
    if (game && options.bots && *options.bots > game->BotMax) {
      Finish(2, Str("--bots must be between 0 and ", game->BotMax));
      return;
    }
  }
  if (game) {
    if (options.bots) {
      game->BotNumber = *options.bots;
      // The lobby's field writes its text back every frame: it has to show the new count.
      if (GameLobby* lobby = GameLobby::instance()) lobby->BotNumber = std::to_string(game->BotNumber);
    }
    if (!options.name.empty()) game->UserName = options.name;
    if (game->UserName.empty()) game->UserName = "Player";
    // Characters are found by this identity; a scripted player has no saved one.
    if (game->UserID.empty()) game->UserID = Str("player-", world().Rand().Range(0, 1 << 30));
    // The connection screen's first choice: the player may switch between first and third person.
    if (options.host) game->GameViewType = GameView::Both;
  }
  if (options.maxPlayers) {
    session.maxPlayers = *options.maxPlayers;
    session.maxConnections = *options.maxPlayers;
  }
  if (options.connectionsPerAddress) session.connectionsPerAddress = *options.connectionsPerAddress;
  beganAt_ = world().Time().UnscaledTime();
  // Set before anything below can call Finish; set afterwards, it would overwrite Done and the
  // driver would carry on after quitting.
  stage_ = Stage::Lobby;
  if (options.online) {
    std::string address;
    int port = 0;
    if (SplitHostPort(options.matchmaker, address, port)) {
      session.matchMakerAddress = address;
      session.matchMakerPort = port;
    }
  }
  if (options.online && !options.host) {
    stage_ = Stage::Rooms;
    // The count is taken before the request, so an answer that arrives during the call still
    // counts as new.
    listAnswersSeen_ = session.matchListAnswers;
    session.FindInternetMatch();
    RequireMatchMaker(session);
    return;
  }
  if (options.host) {
    if (options.port) session.networkPort = *options.port;
    if (!options.room.empty()) session.matchName = options.room;
    session.HostPassword = options.password;
    session.HostGame(options.level, options.online);
    // An internet room's server starts only after the match-maker has answered, so here just its
    // client is checked; InLobby picks up a later refusal. A local server must be up as soon as
    // HostGame returns.
    if (options.online) RequireMatchMaker(session);
    else if (!session.IsServerActive()) Finish(1, "Could not host the match");
    return;
  }
  std::string address;
  int port = 0;
  if (!options.join.empty() && SplitHostPort(options.join, address, port)) {
    session.networkAddress = address;
    session.networkPort = port;
    session.JoinGame();
  }
}

void SessionDriver::RequireMatchMaker(GameNetwork& session) {
  const net::MatchMakerClient* client = session.MatchMaker();
  if (client && client->IsRunning()) return;
  Finish(1, Str("Cannot reach the match-maker at ", options.matchmaker, ": ",
                client ? client->LastError() : std::string("no client")));
}

void SessionDriver::Rooms(GameNetwork& session) {
  // Polled every frame: a changed count means that the answer to this driver's request is in,
  // whether it succeeded or not.
  if (session.matchListAnswers == listAnswersSeen_) return;
  if (!session.matchListSucceeded) {
    Finish(1, Str("The match-maker at ", options.matchmaker, " did not list the rooms: ", session.matchMakerFailure));
    return;
  }
  if (options.list) {
    // One line per room for scripts: id, players, privacy, name.
    for (const net::MatchInfoSnapshot& m : session.MatchListResponse)
      std::printf("ROOM %s %d/%d %s %s\n", net::MatchIdText(m.networkId).c_str(), m.currentSize, m.maxSize,
                  m.isPrivate ? "private" : "public", m.name.c_str());
    // Output to a pipe is buffered, so the rows are pushed out before the run is told to quit.
    std::fflush(stdout);
    Finish(0, Str(session.MatchListResponse.size(), " rooms listed"));
    return;
  }
  for (const net::MatchInfoSnapshot& m : session.MatchListResponse) {
    if (!options.joinRoom || m.networkId != *options.joinRoom) continue;
    // JoinGame takes no room, so the choice has to be made before it is called.
    session.MatchSelect(m);
    stage_ = Stage::Lobby;
    beganAt_ = world().Time().UnscaledTime();
    session.JoinGame();
    return;
  }
  Finish(1, "No such room");
}

void SessionDriver::InLobby(GameNetwork& session) {
  if (options.online && options.host && !session.matchMakerFailure.empty()) {
    Finish(1, Str("The match-maker at ", options.matchmaker, " did not create the room: ", session.matchMakerFailure));
    return;
  }
  // A private room asks for its password.
  if (Popup* popup = Popup::Pop(); popup && !passwordGiven_ && popup->PopupPasswordObject &&
                                   popup->PopupPasswordObject->ActiveSelf()) {
    // Given once only: a refused password would otherwise be sent again on every frame the popup
    // stays open.
    passwordGiven_ = true;
    popup->SetPassword(options.password);
    popup->Option1();
  }
  // The popup is fetched again, as Option1 may have changed it. The failure is known only by this
  // exact text, so the two must change together.
  if (Popup* popup = Popup::Pop(); popup && popup->ContentText == "Unable to connect") {
    Finish(1, "Unable to connect");
    return;
  }
  if (!session.IsOnLobby()) {
    stage_ = Stage::Level;
    return;
  }
  GameLobby* lobby = GameLobby::instance();
  if (!options.host) {
    // Tried each frame until the player's own lobby entry exists, then done once per match.
    if (options.ready && !readied_ && lobby && lobby->currentPlayerLobby) {
      readied_ = true;
      lobby->GetReady();
    }
    return;
  }
  if (started_ || !session.IsServerActive() || !lobby) return;
  int ready = 0;
  for (const auto& slot : session.lobbySlots)
    if (slot && slot->readyToBegin.Get()) ++ready;
  // Needs enough players and nobody unready: with players at 2, two ready out of three still wait,
  // while three out of three start.
  if (ready < options.players || ready != session.GetLobbyPlayerCount()) return;
  started_ = true;
  LogInfo(Str("Starting the match with ", ready, " players"));
  lobby->StartMatch();
}

void SessionDriver::InLevel(GameNetwork& session) {
  if (session.IsOnLobby()) {
    stage_ = Stage::Lobby;
    // Cleared so that the next match from this lobby is readied, started and aimed again;
    // connected_ and passwordGiven_ belong to the whole session and stay.
    started_ = readied_ = playing_ = freeViewAimed_ = false;
    return;
  }
  PlayerManager* players = Corvel::Get().playerManager.Get();
  CharacterSystem* own = players ? players->PlayingCharacter.Get() : nullptr;
  if (playing_) {
    // The free camera may not exist when play begins, so aiming is repeated until it succeeds
    // once; after that the view is left alone.
    if (own && options.view == "free" && !freeViewAimed_) freeViewAimed_ = AimFreeView(*own);
    if (own && options.wander) Wander(*own);
    // Kept for the last line of the run: what this player saw of everybody's names and scores.
    if (NetworkGameplayManager* gameplay = Corvel::Get().NetworkGameplay.Get(); gameplay && gameplay->playersManager)
      if (const std::string& list = gameplay->playersManager->PlayersData.Get(); list != lastPlayerList_)
        lastPlayerList_ = list;
    return;
  }
  // Until the character is there and under this side's authority, nothing is set up; the view and
  // the log line below then happen once per match.
  if (!own || !own->HasAuthority()) return;
  playing_ = true;
  // An empty option leaves the view as it is; a text other than "third" or "free" means first
  // person.
  if (PlayerView* view = own->GetComponent<PlayerView>(); view && !options.view.empty())
    view->View = options.view == "third" ? PlayerViewType::ThirdView
                 : options.view == "free" ? PlayerViewType::FreeView
                                          : PlayerViewType::FirstVeiw;
  if (options.view == "free") freeViewAimed_ = AimFreeView(*own);
  LogInfo(Str("Playing in ", world().Scenes().ActiveSceneName(), " as ", own->UserName.Get(), " (net id ",
              own->NetID.Get(), ")"));
}

void SessionDriver::Wander(const CharacterSystem& own) {
  constexpr float kTurnSeconds = 3;
  constexpr float kRange = 25;  // metres from where it started
  const float now = world().Time().Time();
  // The first call adds the input source and remembers the starting point. The axes are set only
  // at a turn and left alone in between.
  if (!wanderInput_) {
    wanderInput_ = &InputSystem::Of(world()).AddSource(std::make_unique<ScriptedInputSource>());
    wanderHome_ = own.transform().Position();
  }
  if (now < nextTurn_) return;
  nextTurn_ = now + kTurnSeconds;
  Random& random = world().Rand();
  Vector3 way{random.Range(-1.0f, 1.0f), 0, random.Range(-1.0f, 1.0f)};
  const Vector3 home = wanderHome_ - own.transform().Position();
  // The axes are the character's own: a way home in the world turns into its frame.
  if (Vector3{home.x, 0, home.z}.Magnitude() > kRange) way = Quaternion::Inverse(own.transform().Rotation()) * home;
  // Height is dropped and the length made 1, so a short draw such as 0.3 and 0.4 becomes 0.6 and
  // 0.8 and walks as fast as a long one.
  way = Vector3{way.x, 0, way.z}.Normalized();
  wanderInput_->SetAxis(0, "Horizontal", way.x).SetAxis(0, "Vertical", way.z);
}

bool SessionDriver::AimFreeView(CharacterSystem& own) {
  const PlayerView* view = own.GetComponent<PlayerView>();
  OrbitCamera* orbit = view ? view->freeCamera.Get() : nullptr;
  if (!orbit) return false;
  const float yaw = own.transform().EulerAngles().y;
  // Both the orbit's angles and its rotation are set, so the aim holds whether or not the orbit
  // has started.
  orbit->x = yaw;
  orbit->y = kFreeViewPitch;
  // The orbit takes its angles from its rotation when it starts.
  orbit->transform().SetRotation(Quaternion::Euler(kFreeViewPitch, yaw, 0));
  return true;
}

void SessionDriver::OnApplicationQuit() {
  // The list is kept after a return to the lobby, so it is still logged when the run ends there.
  if (playing_ || !lastPlayerList_.empty()) LogInfo("Player list at the end: " + lastPlayerList_);
}

void SessionDriver::Finish(int code, const std::string& why) {
  // From here on Update does nothing and Unfinished reports nothing, so the reason logged below
  // remains the driver's last word on the result.
  stage_ = Stage::Done;
  if (code == 0) LogInfo(why);
  else LogError(why);
  Application::Get().Quit(code);
}

}  // namespace corvel
