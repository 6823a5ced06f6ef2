#pragma once
// This device's own character: finds it once the match has made it, saves it while it lives,
// shows the defeat page or respawns it when it dies, switches the spectator camera on while it
// is dead, and (on the server) makes the characters the session spawns. Local, not networked;
// lives on the persistent manager object.

#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"

namespace corvel {

class CharacterSystem;
class GameObject;
class SpectreCamera;

class PlayerManager : public Component {
public:
  Ref<CharacterSystem> PlayingCharacter;
  float AutoRespawnDelay = 3;
  bool AutoRespawn = false;
  // Kept and restored with AutoRespawn; nothing reads it.
  bool AskForRespawn = true;
  float SaveInterval = 5;
  bool SavePlayer = true;
  bool SaveToServer = false;
  // Open the defeat page "Lose" while the character is dead (copied from the gameplay manager).
  bool ShowDeadUI = true;
  // The level's spectator camera; it registers itself, else it is looked for each frame.
  Ref<SpectreCamera> Spectre;
  float timeTemp = 0;
  bool savePlayerTemp = true;
  // Last time the character was seen alive: the automatic respawn counts from here.
  float timeAlivetmp = 0;
  bool autoRespawntmp = false;
  bool askForRespawntmp = true;
  bool spectreMode = false;
  // Seconds left until the automatic respawn, for the HUD.
  float respawnTimer = 0;

  void Fields(FieldVisitor& v) override;
  void Start() override;
  void Update() override;

  // Back to the settings the manager started with (on quit and restart).
  void Reset();
  // Brings the dead playing character back at spawn point `spawner` (-1: any).
  void Respawn(int spawner);
  void Respawn(uint8_t team, int spawner);
  // Free spectator flight on (the spectator camera stops following and its free flight takes
  // over) or off; either way the defeat page closes.
  void SpectreMode(bool enable);
  // The position of the spawner with that Index; a random spawner's index when `spawner` is out
  // of range, the origin when no spawner has the index.
  Vector3 FindASpawnPoint(int spawner);
  // Where a new character starts: FindASpawnPoint's place when nobody stands there, else the
  // first other spawner (by index) that is free, else a free place around the first choice;
  // characters never start inside each other.
  Vector3 FindAFreeSpawnPoint(int spawner);
  // Server: a copy of the chosen character's template at a spawn point, carrying the player's
  // identity, not yet spawned on the network (the caller does that). Null without the character
  // registry, for an index out of range, or when the preset has no template.
  GameObject* InstantiatePlayer(int playerID, const std::string& userID, const std::string& userName,
                                const std::string& characterKey, int characterIndex, uint8_t team, int spawner);

protected:
  // Whether the player-save service exists; without it the character is neither loaded nor saved.
  virtual bool HasSaveStore() const;
  virtual void LoadCharacterData(CharacterSystem& character, bool saveToServer);
  virtual void SaveCharacterData(CharacterSystem& character, bool saveToServer);

private:
  void FindPlayingCharacter();
  void WhileAlive(CharacterSystem& character, float now);
  void WhileDead(float now);
  void UpdateSpectre(const CharacterSystem* character);

  float spectreSearchAt_ = 0;  // game seconds
};

}  // namespace corvel
