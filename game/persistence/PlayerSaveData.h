#pragma once
// One character's state in one level, as it is stored and carried to and from the host.

#include <cstdint>
#include <string>

namespace corvel {

struct PlayerSaveData {
  std::string UID;
  // The inventory's item data text and equipment text, stored unchanged.
  std::string ItemData;
  std::string EquipData;
  // List position of the entry held in the hands.
  int FPSItemIndex = 0;
  std::string PlayerName;
  std::string CharacterKey;
  // "x,y,z"
  std::string Position;
  std::string LevelName;
  uint8_t Food = 0;
  uint8_t Water = 0;
  uint8_t Health = 0;

  friend bool operator==(const PlayerSaveData&, const PlayerSaveData&) = default;
};

}  // namespace corvel
