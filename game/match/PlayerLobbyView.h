#pragma once
// Draws one lobby row: the player's name, the ready state, the remove button as the row decides
// it (shown, usable; a click is the row's OnRemovePlayerClick) and the row's place and size in
// the lobby's list. It lives on the row's widgets under the lobby player and mirrors it each
// frame while the screens show.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace corvel {

class Button;
class PlayerLobby;
class UIImage;
class UIText;

class PlayerLobbyView : public Component {
public:
  // The row this draws; the lobby player above when not set.
  Ref<PlayerLobby> player;
  Ref<UIText> nameText;
  Ref<UIText> statusText;
  Ref<Button> removeBtn;
  // The row's background: tinted on this device's own row.
  Ref<UIImage> background;

  void Fields(FieldVisitor& v) override;
  void Awake() override;
  void LateUpdate() override;

  // Mirrors the row now (LateUpdate does it each frame while the screens show).
  void Refresh();
};

}  // namespace corvel
