#pragma once
// Position, rotation and scale of a game object, and its place in the hierarchy. World values
// are derived from the parent chain and cached until something above changes.

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace corvel {

enum class Space { World, Self };

class Transform final : public Component {
public:
  Vector3 Position() const;
  void SetPosition(const Vector3& position);
  Quaternion Rotation() const;
  void SetRotation(const Quaternion& rotation);
  void SetPositionAndRotation(const Vector3& position, const Quaternion& rotation);
  Vector3 EulerAngles() const { return Rotation().EulerAngles(); }
  void SetEulerAngles(const Vector3& euler) { SetRotation(Quaternion::Euler(euler)); }
  // The world scale, ignoring any shear a rotated parent with uneven scale would add.
  Vector3 LossyScale() const;

  const Vector3& LocalPosition() const { return localPosition_; }
  void SetLocalPosition(const Vector3& position);
  const Quaternion& LocalRotation() const { return localRotation_; }
  void SetLocalRotation(const Quaternion& rotation);
  Vector3 LocalEulerAngles() const { return localRotation_.EulerAngles(); }
  void SetLocalEulerAngles(const Vector3& euler) { SetLocalRotation(Quaternion::Euler(euler)); }
  const Vector3& LocalScale() const { return localScale_; }
  void SetLocalScale(const Vector3& scale);

  Vector3 Forward() const { return Rotation() * Vector3::Forward(); }
  Vector3 Right() const { return Rotation() * Vector3::Right(); }
  Vector3 Up() const { return Rotation() * Vector3::Up(); }
  void SetForward(const Vector3& forward) { SetRotation(Quaternion::LookRotation(forward)); }

  const Matrix4x4& LocalToWorldMatrix() const;
  Matrix4x4 WorldToLocalMatrix() const { return LocalToWorldMatrix().Inverse(); }
  Vector3 TransformPoint(const Vector3& local) const;
  Vector3 InverseTransformPoint(const Vector3& world) const;
  // Directions ignore scale; vectors include it.
  Vector3 TransformDirection(const Vector3& local) const { return Rotation() * local; }
  Vector3 InverseTransformDirection(const Vector3& world) const;
  Vector3 TransformVector(const Vector3& local) const;
  Vector3 InverseTransformVector(const Vector3& world) const;

  void Translate(const Vector3& offset, Space relativeTo = Space::Self);
  void Rotate(const Vector3& eulerDegrees, Space relativeTo = Space::Self);
  void RotateAround(const Vector3& point, const Vector3& axis, float degrees);
  void LookAt(const Vector3& target, const Vector3& worldUp = Vector3::Up());

  Transform* Parent() const { return parent_; }
  // Re-parents; with worldPositionStays the world position, rotation and (as far as it can)
  // scale are kept, otherwise the local values are. A cycle is refused with an error.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  Transform& Root();
  bool IsChildOf(const Transform& ancestor) const;

  // Children that are not marked for destruction, in sibling order.
  int ChildCount() const;
  Transform* GetChild(int index) const;
  // A direct child by name, or a path of names below this one ("Arm/Hand").
  Transform* Find(std::string_view nameOrPath) const;
  void DetachChildren();

  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();

  // Every child slot, including children already marked for destruction.
  const std::vector<Transform*>& ChildSlots() const { return children_; }

  // Whether neither this transform nor any above it has been changed (moved, turned, scaled or
  // re-parented) since its world's TransformChanges() was `count`: if so, its world pose and
  // scale are still what they were then.
  bool UnchangedSince(uint64_t count) const {
    for (const Transform* t = this; t; t = t->parent_)
      if (t->changedAt_ > count) return false;
    return true;
  }

private:
  friend class GameObject;
  friend class World;
  friend class ObjectTreeBuilder;

  void MarkDirty();
  // Stamps a change of this node's own values or parent with a new count of its world's changes.
  void NoteChange();
  void DetachFromParent();

  Vector3 localPosition_;
  Quaternion localRotation_;
  Vector3 localScale_ = Vector3::One();
  Transform* parent_ = nullptr;
  uint64_t changedAt_ = 0;  // the world's change count at this node's last change
  std::vector<Transform*> children_;
  mutable Matrix4x4 localToWorld_;
  mutable Quaternion worldRotation_;
  mutable bool dirty_ = true;
};

}  // namespace corvel
