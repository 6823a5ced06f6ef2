#pragma once
// A kinematic walker on the capsule character collider: ground contact, slopes and sliding,
// gravity and jumping, moving platforms, climbing, and the collider's shape per body state. It
// moves the body only where it is driven (`isEnabled`); elsewhere it keeps a ground flag for
// animation from a short ray under the feet.
//
// Object messages sent: "OnJump", "OnLand", "OnFall", "OnExternalVelocity".

#include <limits>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/AnimationCurve.h"
#include "engine/math/Math.h"
#include "engine/physics/CharacterController.h"

namespace corvel {

class FieldVisitor;
class Transform;
struct ControllerColliderHit;

// The collider's shape in one body state.
struct MotorPreset {
  Vector3 Center{0, 0.9f, 0};
  float Height = 1.8f;
  float Redius = 0.3f;
  Vector3 FPSCamOffset{0, 1.5f, 0};

  void Fields(FieldVisitor& v);
};

enum class MovementTransferOnJump : int { None = 0, InitTransfer = 1, PermaTransfer = 2, PermaLocked = 3 };

struct CharacterMotorMovement {
  CollisionFlags collisionFlags = CollisionFlags::None;
  Vector3 velocity;
  // Inherited from a platform left by jumping or falling.
  Vector3 frameVelocity;
  Vector3 hitPoint;
  Vector3 lastHitPoint{std::numeric_limits<float>::infinity(), 0, 0};

  void Fields(FieldVisitor& v);
};

struct CharacterMotorJumping {
  bool enabled = true;
  float baseHeight = 1.6f;
  // Gained while the button stays held.
  float extraHeight = 1.6f;
  float perpAmount = 2.0f;
  float steepPerpAmount = 1.5f;
  bool jumping = false;
  bool holdingJumpButton = false;
  float lastStartTime = 0;
  float lastButtonDownTime = -100;
  Vector3 jumpDir = Vector3::Up();

  void Fields(FieldVisitor& v);
};

struct CharacterMotorMovingPlatform {
  bool enabled = true;
  MovementTransferOnJump movementTransfer = MovementTransferOnJump::PermaTransfer;
  Ref<Transform> hitPlatform;
  Ref<Transform> activePlatform;
  Vector3 activeLocalPoint;
  Vector3 activeGlobalPoint;
  Quaternion activeLocalRotation;
  Quaternion activeGlobalRotation;
  Matrix4x4 lastMatrix;
  Vector3 platformVelocity;
  bool newPlatform = false;

  void Fields(FieldVisitor& v);
};

struct CharacterMotorSliding {
  bool enabled = true;
  float slidingSpeed = 15;
  float sidewaysControl = 1;
  float speedControl = 0.4f;

  void Fields(FieldVisitor& v);
};

class CharacterMotor : public Component {
public:
  bool canControl = true;
  bool isEnabled = true;
  float boostMults = 1;
  float maxForwardSpeed = 5;
  float maxSidewaysSpeed = 5;
  float maxBackwardsSpeed = 5;
  std::vector<corvel::MotorPreset> MotorPreset{corvel::MotorPreset{}};
  int MovementIndex = 0;
  float FreefallVelocity = -5;
  bool useFixedUpdate = true;
  // Degrees of slope → speed factor.
  AnimationCurve slopeSpeedMultiplier = AnimationCurve::FromKeys({{-90, 1}, {0, 1}, {90, 0}});
  float maxGroundAcceleration = 30;
  float maxAirAcceleration = 20;
  float gravity = 10;
  float maxFallSpeed = 20;
  Vector3 inputMoveDirection;
  bool inputJump = false;
  bool climb = false;
  CharacterMotorMovement movement;
  CharacterMotorJumping jumping;
  CharacterMotorMovingPlatform movingPlatform;
  CharacterMotorSliding sliding;
  bool grounded = true;
  Vector3 groundNormal;
  Vector3 lastGroundNormal;
  Ref<CharacterController> controller;
  // A layer number, not a mask: the ground ray of non-driven characters.
  int layerMask = 8;
  bool ongroundtest = false;

  static void Messages(MessageTable& t);
  void Fields(FieldVisitor& v) override;
  void Awake() override;
  void FixedUpdate() override;
  void Update() override;

  void Reset();
  void SetControllable(bool controllable) { canControl = controllable; }
  bool IsGrounded() const { return grounded; }
  Vector3 GetDirection() const { return inputMoveDirection; }
  bool IsJumping() const { return jumping.jumping; }
  bool IsSliding() const;
  bool IsTouchingCeiling() const { return HasFlag(movement.collisionFlags, CollisionFlags::Above); }
  bool IsFalling() const { return movement.velocity.y < FreefallVelocity && !grounded; }
  void SetVelocitys(const Vector3& velocity);
  void Climb(float speed);

  float CalculateJumpVerticalSpeed(float targetJumpHeight) const;
  float MaxSpeedInDirection(const Vector3& desiredMovementDirection) const;

  void OnControllerColliderHit(const ControllerColliderHit& hit);

private:
  void UpdateFunction();
  void UpdateGroundFlagFromRay();
  void UpdatePlatformVelocity();
  Vector3 ApplyInputVelocityChange(Vector3 velocity);
  Vector3 ApplyGravityAndJumping(Vector3 velocity);
  Vector3 GetDesiredHorizontalVelocity() const;
  Vector3 AdjustGroundVelocityToNormal(const Vector3& hVelocity, const Vector3& normal) const;
  bool MoveWithPlatform() const;
  bool TooSteep() const;
  bool IsGroundedTest() const { return groundNormal.y > 0.01f; }
  bool ControllerUsable() const;
  bool TransfersPlatformVelocity() const;

  // Landing on a platform: its velocity is taken off once it has been measured.
  bool subtractPlatformVelocity_ = false;
};

}  // namespace corvel
