#include "game/characters/PlayerInputController.h"

#include <iterator>

#include "engine/input/Input.h"
#include "engine/input/TextInput.h"
#include "engine/ui/UiEventSystem.h"
#include "game/characters/CharacterSystem.h"
#include "game/characters/FPSController.h"
#include "game/core/Corvel.h"
#include "game/core/GameManager.h"
#include "game/core/MouseLock.h"
#include "game/match/PlayerManager.h"

namespace corvel {

namespace {

// Quick-use shortcuts 0 to 4.
constexpr KeyCode kShortcutKeys[] = {KeyCode::Alpha1, KeyCode::Alpha2, KeyCode::Alpha3, KeyCode::Alpha4,
                                     KeyCode::Alpha5};

}  // namespace

FPSController* PlayerInputController::LocalController() {
  PlayerManager* players = Corvel::Get().playerManager.Get();
  if (!players) return nullptr;
  CharacterSystem* character = players->PlayingCharacter.Get();
  if (!character || !character->IsLocalPlayer()) return nullptr;
  return character->GetComponent<FPSController>();
}

void PlayerInputController::Update() {
  // Keys typed into a text field (chat, a name, an address) are the field's: the character
  // stands still and does nothing they would ask.
  if (TextInput::Get().active) {
    if (FPSController* fps = LocalController()) {
      fps->MoveCommand({}, false);
      fps->Sprint(false);
      if (MouseLock::MouseLocked()) fps->Trigger1(false);
      fps->Checking();
    }
    return;
  }
  const GameManager* game = Corvel::Get().gameManager.Get();
  if (game && game->IsPlaying && Input::GetKeyDown(KeyCode::Escape)) {
    // Until the "InGameMenu" panel exists, Escape does to the pointer what opening and closing
    // it will: frees it, and locks it again. Pausing the advert display arrives with the host
    // bridge.
    MouseLock::SetMouseLocked(!MouseLock::MouseLocked());
  }

  FPSController* fps = LocalController();
  if (!fps) return;

  fps->MoveCommand({Input::GetAxis("Horizontal"), 0, Input::GetAxis("Vertical")}, Input::GetButton("Jump"));
  if (Input::GetKeyDown(KeyCode::C)) fps->Sit();
  if (Input::GetKeyDown(KeyCode::F)) {
    fps->OutVehicle();
    fps->Interactive();
  }
  fps->Sprint(Input::GetKey(KeyCode::LeftShift));
  if (MouseLock::MouseLocked()) {
    fps->Aim({Input::GetAxis("Mouse X"), Input::GetAxis("Mouse Y")});
    // Reported every frame, so a frame without the button is a release of the first trigger;
    // the second sees a press only in the frame it went down.
    fps->Trigger1(Input::GetButton("Fire1") && !UiEventSystem::IsPointerOverUi());
    fps->Trigger2(Input::GetButtonDown("Fire2"));
  }
  if (Input::GetKeyDown(KeyCode::V)) fps->SwithView();
  if (Input::GetKeyDown(KeyCode::B)) fps->SwithSideView();
  if (Input::GetKeyDown(KeyCode::R)) fps->Reload();
  // The quick-use bar's keys; the bar itself, and the ground list that E stands in for, come
  // with the HUD.
  for (size_t i = 0; i < std::size(kShortcutKeys); ++i)
    if (Input::GetKeyDown(kShortcutKeys[i])) fps->UseShortcut(static_cast<int>(i));
  if (Input::GetKeyDown(KeyCode::G)) fps->DropHeld();
  if (Input::GetKeyDown(KeyCode::E)) fps->PickUpNearest();
  if (Input::GetKeyDown(KeyCode::Tab)) {
    // Toggling the "Inventory" panel arrives with the panels.
  }
  if (Input::GetKeyDown(KeyCode::M)) {
    // Toggling the "Map" panel arrives with the panels.
  }
  fps->Checking();
}

}  // namespace corvel
