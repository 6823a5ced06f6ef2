#pragma once
// The first-person controller of the player's own character: the actions the input controllers
// ask for (move, jump, sprint, crouch, fire, interaction, the held item, views, vehicles) and
// the look, with damping, zoom and recoil. It sits on the character's root object next to the
// character and its motor.
//
// The look turns the character about the vertical axis; the pitch goes to the first-person
// camera (the player view's rig) when there is one, else the whole character pitches. It runs
// only for the character this peer drives, and only while the pointer is locked or touch
// controls are in use.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace corvel {

class CharacterInventory;
class CharacterMotor;
class CharacterSystem;
class FieldVisitor;
class FPSCamera;
class OrbitCamera;
class PlayerView;
class Transform;

class FPSController : public Component {
public:
  Ref<CharacterSystem> character;
  Ref<CharacterMotor> motor;
  // The last move asked for, before the soft stick response.
  Vector3 inputDirection;
  // Look input of this frame (pointer motion or touch stick).
  Vector2 mouseDirection;
  // Found on the same object on wake.
  Ref<corvel::PlayerView> PlayerView;
  float sensitivityXMult = 1;
  float sensitivityYMult = 1;
  float sensitivityX = 15;
  float sensitivityY = 15;
  // Share of the gap to the aimed angles closed per second (at most all of it in one frame).
  float DampingSpeed = 300;
  float minimumX = -360;
  float maximumX = 360;
  // Replaced every frame by the limits of the character's current body state.
  float minimumY = -60;
  float maximumY = 60;
  // Degrees: X is the heading, Y the pitch; the temp values are where the input aims, the
  // others follow them with damping.
  float rotationX = 0;
  float rotationY = 0;
  float rotationXtemp = 0;
  float rotationYtemp = 0;
  Quaternion originalRotation;
  // Recoil in degrees (x heading, y pitch), decaying each frame.
  Vector2 kickPower;
  // The normal field of view (the camera's own, taken at start); zooming aims at fovTarget.
  float fovTemp = 40;
  float fovTarget = 40;
  Vector3 aimPosition;
  bool zooming = false;
  // The driving seat (Driver) and the skydiving component (SkyDrive) arrive with the vehicles
  // and skydiving.
  float climbDirection = 0;

  void Fields(FieldVisitor& v) override;
  void Awake() override;
  void Start() override;
  void Update() override;

  // The actions are virtual so that a test stand-in can watch what the input controllers ask.
  virtual void MoveCommand(const Vector3& dir, bool jump);
  virtual void Move(Vector3 dir);
  virtual void Jump(bool pressed);
  virtual void Sprint(bool held);
  virtual void Sit();
  virtual void Aim(const Vector2& v);
  virtual void Trigger1(bool pressed);
  virtual void Trigger2(bool pressed);
  virtual void Reload();
  virtual void Interactive();
  virtual void Checking();
  virtual void SwithView();
  virtual void SwithSideView();
  virtual void OutVehicle();
  // The entry on quick-use shortcut `index` (0 to 4) into the hands.
  virtual void UseShortcut(int index);
  // The entry in the hands to the ground, all of it (a stack falls whole).
  virtual void DropHeld();
  // The nearest world item within kPickupRadius, taken through the server. The interaction ray
  // takes over once it exists.
  virtual void PickUpNearest();
  static constexpr float kPickupRadius = 2;
  void Zoom(float fov);
  void Zoom(float fov, const Vector3& aim);
  void Kick(const Vector2& power) { kickPower = power; }
  void Stun(float value) { kickPower.y = value; }
  // Switches the first-person camera's main camera off (true) or on (false).
  void HideGun(bool hide);
  void Boost(float mult);
  void Climb(float speed);
  // Zeroes the look; used while seated in a vehicle.
  void FixedRotation();

private:
  CharacterInventory* Inventory() const;
  // The player view's first-person rig, if any.
  corvel::FPSCamera* Rig() const;
  // Where looking and using start: the rig's ray pointer, else its camera, else the rig.
  Transform* LookPointer() const;
  // The free view camera while the free view is on.
  OrbitCamera* FreeViewCamera() const;
  void Look();
  void ApplyRotation();

  Quaternion cameraRotation_;
};

}  // namespace corvel
