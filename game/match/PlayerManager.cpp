#include "game/match/PlayerManager.h"

#include "engine/core/FieldVisitor.h"
#include "engine/core/World.h"
#include "engine/net/NetworkManager.h"
#include "game/characters/CharacterSystem.h"
#include "game/core/Corvel.h"
#include "game/core/GameManager.h"

namespace corvel {

void PlayerManager::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v("PlayingCharacter", PlayingCharacter);
  v("AutoRespawnDelay", AutoRespawnDelay);
  v("AutoRespawn", AutoRespawn);
  v("AskForRespawn", AskForRespawn);
  v("SaveInterval", SaveInterval);
  v("SavePlayer", SavePlayer);
  v("SaveToServer", SaveToServer);
  v("ShowDeadUI", ShowDeadUI);
}

void PlayerManager::Start() {
  savePlayerTemp = SavePlayer;
  autoRespawntmp = AutoRespawn;
  askForRespawntmp = AskForRespawn;
}

void PlayerManager::Update() {
  GameManager* game = Corvel::Get().gameManager.Get();
  if (!game || !game->IsPlaying) return;
  const net::NetworkManager* session = net::NetworkManager::Of(world());
  if (session && session->IsDedicated()) return;
  if (!PlayingCharacter) FindPlayingCharacter();
}

void PlayerManager::FindPlayingCharacter() {
  for (CharacterSystem* character : world().FindObjectsOfType<CharacterSystem>()) {
    if (!character->IsMine) continue;
    PlayingCharacter = character;
    spectreMode = false;
    // Loading the saved character arrives with the save store.
  }
}

void PlayerManager::Reset() {
  spectreMode = false;
  SavePlayer = savePlayerTemp;
  AutoRespawn = autoRespawntmp;
  AskForRespawn = askForRespawntmp;
}

}  // namespace corvel
