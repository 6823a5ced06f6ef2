#pragma once
// An upright capsule moved by code rather than by forces. Move sweeps it through the world,
// sliding along what it touches, climbing steps up to `stepOffset` and refusing slopes steeper
// than `slopeLimit`. It keeps `skinWidth` away from surfaces, and anything that close counts as
// touched. Each surface touched during a Move is reported, inside Move, to the controller's
// object as "OnControllerColliderHit" with a ControllerColliderHit. Writing the Transform's
// position teleports it: the next Move starts there.

#include <cstdint>

#include "engine/physics/Collider.h"

namespace corvel {

enum class CollisionFlags : uint8_t { None = 0, Sides = 1, Above = 2, Below = 4 };
constexpr CollisionFlags operator|(CollisionFlags a, CollisionFlags b) {
  return static_cast<CollisionFlags>(static_cast<uint8_t>(a) | static_cast<uint8_t>(b));
}
constexpr CollisionFlags operator&(CollisionFlags a, CollisionFlags b) {
  return static_cast<CollisionFlags>(static_cast<uint8_t>(a) & static_cast<uint8_t>(b));
}
constexpr CollisionFlags& operator|=(CollisionFlags& a, CollisionFlags b) { return a = a | b; }
constexpr bool HasFlag(CollisionFlags flags, CollisionFlags flag) { return (flags & flag) != CollisionFlags::None; }

class CharacterController : public Collider {
public:
  ShapeField<Vector3> center{this, {}};
  ShapeField<float> height{this, 2};
  ShapeField<float> radius{this, 0.5f};
  float stepOffset = 0.3f;
  // Degrees.
  float slopeLimit = 45;
  float skinWidth = 0.08f;

  void Fields(FieldVisitor& v) override;
  std::unique_ptr<btCollisionShape> BuildShape(const Vector3& scale) const override;
  void ShapeKey(std::vector<float>& key) const override;
  Vector3 ShapeCenter() const override { return center; }
  bool IsCharacter() const override { return true; }

  // Moves by `offset` (world space, metres) as far as the world lets it.
  CollisionFlags Move(const Vector3& offset);

  // Of the last Move.
  CollisionFlags Flags() const { return flags_; }
  bool IsGrounded() const { return HasFlag(flags_, CollisionFlags::Below); }
  // The distance the last Move covered, over the frame's (or fixed step's) duration.
  Vector3 Velocity() const { return velocity_; }

private:
  CollisionFlags flags_ = CollisionFlags::None;
  Vector3 velocity_;
};

}  // namespace corvel
