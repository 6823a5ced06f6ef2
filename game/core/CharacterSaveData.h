#pragma once
// A saved character as the menu and the saves know it.

#include <string>

#include "engine/core/FieldVisitor.h"

namespace corvel {

struct CharacterSaveData {
  std::string PlayerName;
  std::string CharacterKey;
  // Index into CharacterManager::CharacterPresets.
  int CharacterIndex = 0;

  void Fields(FieldVisitor& v) {
    v("PlayerName", PlayerName);
    v("CharacterKey", CharacterKey);
    v("CharacterIndex", CharacterIndex);
  }

  friend bool operator==(const CharacterSaveData&, const CharacterSaveData&) = default;
};

}  // namespace corvel
