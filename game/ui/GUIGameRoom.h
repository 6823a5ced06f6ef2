#pragma once
// One row of the internet room list: the room's line of text, and a click that picks the room
// and joins it through the main menu (a private room asks its password on the way).

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/net/MatchInfo.h"

namespace corvel {

class UIText;

class GUIGameRoom : public Component {
public:
  Ref<UIText> RoomName;
  net::MatchInfoSnapshot Match;

  void Fields(FieldVisitor& v) override;
  // The row's own button (on its object) joins.
  void Awake() override;

  // Shows `match` on the row and makes it the one a click joins.
  void SetMatch(const net::MatchInfoSnapshot& match);
  void JoinRoom();

  // "<name> Players <current>/<max>", then " is Private" for a private room.
  static std::string RowText(const net::MatchInfoSnapshot& match);
};

}  // namespace corvel
