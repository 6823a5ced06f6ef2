/*
 * Turns the input direction and the jump and climb flags into a collider move per tick and reads
 * ground contact back from the collisions. UpdateFunction steers, applies gravity and jumping,
 * carries the body with its platform, moves, and derives the real velocity from the distance
 * covered. During that move OnControllerColliderHit writes groundNormal, hitPlatform and hitPoint,
 * from which the rest of the tick settles grounded. Platform velocity is measured in FixedUpdate,
 * ahead of the move when that also runs there. Climb has to be called again for each tick, since a
 * completed move clears its flag.
 */
#include "game/characters/CharacterMotor.h"

#include <algorithm>
#include <cmath>

#include "engine/core/FieldVisitor.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/ControllerColliderHit.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/RaycastHit.h"

namespace corvel {

namespace {
// How long before landing a jump press still counts.
constexpr float kJumpBufferSeconds = 0.2f;
// Negative means no press is pending, which ApplyGravityAndJumping tests for. It also lies far
// enough back that the jump buffer can never match it.
constexpr float kNoButtonTime = -100;
}  // namespace

void MotorPreset::Fields(FieldVisitor& v) {
  v("Center", Center);
  v("Height", Height);
  v("Redius", Redius);
  v("FPSCamOffset", FPSCamOffset);
}

void CharacterMotorMovement::Fields(FieldVisitor& v) {
  v("collisionFlags", collisionFlags);
  v("velocity", velocity);
  v("frameVelocity", frameVelocity);
  v("hitPoint", hitPoint);
  v("lastHitPoint", lastHitPoint);
}

void CharacterMotorJumping::Fields(FieldVisitor& v) {
  v("enabled", enabled);
  v("baseHeight", baseHeight);
  v("extraHeight", extraHeight);
  v("perpAmount", perpAmount);
  v("steepPerpAmount", steepPerpAmount);
  v("jumping", jumping);
  v("holdingJumpButton", holdingJumpButton);
  v("lastStartTime", lastStartTime);
  v("lastButtonDownTime", lastButtonDownTime);
  v("jumpDir", jumpDir);
}

// lastMatrix is not visited: it is taken afresh from the platform on contact and after each
// velocity measurement.
void CharacterMotorMovingPlatform::Fields(FieldVisitor& v) {
  v("enabled", enabled);
  v("movementTransfer", movementTransfer);
  v("hitPlatform", hitPlatform);
  v("activePlatform", activePlatform);
  v("activeLocalPoint", activeLocalPoint);
  v("activeGlobalPoint", activeGlobalPoint);
  v("activeLocalRotation", activeLocalRotation);
  v("activeGlobalRotation", activeGlobalRotation);
  v("platformVelocity", platformVelocity);
  v("newPlatform", newPlatform);
}

void CharacterMotorSliding::Fields(FieldVisitor& v) {
  v("enabled", enabled);
  v("slidingSpeed", slidingSpeed);
  v("sidewaysControl", sidewaysControl);
  v("speedControl", speedControl);
}

void CharacterMotor::Messages(MessageTable& t) {
  t.On("OnControllerColliderHit", &CharacterMotor::OnControllerColliderHit);
}

void CharacterMotor::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v("canControl", canControl);
  v("isEnabled", isEnabled);
  v("boostMults", boostMults);
  v("maxForwardSpeed", maxForwardSpeed);
  v("maxSidewaysSpeed", maxSidewaysSpeed);
  v("maxBackwardsSpeed", maxBackwardsSpeed);
  v("MotorPreset", MotorPreset);
  v("MovementIndex", MovementIndex);
  v("FreefallVelocity", FreefallVelocity);
  v("useFixedUpdate", useFixedUpdate);
  v("slopeSpeedMultiplier", slopeSpeedMultiplier);
  v("maxGroundAcceleration", maxGroundAcceleration);
  v("maxAirAcceleration", maxAirAcceleration);
  v("gravity", gravity);
  v("maxFallSpeed", maxFallSpeed);
  v("inputMoveDirection", inputMoveDirection);
  v("inputJump", inputJump);
  v("climb", climb);
  v("movement", movement);
  v("jumping", jumping);
  v("movingPlatform", movingPlatform);
  v("sliding", sliding);
  v("grounded", grounded);
  v("groundNormal", groundNormal);
  v("lastGroundNormal", lastGroundNormal);
  v("controller", controller);
  v("layerMask", layerMask);
  v("ongroundtest", ongroundtest);
}

void CharacterMotor::Awake() {
  if (!controller) controller = GetComponent<CharacterController>();
}

void CharacterMotor::FixedUpdate() {
  if (movingPlatform.enabled) UpdatePlatformVelocity();
  if (useFixedUpdate) UpdateFunction();
}

void CharacterMotor::Update() {
  if (!useFixedUpdate) UpdateFunction();
}

void CharacterMotor::Reset() {
  inputJump = false;
  inputMoveDirection = Vector3::Zero();
}

bool CharacterMotor::IsSliding() const { return grounded && sliding.enabled && TooSteep(); }

// Clearing grounded matters for an upward launch: on the ground the next tick would cap the
// vertical speed at zero, while in the air it continues from movement.velocity.y.
void CharacterMotor::SetVelocitys(const Vector3& velocity) {
  grounded = false;
  movement.velocity = velocity;
  movement.frameVelocity = Vector3::Zero();
  SendMessage("OnExternalVelocity");
}

// The rise happens here at once. The flag tells the next UpdateFunction to leave out gravity and
// jumping. Without a usable controller the transform is moved directly, with no collision.
void CharacterMotor::Climb(float speed) {
  climb = true;
  const Vector3 rise = Vector3::Up() * (speed * world().Time().DeltaTime());
  if (ControllerUsable()) controller->Move(rise);
  else transform().SetPosition(transform().Position() + rise);
}

// Launch speed from v² = 2gh: the defaults, 1.6 high at gravity 10, give √32, about 5.66.
float CharacterMotor::CalculateJumpVerticalSpeed(float targetJumpHeight) const {
  return std::sqrt(2 * targetJumpHeight * gravity);
}

// Takes a direction in the body's own space and returns the radius of an ellipse of speeds. With
// forward 6, sideways 3 and no boost, m is 2: straight ahead gives 6, straight sideways 3, and an
// even diagonal about 3.8. maxSidewaysSpeed must not be zero, as it is a divisor.
float CharacterMotor::MaxSpeedInDirection(const Vector3& d) const {
  if (d == Vector3::Zero()) return 0;
  const float b = boostMults;
  const float forward = d.z > 0 ? maxForwardSpeed : maxBackwardsSpeed;
  // Kept in this order of operations: the boost cancels only when it is 1.
  const float m = forward * b / maxSidewaysSpeed * b;
  const Vector3 t = Vector3(d.x, 0, d.z / m).Normalized();
  return Vector3(t.x, 0, t.z * m).Magnitude() * maxSidewaysSpeed * b;
}

bool CharacterMotor::ControllerUsable() const {
  return controller && controller->IsActiveAndEnabled();
}

// For a unit normal, y is the cosine of the slope: a 60° slope gives 0.5, under the 0.71 of a 45°
// limit, so it is too steep. A zero normal also passes this test, so callers check grounded first.
bool CharacterMotor::TooSteep() const {
  const float limit = controller ? controller->slopeLimit : 90.0f;
  return groundNormal.y <= std::cos(limit * Mathf::Deg2Rad);
}

bool CharacterMotor::MoveWithPlatform() const {
  return movingPlatform.enabled && movingPlatform.activePlatform &&
         (grounded || movingPlatform.movementTransfer == MovementTransferOnJump::PermaLocked);
}

void CharacterMotor::UpdatePlatformVelocity() {
  Transform* platform = movingPlatform.activePlatform.Get();
  if (!platform) {
    movingPlatform.platformVelocity = Vector3::Zero();
    return;
  }
  const float dt = world().Time().DeltaTime();
  // A platform just touched gets one pass that only stores its matrix; measuring starts on the
  // next. The same local point is placed by the old and new matrices, so rotation counts too: 0.06
  // m in 0.02 s is 3 m/s.
  if (!movingPlatform.newPlatform && dt > 0) {
    const Vector3 now = platform->LocalToWorldMatrix().MultiplyPoint3x4(movingPlatform.activeLocalPoint);
    const Vector3 before = movingPlatform.lastMatrix.MultiplyPoint3x4(movingPlatform.activeLocalPoint);
    movingPlatform.platformVelocity = (now - before) / dt;
    // On landing the body's velocity was still in world terms. Taking the platform's share off
    // once makes it relative, so 5 on a platform moving at 3 becomes 2.
    if (subtractPlatformVelocity_) {
      movement.velocity -= movingPlatform.platformVelocity;
      subtractPlatformVelocity_ = false;
    }
  }
  movingPlatform.lastMatrix = platform->LocalToWorldMatrix();
  movingPlatform.newPlatform = false;
}

bool CharacterMotor::TransfersPlatformVelocity() const {
  const MovementTransferOnJump transfer = movingPlatform.movementTransfer;
  return movingPlatform.enabled &&
         (transfer == MovementTransferOnJump::InitTransfer || transfer == MovementTransferOnJump::PermaTransfer);
}

void CharacterMotor::UpdateGroundFlagFromRay() {
  grounded = false;
  // A shift outside 0 to 31 would be undefined, so such a layer simply means no ground.
  if (layerMask < 0 || layerMask > 31) return;
  // The ray starts 0.01 above the capsule's centre and is 0.01 longer to match, so it ends one
  // stepOffset below the feet. The caller must have a controller.
  const Vector3 origin = transform().Position() + controller->center + Vector3::Up() * 0.01f;
  const float length = controller->height * 0.5f + controller->stepOffset + 0.01f;
  RaycastHit hit;
  if (!PhysicsSystem::Of(world()).Raycast(origin, Vector3::Down(), hit, length, 1u << layerMask)) return;
  if (hit.collider && &hit.collider->transform().Root() != &transform().Root()) grounded = true;
}

void CharacterMotor::UpdateFunction() {
  // The shape is set before the isEnabled test because undriven characters need it too: their
  // ground ray uses height and center. An index out of range leaves the collider as it is.
  if (controller && MovementIndex >= 0 && MovementIndex < static_cast<int>(MotorPreset.size()) &&
      controller->IsActiveAndEnabled()) {
    const corvel::MotorPreset& preset = MotorPreset[MovementIndex];
    controller->height = preset.Height;
    controller->center = preset.Center;
    controller->radius = preset.Redius;
  }
  if (!isEnabled) {
    if (controller) UpdateGroundFlagFromRay();
    else grounded = false;
    return;
  }
  if (!ControllerUsable()) return;

  const float dt = world().Time().DeltaTime();
  // The velocity is later found by dividing by dt, so a tick of no length must stop here.
  if (dt <= 0) return;
  Transform& body = transform();

  Vector3 velocity = movement.velocity;
  velocity = ApplyInputVelocityChange(velocity);
  velocity = ApplyGravityAndJumping(velocity);

  if (MoveWithPlatform()) {
    Transform& platform = *movingPlatform.activePlatform;
    // The point stored last tick is placed again by the platform's present transform; the
    // difference is how far the platform carried it. Of the rotation only yaw is passed on, which
    // keeps the body upright.
    const Vector3 newGlobalPoint = platform.TransformPoint(movingPlatform.activeLocalPoint);
    const Vector3 moveDistance = newGlobalPoint - movingPlatform.activeGlobalPoint;
    if (moveDistance != Vector3::Zero()) controller->Move(moveDistance);
    const Quaternion newGlobalRotation = platform.Rotation() * movingPlatform.activeLocalRotation;
    const Quaternion rotationDiff = newGlobalRotation * Quaternion::Inverse(movingPlatform.activeGlobalRotation);
    const float yaw = rotationDiff.EulerAngles().y;
    if (yaw != 0) body.Rotate({0, yaw, 0}, Space::World);
  }

  // Taken after the platform's carry, so that motion does not count as the body's own velocity.
  const Vector3 lastPosition = body.Position();
  Vector3 currentMovementOffset = velocity * dt;
  // Pressing the body down keeps it in contact over steps and downhill. At 5 m/s and 0.02 s it
  // covers 0.1 m, so a stepOffset of 0.3 wins and the push is 0.3.
  const float pushDownOffset =
      std::max(controller->stepOffset, Vector3(currentMovementOffset.x, 0, currentMovementOffset.z).Magnitude());
  if (grounded) currentMovementOffset -= Vector3::Up() * pushDownOffset;

  if (climb && !ongroundtest && Vector3::Dot(body.Forward(), velocity.Normalized()) < 0) {
    // A climber cannot step back off the ladder in mid-air.
    currentMovementOffset.x = 0;
    currentMovementOffset.z = 0;
  }

  // These must be cleared before Move, whose hits fill them in. lastGroundNormal and lastHitPoint
  // still hold the previous tick's values during the move and are replaced only after it.
  movingPlatform.hitPlatform.Reset();
  groundNormal = Vector3::Zero();
  movement.collisionFlags = controller->Move(currentMovementOffset);
  movement.lastHitPoint = movement.hitPoint;
  lastGroundNormal = groundNormal;

  if (movingPlatform.enabled && movingPlatform.hitPlatform &&
      movingPlatform.activePlatform.Get() != movingPlatform.hitPlatform.Get()) {
    movingPlatform.activePlatform = movingPlatform.hitPlatform.Get();
    movingPlatform.lastMatrix = movingPlatform.hitPlatform->LocalToWorldMatrix();
    movingPlatform.newPlatform = true;
  }

  const Vector3 oldHVelocity(velocity.x, 0, velocity.z);
  // The speed really achieved replaces the wanted one, but sideways only along the wanted
  // direction and never above it. Wanting (5, 0, 0) and getting (2, 0, 1) along a wall gives 10/25
  // = 0.4, so (2, 0, 0) is kept.
  movement.velocity = (body.Position() - lastPosition) / dt;
  const Vector3 newHVelocity(movement.velocity.x, 0, movement.velocity.z);
  if (oldHVelocity == Vector3::Zero()) {
    movement.velocity = Vector3(0, movement.velocity.y, 0);
  } else {
    const float projectedNewVelocity = Vector3::Dot(newHVelocity, oldHVelocity) / oldHVelocity.SqrMagnitude();
    movement.velocity = oldHVelocity * Mathf::Clamp01(projectedNewVelocity) + Vector3::Up() * movement.velocity.y;
  }

  // The push towards the ground also shows up as falling speed: 0.3 m in 0.02 s reads as -15.
  // Restoring the wanted value keeps that out of the next tick.
  if (movement.velocity.y < velocity.y - 0.001f) {
    if (movement.velocity.y < 0) movement.velocity.y = velocity.y;  // no speed gain from hitting the ground
    else jumping.holdingJumpButton = false;                         // a ceiling cut the jump
  }

  if (grounded && !IsGroundedTest()) {
    grounded = false;
    // On the platform the velocity was relative to it, so the platform's own velocity is added
    // when the body leaves.
    if (TransfersPlatformVelocity()) {
      movement.frameVelocity = movingPlatform.platformVelocity;
      movement.velocity += movingPlatform.platformVelocity;
    }
    SendMessage("OnFall");
    // Undo the push towards the ground that found nothing.
    body.SetPosition(body.Position() + Vector3::Up() * pushDownOffset);
  } else if (!grounded && IsGroundedTest()) {
    grounded = true;
    jumping.jumping = false;
    // The new platform's velocity is not measured yet, so the subtraction is left to
    // UpdatePlatformVelocity.
    if (movingPlatform.enabled && movingPlatform.activePlatform) subtractPlatformVelocity_ = true;
    SendMessage("OnLand");
  }

  if (MoveWithPlatform()) {
    Transform& platform = *movingPlatform.activePlatform;
    // The anchor is the centre of the capsule's lower sphere, 0.3 above the feet for the default
    // preset. It is stored after the position is final, because the next tick measures the
    // platform's carry from it.
    movingPlatform.activeGlobalPoint =
        body.Position() +
        Vector3::Up() * (controller->center.Get().y - controller->height * 0.5f + controller->radius);
    movingPlatform.activeLocalPoint = platform.InverseTransformPoint(movingPlatform.activeGlobalPoint);
    movingPlatform.activeGlobalRotation = body.Rotation();
    movingPlatform.activeLocalRotation = Quaternion::Inverse(platform.Rotation()) * movingPlatform.activeGlobalRotation;
  }

  ongroundtest = false;
  climb = false;
}

Vector3 CharacterMotor::ApplyInputVelocityChange(Vector3 velocity) {
  if (!canControl) inputMoveDirection = Vector3::Zero();

  Vector3 desiredVelocity;
  if (grounded && TooSteep()) {
    // On a steep slope the body slides whatever the input. With the defaults it goes 15 downhill,
    // 21 with full input downhill and 9 with full input uphill.
    const Vector3 downhill = Vector3(groundNormal.x, 0, groundNormal.z).Normalized();
    const Vector3 projectedMoveDir = Vector3::Project(inputMoveDirection, downhill);
    desiredVelocity = (downhill + projectedMoveDir * sliding.speedControl +
                       (inputMoveDirection - projectedMoveDir) * sliding.sidewaysControl) *
                      sliding.slidingSpeed;
  } else {
    desiredVelocity = GetDesiredHorizontalVelocity();
  }

  if (movingPlatform.enabled && movingPlatform.movementTransfer == MovementTransferOnJump::PermaTransfer) {
    desiredVelocity += movement.frameVelocity * 10;
    desiredVelocity.y = 0;
  }

  float maxAcceleration;
  if (grounded) {
    desiredVelocity = AdjustGroundVelocityToNormal(desiredVelocity, groundNormal);
    maxAcceleration = maxGroundAcceleration;
  } else {
    // Steering in the air is horizontal only; unless climbing, ApplyGravityAndJumping then takes
    // the vertical speed from movement.velocity.
    velocity.y = 0;
    maxAcceleration = maxAirAcceleration;
  }

  // The limit is per tick: 30 over 0.02 s allows 0.6. It is worked out before the sharp-turn blend
  // and added after it, so a start from rest towards 5 gives 2.5 + 0.6 = 3.1.
  const float maxVelocityChange = maxAcceleration * world().Time().DeltaTime();
  const Vector3 velocityChangeVector = Vector3::ClampMagnitude(desiredVelocity - velocity, maxVelocityChange);

  // Sharp turns take effect at once.
  if (Vector3::Dot(desiredVelocity.Normalized(), velocity.Normalized()) < 0.9f)
    velocity = Vector3::Lerp(velocity, desiredVelocity, 0.5f);

  if (grounded || canControl) velocity += velocityChangeVector;
  // Upward speed is dropped on the ground, leaving the climb to the controller's own move.
  if (grounded) velocity.y = std::min(velocity.y, 0.0f);
  return velocity;
}

Vector3 CharacterMotor::ApplyGravityAndJumping(Vector3 velocity) {
  if (climb) return velocity;
  const float now = world().Time().Time();
  const float dt = world().Time().DeltaTime();

  // Releasing the button also forgets the press, so an early press counts on landing only while
  // still held. Pressed at 5.0, it jumps on a landing at 5.15 but not at 5.25.
  if (!inputJump || !canControl) {
    jumping.holdingJumpButton = false;
    jumping.lastButtonDownTime = kNoButtonTime;
  }
  if (inputJump && jumping.lastButtonDownTime < 0 && canControl) jumping.lastButtonDownTime = now;

  if (grounded) {
    velocity.y = std::min(0.0f, velocity.y) - gravity * dt;
  } else {
    // Gravity acts twice as strongly in the air.
    velocity.y = movement.velocity.y - 2 * gravity * dt;
    // Holding the button gives back one of the two gravities along jumpDir, for 1.6 / 5.66, about
    // 0.28 s, with the defaults.
    if (jumping.jumping && jumping.holdingJumpButton &&
        now < jumping.lastStartTime + jumping.extraHeight / CalculateJumpVerticalSpeed(jumping.baseHeight))
      velocity += jumping.jumpDir * (gravity * dt);
    velocity.y = std::max(velocity.y, -maxFallSpeed);
  }

  if (grounded) {
    if (jumping.enabled && canControl && now - jumping.lastButtonDownTime < kJumpBufferSeconds) {
      // Going airborne here makes UpdateFunction skip the push towards the ground, which would
      // work against the jump, and its OnFall branch.
      grounded = false;
      jumping.jumping = true;
      jumping.lastStartTime = now;
      jumping.lastButtonDownTime = kNoButtonTime;
      jumping.holdingJumpButton = true;
      jumping.jumpDir = Vector3::Slerp(Vector3::Up(), groundNormal,
                                       TooSteep() ? jumping.steepPerpAmount : jumping.perpAmount);
      velocity.y = 0;
      velocity += jumping.jumpDir * CalculateJumpVerticalSpeed(jumping.baseHeight);
      if (TransfersPlatformVelocity()) {
        movement.frameVelocity = movingPlatform.platformVelocity;
        velocity += movingPlatform.platformVelocity;
      }
      SendMessage("OnJump");
    } else {
      jumping.holdingJumpButton = false;
    }
  }
  return velocity;
}

Vector3 CharacterMotor::GetDesiredHorizontalVelocity() const {
  const Vector3 desiredLocalDirection = transform().InverseTransformDirection(inputMoveDirection);
  float maxSpeed = MaxSpeedInDirection(desiredLocalDirection);
  if (grounded) {
    // The slope is read from the last real movement: climbing gives a positive angle, descending a
    // negative one. The clamp keeps rounding from taking asin out of its range.
    const float slopeAngle = std::asin(Mathf::Clamp(movement.velocity.Normalized().y, -1.0f, 1.0f)) * Mathf::Rad2Deg;
    maxSpeed *= slopeSpeedMultiplier.Evaluate(slopeAngle);
  }
  return transform().TransformDirection(desiredLocalDirection * maxSpeed);
}

// Tilts the velocity into the ground plane without changing its speed: 5 up a 45° slope becomes
// about 3.54 forward and 3.54 up.
Vector3 CharacterMotor::AdjustGroundVelocityToNormal(const Vector3& hVelocity, const Vector3& normal) const {
  const Vector3 sideways = Vector3::Cross(Vector3::Up(), hVelocity);
  return Vector3::Cross(sideways, normal).Normalized() * hVelocity.Magnitude();
}

void CharacterMotor::OnControllerColliderHit(const ControllerColliderHit& hit) {
  // Among a move's hits the most upright normal wins, and only while moving down, so a jump does
  // not land on the ground it leaves.
  if (hit.normal.y <= 0 || hit.normal.y <= groundNormal.y || hit.moveDirection.y >= 0) return;
  // A hit within about 3 cm of the last one keeps the previous normal, which steadies the slope
  // reading. The infinite starting lastHitPoint makes the first hit count as new.
  if ((hit.point - movement.lastHitPoint).SqrMagnitude() > 0.001f || lastGroundNormal == Vector3::Zero())
    groundNormal = hit.normal;
  else
    groundNormal = lastGroundNormal;
  movingPlatform.hitPlatform = hit.transform;
  movement.hitPoint = hit.point;
  // Touching ground ends the velocity inherited from a platform.
  movement.frameVelocity = Vector3::Zero();
  ongroundtest = true;
}

}  // namespace corvel
