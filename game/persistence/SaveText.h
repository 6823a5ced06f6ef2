#pragma once
// The text forms of saves, as pure functions:
//
//   transfer text   UID^PlayerName^ItemData^EquipData^FPSItemIndex^Position^LevelName^Food^Water^Health^CharacterKey
//   position        "x,y,z"   rotation "x,y,z,w"   floats as a 32-bit float's 7 significant digits
//   placed objects  four texts per level: ids "a,b,", uids "u1,u2,", positions "x,y,z|...|",
//                   rotations "x,y,z,w|...|"
//
// Saves come from files that may be damaged and from the network, so parsing never trusts them:
// it keeps every field it can read and names each problem in a warning.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "game/persistence/PlayerSaveData.h"

namespace corvel::save_text {

inline constexpr char kFieldSeparator = '^';
inline constexpr size_t kFieldCount = 11;
// Placed objects read from one level's texts at most.
inline constexpr size_t kMaxPlacedObjects = 4096;
// Warnings kept per parse; the rest are summed up in one more.
inline constexpr size_t kMaxWarnings = 8;

// The general numeric form of a 32-bit float, at most 7 significant digits ("1.5", "-0.25", "1e+10").
std::string FormatFloat(float value);
// A float as FormatFloat writes it (and any other decimal form); false for anything else,
// non-finite values included.
bool ParseFloat(std::string_view text, float& out);

std::string FormatVector(const Vector3& v);
std::string FormatRotation(const Quaternion& q);

// UID + "_" + scene + "_" + characterKey + "_" + playerName.
std::string SaveKey(std::string_view uid, std::string_view scene, std::string_view characterKey,
                    std::string_view playerName);

std::string FormatTransfer(const PlayerSaveData& data);

struct ParsedTransfer {
  // Empty when the text has fewer than eleven fields: nothing of it may be used.
  std::optional<PlayerSaveData> data;
  std::vector<std::string> warnings;
};
// A name holding "^" gives more than eleven fields: the extra ones belong to the name, since no
// other field can hold the separator.
ParsedTransfer ParseTransfer(std::string_view text);

struct ParsedPosition {
  // False when the text has fewer than three ","-parts (the character stays where it is).
  bool usable = false;
  // Unreadable parts read as 0.
  Vector3 position;
  bool damaged = false;
};
ParsedPosition ParsePosition(std::string_view text);

// A stored number meant to be a byte: values outside 0..255 are damaged and read as 0.
bool ToByte(int value, uint8_t& out);

struct PlacedObject {
  std::string id;
  std::string uid;
  Vector3 position;
  Quaternion rotation = Quaternion::Identity();
  bool operator==(const PlacedObject&) const = default;
};

struct PlacedTexts {
  std::string ids;
  std::string uids;
  std::string positions;
  std::string rotations;
};
PlacedTexts FormatPlaced(const std::vector<PlacedObject>& objects);

struct ParsedPlaced {
  std::vector<PlacedObject> objects;
  std::vector<std::string> warnings;
};
// Entries with an empty id are skipped; reading stops at the first index without a position or
// rotation entry. A position of fewer than three parts is the origin, a rotation of fewer than
// four none.
ParsedPlaced ParsePlaced(const PlacedTexts& texts);


}  // namespace corvel::save_text
