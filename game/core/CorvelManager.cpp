#include "game/core/CorvelManager.h"

#include "engine/app/Application.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/World.h"
#include "game/core/CharacterManager.h"
#include "game/core/Corvel.h"
#include "game/core/GameManager.h"
#include "game/core/LevelManager.h"

namespace corvel {

namespace {

// A scene wakes root by root, so while an early root wakes, objects of later roots are not yet
// active in the hierarchy; their own flags already say whether they will be.
bool ActiveByOwnFlags(const GameObject& object) {
  for (const Transform* t = &object.transform(); t; t = t->Parent())
    if (!t->gameObject().ActiveSelf()) return false;
  return true;
}

// The one live instance of T, whether or not its object has woken yet.
template <class T>
T* FindManager(const World& world) {
  for (T* candidate : world.FindObjectsOfType<T>(true))
    if (ActiveByOwnFlags(candidate->gameObject())) return candidate;
  return nullptr;
}

}  // namespace

void CorvelManager::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v("IsMobile", IsMobile);
}

void CorvelManager::Awake() {
  Corvel& corvel = Corvel::Get();
  // Lookup order: GameNetwork, GameManager, CharacterManager, ItemManager, ItemCrafterManager,
  // PlayerManager, PlayerSave, LevelManager, AIManager, PlayerHUDCanvas, DedicatedManager.
  // GameNetwork, ItemManager, ItemCrafterManager, PlayerManager, PlayerSave, AIManager,
  // PlayerHUDCanvas and DedicatedManager join here as their classes are written; their slots
  // stay empty until then.
  corvel.gameManager = FindManager<GameManager>(world());
  corvel.characterManager = FindManager<CharacterManager>(world());
  corvel.levelManager = FindManager<LevelManager>(world());
  corvel.GameKeyVersion = Application::Get().version;
  corvel.IsMobile = IsMobile;
}

void CorvelManager::Start() { Application::Get().targetFrameRate = -1; }

}  // namespace corvel
