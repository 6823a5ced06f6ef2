#pragma once
// The playable characters and the character chosen for the next match.

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "game/core/CharacterPreset.h"
#include "game/core/CharacterSaveData.h"
#include "game/core/CreateResult.h"

namespace corvel {

class CharacterManager : public Component {
public:
  // Index into CharacterPresets of the chosen character.
  int CharacterIndex = 0;
  std::vector<CharacterPreset> CharacterPresets;
  // The character being created.
  CharacterSaveData characterCreate;
  // The saved character chosen for the next match.
  CharacterSaveData SelectedCharacter;
  // Template of the chosen character.
  Ref<GameObject> CharacterSelected;

  void Fields(FieldVisitor& v) override;
  void Start() override;

  // Starts a new character with the preset at index.
  void SelectCreateCharacter(int index);
  // Creates, saves and selects a character of that name; false (nothing changed) when the name
  // is empty or the game manager or the save store is missing.
  bool CreateCharacter(const std::string& characterName);
  CreateResult SaveNewCharacter(const std::string& characterName);
  // Selects character and applies it, without logging.
  void SetupCharacter(const CharacterSaveData& character);
  // Applies SelectedCharacter to the game manager.
  void SetCharacter();
  void RemoveCharacter(const CharacterSaveData& character);

private:
  void ApplySelected(bool log);
};

}  // namespace corvel
