/*
 * Polls named axes and buttons each frame and hands them to the FPSController of the character
 * being played. That controller is looked up afresh for each frame and each button call instead of
 * being stored, so a change of character needs no rewiring here. Without a player manager, a
 * character or its controller, the actions do nothing.
 */
#include "game/characters/MobileController.h"

#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "game/characters/CharacterSystem.h"
#include "game/characters/FPSController.h"
#include "game/core/Corvel.h"
#include "game/core/MouseLock.h"
#include "game/match/PlayerManager.h"

namespace corvel {

void MobileController::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v("AimSensitivity", AimSensitivity);
  v("controls", controls);
}

// Controls set beforehand are kept as they are. The fallback collects the children once, so a
// child added later is not shown or hidden with them; this object itself is not in that list and
// goes on updating while they are hidden.
void MobileController::Start() {
  if (!controls.empty()) return;
  const Transform& self = transform();
  for (int i = 0; i < self.ChildCount(); ++i) controls.emplace_back(&self.GetChild(i)->gameObject());
}

FPSController* MobileController::Controller() {
  PlayerManager* players = Corvel::Get().playerManager.Get();
  CharacterSystem* character = players ? players->PlayingCharacter.Get() : nullptr;
  return character ? character->GetComponent<FPSController>() : nullptr;
}

void MobileController::ShowControls(bool show) {
  for (const Ref<GameObject>& control : controls)
    if (control) control->SetActive(show);
}

void MobileController::Update() {
  PlayerManager* players = Corvel::Get().playerManager.Get();
  // Settled before the controller is checked, so that the controls also disappear in frames
  // without a character.
  ShowControls(players && players->PlayingCharacter);

  FPSController* fps = Controller();
  if (!fps) return;
  // Touch controls keep the pointer free and let the look run without a lock.
  MouseLock::SetIsMobileControl(true);
  fps->MoveCommand({Input::GetAxis("Horizontal"), 0, Input::GetAxis("Vertical")}, Input::GetButton("Jump"));
  fps->Aim({Input::GetAxis("Touch X") * AimSensitivity, Input::GetAxis("Touch Y") * AimSensitivity});
  // Passed on every frame, pressed or not, so that letting go reaches the controller as well.
  fps->Trigger1(Input::GetButton("Touch Fire1"));
  fps->Checking();
}

void MobileController::SwithView() {
  if (FPSController* fps = Controller()) fps->SwithView();
}

void MobileController::SwithSideView() {
  if (FPSController* fps = Controller()) fps->SwithSideView();
}

void MobileController::OpenMap() {
  // Toggling the "Map" panel arrives with the panels.
}

void MobileController::OpenInventory() {
  // Toggling the "Inventory" panel arrives with the panels.
}

void MobileController::Zoom() {
  if (FPSController* fps = Controller()) fps->Trigger2(true);
}

void MobileController::Interactive() {
  if (FPSController* fps = Controller()) {
    // One press asks for both actions, leaving the vehicle first.
    fps->OutVehicle();
    fps->Interactive();
  }
}

void MobileController::Reload() {
  if (FPSController* fps = Controller()) fps->Reload();
}

}  // namespace corvel
