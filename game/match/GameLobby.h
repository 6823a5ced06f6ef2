#pragma once
// The lobby screen: the rows of the lobby players, the bot count and the ready (clients) and
// start (host) buttons. It runs as data until the canvas draws it; the buttons are its
// operations.

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace corvel {

class PlayerLobby;
class Transform;

class GameLobby : public Component {
public:
  // The lobby screen of the current world that woke or was enabled last, or null.
  static GameLobby* instance();

  Ref<Transform> playerListContentTransform;
  // Shown to a host that runs without the match-maker.
  Ref<GameObject> warningDirectPlayServer;
  // The row kept last in the list.
  Ref<GameObject> addButtonRow;
  std::vector<Ref<PlayerLobby>> players;
  Ref<PlayerLobby> currentPlayerLobby;
  // The bot-count field: its text and whether it shows.
  std::string BotNumber;
  bool BotNumberShown = false;
  Ref<GameObject> StartButton;
  Ref<GameObject> ReadyButton;
  Ref<GameObject> ReadyIcon;
  // The row container's size.
  float ContainerWidth = 400;
  float ContainerHeight = 0;

  void Fields(FieldVisitor& v) override;
  void Awake() override;
  void OnEnable() override;
  void Update() override;

  void StartMatch();
  void GetReady();
  void DisconnectMatch();
  void DisplayDirectServerWarning(bool enabled);
  void AddPlayer(PlayerLobby& player);
  void RemovePlayer(PlayerLobby& player);
  void PlayerListModified();

private:
  struct InstanceSlot {
    Ref<GameLobby> value;
  };
};

}  // namespace corvel
