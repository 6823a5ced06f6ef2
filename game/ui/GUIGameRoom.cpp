/*
 * Ties a room snapshot to a list row: SetMatch stores it and writes the text, and a click on the
 * row's button reaches JoinRoom, which acts on the stored snapshot.
 */
#include "game/ui/GUIGameRoom.h"

#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/UIText.h"
#include "game/core/CorvelGameType.h"
#include "game/match/GameNetwork.h"
#include "game/ui/MainMenuManager.h"

namespace corvel {

void GUIGameRoom::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v("RoomName", RoomName);
}

void GUIGameRoom::Awake() {
  if (Button* button = GetComponent<Button>()) button->onClick.Subscribe([this] { JoinRoom(); });
}

void GUIGameRoom::SetMatch(const net::MatchInfoSnapshot& match) {
  Match = match;
  if (RoomName) RoomName->text = RowText(match);
}

std::string GUIGameRoom::RowText(const net::MatchInfoSnapshot& match) {
  // "Arena" with 2 of 8 players and isPrivate set gives "Arena Players 2/8 is Private".
  std::string text = Str(match.name, " Players ", match.currentSize, "/", match.maxSize);
  if (match.isPrivate) text += " is Private";
  return text;
}

void GUIGameRoom::JoinRoom() {
  GameNetwork* session = GameNetwork::Get();
  if (!session) {
    LogWarning("No session to join the room " + Match.name + " with");
    return;
  }
  // The room has to be picked first: EnterGame(Connect) calls JoinGame, which takes no room
  // argument.
  session->MatchSelect(Match);
  if (MainMenuManager* menu = MainMenuManager::menu()) menu->EnterGame(CorvelGameType::Connect);
}

}  // namespace corvel
