#pragma once
// Draws the lobby screen on its own canvas: the bot-count field bound to the lobby's BotNumber,
// the start, ready and leave buttons, the host's countdown, and the connecting overlay. The
// canvas shows only to a person at the window, and only while the session is in its lobby
// (hosting, or a connected client, on the lobby scene) or a client is still connecting; a run
// without screens draws nothing and the lobby keeps working as data.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace corvel {

class BasePanel;
class Button;
class Canvas;
class CanvasGroup;
class GameLobby;
class InputField;
class UIText;

class GameLobbyView : public Component {
public:
  // The lobby this screen draws; the one on the same object when not set.
  Ref<GameLobby> lobby;
  // The lobby panel (everything but the overlay).
  Ref<CanvasGroup> screen;
  // The connecting overlay's object (its ConnectingEvent restarts each time it shows).
  Ref<GameObject> connecting;
  // The bot-count row, shown to the host only, and its field.
  Ref<GameObject> botRow;
  Ref<InputField> botNumberField;
  Ref<Button> startBtn;
  Ref<Button> readyBtn;
  Ref<Button> leaveBtn;
  Ref<UIText> countdown;

  void Fields(FieldVisitor& v) override;
  void Awake() override;
  void LateUpdate() override;

  // What the session is doing, as the screen shows it.
  static bool SessionInLobby();
  static bool SessionConnecting();

private:
  void Show(bool lobbyShown, bool connectingShown);
  void MirrorBotNumber();
  void MirrorCountdown();
  // The menu's home panel gives way while the lobby or the overlay shows, and comes back when
  // they go and the menu is still there.
  void MakeWayForTheLobby(bool shown);

  Ref<Canvas> canvas_;
  bool shown_ = false;
  bool menuHidden_ = false;
};

}  // namespace corvel
