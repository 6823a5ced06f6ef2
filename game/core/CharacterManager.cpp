/*
 * Keeps the character choice and passes it to the game manager. A new character is filled in
 * characterCreate and handed to the save store; a saved one goes into SelectedCharacter and
 * through ApplySelected, which copies its name and key to the game manager and picks the template
 * from its preset. Start makes the preset templates known to the network session.
 */
#include "game/core/CharacterManager.h"

#include "engine/core/Log.h"
#include "engine/net/NetworkManager.h"
#include "game/core/Corvel.h"
#include "game/persistence/PlayerSave.h"
#include "game/core/GameManager.h"

namespace corvel {

void CharacterManager::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v("CharacterIndex", CharacterIndex);
  v("CharacterPresets", CharacterPresets);
  v("characterCreate", characterCreate);
  v("SelectedCharacter", SelectedCharacter);
  v("CharacterSelected", CharacterSelected);
}

void CharacterManager::Start() {
  // Each preset's CharacterPrefab goes, in preset order, into the network manager's spawnable
  // templates, so that clients can build any character a host spawns.
  net::NetworkManager* session = net::NetworkManager::Get();
  if (!session) return;
  for (const CharacterPreset& preset : CharacterPresets) {
    // Presets without a template are skipped, so positions in spawnPrefabs need not match indices
    // into CharacterPresets.
    if (!preset.CharacterPrefab) continue;
    session->spawnPrefabs.push_back(preset.CharacterPrefab);
    session->Network().RegisterSpawnable(preset.CharacterPrefab.Get());
  }
}

void CharacterManager::SelectCreateCharacter(int index) {
  // Starts from blank data, so nothing of an earlier attempt is carried over. SelectedCharacter
  // gets only the index and keeps its old name and key.
  characterCreate = CharacterSaveData{};
  characterCreate.CharacterIndex = index;
  SelectedCharacter.CharacterIndex = index;
  LogInfo(Str("create character index:", index));
}

bool CharacterManager::CreateCharacter(const std::string& characterName) {
  const Ref<GameManager> game = Corvel::Get().gameManager;
  if (!game || characterName.empty()) return false;
  const CreateResult result = SaveNewCharacter(characterName);
  if (!result.IsSuccess) return false;
  // Reached only after a successful save, so a failed one leaves the game manager's name and key
  // as they were.
  game->UserName = characterName;
  game->CharacterKey = result.CharacterKey;
  return true;
}

CreateResult CharacterManager::SaveNewCharacter(const std::string& characterName) {
  const Corvel& corvel = Corvel::Get();
  if (characterName.empty() || !corvel.gameManager || !corvel.playerSave) return {};
  characterCreate.PlayerName = characterName;
  return corvel.playerSave->CreateCharacter(characterCreate);
}

void CharacterManager::SetupCharacter(const CharacterSaveData& character) {
  SelectedCharacter = character;
  ApplySelected(false);
}

void CharacterManager::SetCharacter() { ApplySelected(true); }

void CharacterManager::RemoveCharacter(const CharacterSaveData& character) {
  if (PlayerSave* save = Corvel::Get().playerSave.Get()) save->RemoveCharacter(character);
}

void CharacterManager::ApplySelected(bool log) {
  const int requested = SelectedCharacter.CharacterIndex;
  CharacterIndex = requested;
  // With no presets CharacterIndex keeps the requested value and the game manager is not touched.
  if (CharacterPresets.empty()) return;
  // A save may point past the presets of this build: clamp rather than fail.
  const int last = static_cast<int>(CharacterPresets.size()) - 1;
  // With three presets a saved index of 7 becomes 2 and -1 becomes 0; SelectedCharacter keeps the
  // saved number.
  if (CharacterIndex > last) CharacterIndex = last;
  if (CharacterIndex < 0) CharacterIndex = 0;

  const Ref<GameManager> game = Corvel::Get().gameManager;
  if (!game) return;
  if (log) {
    LogInfo(Str("index:", requested));
    LogInfo(Str("name:", SelectedCharacter.PlayerName));
    LogInfo(Str("key:", SelectedCharacter.CharacterKey));
  }
  game->UserName = SelectedCharacter.PlayerName;
  game->CharacterKey = SelectedCharacter.CharacterKey;
  CharacterSelected = CharacterPresets[static_cast<size_t>(CharacterIndex)].CharacterPrefab;
}

}  // namespace corvel
