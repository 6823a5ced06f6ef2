#pragma once
// Test support: the player control world with handles on the camera side of this device's
// character (its player view, first-person rig, main camera, item view and body part), the
// match's view type, and walls built in code.

#include "PlayerControlWorld.h"

#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "game/characters/FPSCamera.h"
#include "game/characters/OrbitCamera.h"
#include "game/characters/PlayerView.h"

namespace corvel::test {

struct CameraWorld : PlayerControlWorld {
  GameManager& Game() { return *World().FindObjectOfType<GameManager>(); }
  PlayerView& View() { return *character->GetComponent<PlayerView>(); }
  FPSCamera& Rig() { return *View().FPSCamera; }
  Transform& MainCamera() { return Rig().MainCamera->transform(); }
  Transform& ItemView() { return *Rig().FPSItemView; }
  GameObject& Body() { return character->transform().Find("Body")->gameObject(); }

  // Picks the view and lets one frame apply it.
  void Show(PlayerViewType view, int frames = 1) {
    View().View = view;
    Frames(frames);
  }
  // A static box of `size` centred at `centre`.
  GameObject* Wall(const Vector3& centre, const Vector3& size = {6, 6, 0.6f}) {
    GameObject* wall = World().CreateGameObject("wall");
    wall->transform().SetPosition(centre);
    wall->AddComponent<BoxCollider>()->size = size;
    return wall;
  }
};

}  // namespace corvel::test
