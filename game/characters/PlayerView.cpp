/*
 * Turns the chosen View into active cameras and visible body parts. LateUpdate runs ViewUpdate
 * each frame, then tells the rig whether it is in third person and sets its offset from the
 * motor's preset for the current body state. ViewUpdate can change View itself when the match
 * demands another one, so whatever reads View afterwards sees the corrected value. The free camera
 * is a separate object that this component creates on authorization and destroys with itself.
 */
#include "game/characters/PlayerView.h"

#include "engine/core/FieldVisitor.h"
#include "engine/core/World.h"
#include "game/characters/CharacterMotor.h"
#include "game/characters/CharacterSystem.h"
#include "game/characters/FPSCamera.h"
#include "game/characters/OrbitCamera.h"
#include "game/core/Corvel.h"
#include "game/core/GameManager.h"

namespace corvel {

void PlayerView::Messages(MessageTable& t) { t.On("OnPlayerAuthorized", &PlayerView::OnPlayerAuthorized); }

void PlayerView::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v("FPSCamera", FPSCamera);
  v("FreeCamera", FreeCamera);
  v("PlayerObjects", PlayerObjects);
  v("freeCamera", freeCamera);
  v("OrbitDistance", OrbitDistance);
  v("View", View);
  v("character", character);
}

void PlayerView::Awake() {
  if (!FPSCamera) FPSCamera = GetComponentInChildren<corvel::FPSCamera>(true);
  if (!character) character = GetComponent<CharacterSystem>();
}

void PlayerView::LateUpdate() {
  // ViewUpdate leaves the free camera alone in the third-person and None views, so this line is
  // what switches it off on leaving the free view.
  if (freeCamera) freeCamera->gameObject().SetActive(View == PlayerViewType::FreeView);
  ViewUpdate();
  corvel::FPSCamera* rig = FPSCamera.Get();
  if (!rig) return;
  // Must follow ViewUpdate: in a TPS match FirstVeiw has just become ThirdView there, and the rig
  // learns it in the same frame.
  rig->IsThirdView = View == PlayerViewType::ThirdView;
  if (!character || !character->Motor) return;
  const auto& presets = character->Motor->MotorPreset;
  const size_t state = character->MovementIndex.Get();
  // A body state without a preset leaves the rig at its last offset.
  if (state < presets.size()) rig->transform().SetLocalPosition(presets[state].FPSCamOffset);
}

void PlayerView::OnDestroy() {
  // The free camera is not in the character's tree: without this it would stay behind, still
  // drawing when the character went in the free view.
  if (freeCamera && !world().IsQuitting()) world().Destroy(&freeCamera->gameObject());
}

void PlayerView::SwithView() {
  if (View == PlayerViewType::FirstVeiw) View = PlayerViewType::ThirdView;
  else if (View == PlayerViewType::ThirdView) View = PlayerViewType::FirstVeiw;
}

void PlayerView::SwithViewSide() {
  if (FPSCamera) FPSCamera->ThirdViewInvert = -FPSCamera->ThirdViewInvert;
}

void PlayerView::OnPlayerAuthorized() {
  if (!freeCamera && FreeCamera) {
    freeCamera = world().Instantiate(*FreeCamera, transform().Position(), Quaternion::Identity());
    // The root is looked up once here; a later change of parent does not by itself change Target.
    if (freeCamera) freeCamera->Target = &transform().Root().gameObject();
  }
  ViewUpdate();
}

void PlayerView::ViewUpdate() {
  if (!character) return;
  corvel::FPSCamera* rig = FPSCamera.Get();
  OrbitCamera* free = freeCamera.Get();
  auto setActive = [](Component* c, bool active) {
    if (c) c->gameObject().SetActive(active);
  };

  if (!character->IsMine) {
    setActive(rig, false);
    setActive(free, false);
    hidePlayerObjects(true);
    return;
  }

  switch (View) {
    case PlayerViewType::FirstVeiw:
      hidePlayerObjects(false);
      setActive(rig, true);
      setActive(free, false);
      break;
    case PlayerViewType::FreeView:
      hidePlayerObjects(true);
      setActive(rig, false);
      setActive(free, true);
      if (free) free->distance = OrbitDistance;
      break;
    case PlayerViewType::ThirdView:
      // The rig is left as the first-person view switched it. A scoped weapon that hides the
      // outside view brings back the inside look, so the body goes too.
      hidePlayerObjects(!(rig && rig->zooming && rig->hideWhenScoping));
      break;
    case PlayerViewType::None:
      break;
  }

  const GameManager* game = Corvel::Get().gameManager.Get();
  if (!game) return;
  // Checked after the switch, so cameras and body parts follow a corrected View only at the next
  // ViewUpdate. FreeView and None pass unchanged.
  if (game->GameViewType == GameView::FPS && View == PlayerViewType::ThirdView) View = PlayerViewType::FirstVeiw;
  else if (game->GameViewType == GameView::TPS && View == PlayerViewType::FirstVeiw) View = PlayerViewType::ThirdView;
}

void PlayerView::hidePlayerObjects(bool hide) {
  for (const Ref<GameObject>& part : PlayerObjects)
    if (part) part->SetActive(hide);
}

}  // namespace corvel
