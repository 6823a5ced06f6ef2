#pragma once
// This device's own character: finds it once the match has made it, and (as the save store,
// the defeat page and the spectator camera arrive) saves it, respawns it and switches the
// spectator view.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace corvel {

class CharacterSystem;

class PlayerManager : public Component {
public:
  Ref<CharacterSystem> PlayingCharacter;
  float AutoRespawnDelay = 3;
  bool AutoRespawn = false;
  bool AskForRespawn = true;
  float SaveInterval = 5;
  bool SavePlayer = true;
  bool SaveToServer = false;
  bool ShowDeadUI = true;
  float timeTemp = 0;
  bool savePlayerTemp = true;
  float timeAlivetmp = 0;
  bool autoRespawntmp = false;
  bool askForRespawntmp = true;
  bool spectreMode = false;
  float respawnTimer = 0;

  void Fields(FieldVisitor& v) override;
  void Start() override;
  void Update() override;

  // Back to the settings the manager started with (on quit and restart).
  void Reset();

private:
  void FindPlayingCharacter();
};

}  // namespace corvel
