#pragma once
// A player whose character the server makes when the level has loaded.

#include <cstdint>
#include <string>

#include "engine/core/FieldVisitor.h"

namespace corvel {

struct PlayerSpawnInfo {
  std::string UserID;
  std::string PlayerName;
  // Index into the character registry.
  int CharacterIndex = 0;
  uint8_t PlayerTeam = 0;
  std::string CharacterKey;

  void Fields(FieldVisitor& v) {
    v("UserID", UserID);
    v("PlayerName", PlayerName);
    v("CharacterIndex", CharacterIndex);
    v("PlayerTeam", PlayerTeam);
    v("CharacterKey", CharacterKey);
  }
};

}  // namespace corvel
