#pragma once
// Who this device is and what it has saved: the user identifier, the saved characters of the
// menu, and each character's state per level, kept in the world's preference store. Lives on the
// persistent manager object.
//
// Writes that belong together are one transaction: a character's eleven keys, or a character's
// name and template index, are all there or none are. Stored texts are read as damaged files may
// hold them: what reads is used, each problem is logged with its key, and a damaged value is kept
// aside under key + ".damaged" before the next save overwrites the key.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"
#include "game/core/CharacterSaveData.h"
#include "game/core/CreateResult.h"
#include "game/persistence/PlayerSaveData.h"

namespace corvel {

class CharacterSystem;
class PreferenceStore;

class PlayerSave : public Component {
public:
  static constexpr std::string_view kDamagedSuffix = ".damaged";

  // Created empty; nothing reads it.
  std::vector<PlayerSaveData> LoadedData;
  // The character last loaded with LoadPlayer.
  Ref<CharacterSystem> MainCharacter;

  void Fields(FieldVisitor& v) override;
  // Gives the game manager its user identifier: the stored one, or a new one stored once.
  void Start() override;

  std::string GetUniqueID();
  // Adds uid to "PLAYERS" unless it is there; true when added.
  bool PlayersRegister(const std::string& uid);

  // ---- saved characters ----
  CreateResult CreateCharacter(const CharacterSaveData& character);
  // Writes name and index only for a character not saved yet; true when it wrote.
  bool SaveCharacter(const CharacterSaveData& character);
  // Rewrites name and index only for a saved character; true when it was saved.
  bool UpdateCharacter(const CharacterSaveData& character);
  void RemoveCharacter(const CharacterSaveData& character);
  CharacterSaveData LoadCharacter(const std::string& key);
  std::vector<CharacterSaveData> LoadAllCharacters();

  // ---- a character's state in a level ----
  // The transfer text of the character's current state; "" without a character or game manager.
  std::string GetPlayerSaveToText(CharacterSystem& character);
  void SaveToLocal(const std::string& dataText);
  void SaveToServer(const std::string& dataText);
  // Host: a save sent by `sender`'s owner. When a remote client owns the character, its place,
  // health and needs are the server's own, and its inventory must be one the server's account
  // covers; why it was refused, or "" when it was written.
  std::string SaveToServer(const std::string& dataText, const CharacterSystem& sender);
  std::string GetDataFromLocal(const std::string& saveKey);
  std::string GetDataFromServer(const std::string& saveKey);
  void ReceiveDataAndApply(const std::string& datatext, CharacterSystem& character);
  // Host, as it answers a load: the server's copy of a character a remote client owns takes the
  // state the owner is about to take (health, needs and, once per life, the saved items into
  // its account). The place it should be put at, when the text has one.
  std::optional<Vector3> ApplyOnServer(const std::string& datatext, CharacterSystem& character);

  void WriteData(const PlayerSaveData& playersave);
  PlayerSaveData ReadData(const std::string& saveKey);
  std::string PlayerSaveDataText(const PlayerSaveData& playersave) const;
  // Empty (and a warning) for a text of fewer than eleven fields.
  std::optional<PlayerSaveData> GetSaveDataFromText(const std::string& dataText) const;
  void ApplyPlayerData(const PlayerSaveData& playersave, CharacterSystem& character);
  void ApplyPlayerData(const PlayerSaveData& playersave);

  // Resets a character's level state in the active scene (the keys are overwritten, not deleted).
  void DeleteSave();
  void DeleteSave(const std::string& userID, const std::string& characterKey, const std::string& userName);

  void SavePlayer(CharacterSystem& character);
  void LoadPlayer(CharacterSystem& character);

private:
  PreferenceStore* Store() const;
  void Write(const std::string& dataText);
  // Keeps a damaged value aside: under key + ".damaged", or the first free ".damaged-N".
  void KeepAside(PreferenceStore& store, const std::string& key, const std::string& text, int number,
                 bool isText);
  // Items the character's inventory list holds of each kind cover every kind the text lists.
  static std::string InventoryRefusal(const CharacterSystem& character, const std::string& itemData);

  // Server: characters whose account took their saved items in this life.
  std::vector<Ref<CharacterSystem>> credited_;
};

}  // namespace corvel
