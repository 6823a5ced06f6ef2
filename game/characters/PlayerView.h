#pragma once
// One per character, beside its CharacterSystem: chooses the view (first person, over the
// shoulder, free orbit, or none), switches the cameras and the character's own body parts
// accordingly, and keeps the first-person rig at the height of the current body state.
//
// On this device's own character the match's view type wins over the chosen view in the same
// frame (FPS undoes the third-person view, TPS the first-person one). Every other character
// shows its body and has no active camera. Runs after all movement (LateUpdate), so the rig
// height and the switches use the positions of the same frame.
//
// Besides itself, View and OrbitDistance are written by skydiving and vehicle seats.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/characters/PlayerViewType.h"

namespace corvel {

class CharacterSystem;
class FPSCamera;
class GameObject;
class OrbitCamera;

class PlayerView : public Component {
public:
  // The first-person rig; found among the children on wake when not set.
  Ref<corvel::FPSCamera> FPSCamera;
  // Template of the free view camera.
  Ref<OrbitCamera> FreeCamera;
  // The body parts that must not be seen from inside.
  std::vector<Ref<GameObject>> PlayerObjects;
  // Made from FreeCamera on the first "OnPlayerAuthorized" and kept.
  Ref<OrbitCamera> freeCamera;
  float OrbitDistance = 10;
  PlayerViewType View = PlayerViewType::FirstVeiw;
  // Found on the same object on wake.
  Ref<CharacterSystem> character;

  static void Messages(MessageTable& t);
  void Fields(FieldVisitor& v) override;
  void Awake() override;
  void LateUpdate() override;
  void OnDestroy() override;

  // First person and over the shoulder swap; the free view and none stay.
  void SwithView();
  // The camera moves to the other shoulder.
  void SwithViewSide();
  // This device's character is known: makes the free view camera once, then applies the view.
  void OnPlayerAuthorized();
  void ViewUpdate();
  // Sets the body parts active when `hide` is true: the argument is the active state.
  void hidePlayerObjects(bool hide);
};

}  // namespace corvel
