/*
 * Keeps a node's local position, rotation and scale as the source and derives its world pose on
 * demand. Setters taking world values convert them through the parent, store the local ones, stamp
 * the change and mark the subtree dirty; the next read rebuilds the cached matrix, going up only
 * as far as the nearest clean ancestor. SetParent rewires the child lists, carries the new
 * parent's scene down the subtree and wakes or deactivates the object when its active state flips.
 * Children marked for destruction can still sit in the child lists, so counting, indexing and
 * searching skip them.
 */
#include "engine/core/Transform.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace corvel {

namespace {

// An axis with a zero divisor gives 0 instead of infinity or NaN: (2, 3, 4) by (1, 0, 2) is (2, 0,
// 2).
Vector3 SafeDivide(const Vector3& a, const Vector3& b) {
  auto div = [](float x, float y) { return y == 0.0f ? 0.0f : x / y; };
  return {div(a.x, b.x), div(a.y, b.y), div(a.z, b.z)};
}

}  // namespace

// Relies on LocalToWorldMatrix cleaning a parent before its child, so a clean node never sits
// below a dirty one.
void Transform::MarkDirty() {
  // A dirty node's subtree is dirty too, so the walk stops at the first dirty one.
  if (dirty_) return;
  dirty_ = true;
  for (Transform* child : children_) child->MarkDirty();
}

// Only this node is stamped, not its subtree; UnchangedSince makes up for that by checking the
// whole parent chain. The log is useful only while complete, so once it is full transformLogWhole_
// goes false and nothing more is added.
void Transform::NoteChange() {
  World& w = world();
  changedAt_ = ++w.transformChanges_;
  if (!w.logTransformChanges_ || !w.transformLogWhole_) return;
  // A pose set as position then rotation is listed once.
  if (!w.transformLog_.empty() && w.transformLog_.back() == this) return;
  constexpr size_t kLongest = 1 << 14;  // beyond this, looking at everything is as cheap
  if (w.transformLog_.size() < kLongest)
    w.transformLog_.push_back(this);
  else
    w.transformLogWhole_ = false;
}

const Matrix4x4& Transform::LocalToWorldMatrix() const {
  if (dirty_) {
    const Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
    if (parent_) {
      localToWorld_ = parent_->LocalToWorldMatrix() * local;
      // Rotation is multiplied along the chain separately because the matrix mixes scale into its
      // axes. Normalizing stops rounding errors from building up with depth.
      worldRotation_ = (parent_->Rotation() * localRotation_).Normalized();
    } else {
      localToWorld_ = local;
      worldRotation_ = localRotation_;
    }
    dirty_ = false;
  }
  return localToWorld_;
}

Vector3 Transform::Position() const { return LocalToWorldMatrix().MultiplyPoint3x4(Vector3::Zero()); }

void Transform::SetPosition(const Vector3& position) {
  localPosition_ = parent_ ? parent_->InverseTransformPoint(position) : position;
  NoteChange();
  MarkDirty();
}

Quaternion Transform::Rotation() const {
  // Called for its side effect: it refreshes worldRotation_ when the node is dirty.
  LocalToWorldMatrix();
  return worldRotation_;
}

void Transform::SetRotation(const Quaternion& rotation) {
  localRotation_ = parent_ ? (Quaternion::Inverse(parent_->Rotation()) * rotation).Normalized() : rotation;
  NoteChange();
  MarkDirty();
}

void Transform::SetPositionAndRotation(const Vector3& position, const Quaternion& rotation) {
  SetPosition(position);
  SetRotation(rotation);
}

Vector3 Transform::LossyScale() const {
  return parent_ ? Vector3::Scale(parent_->LossyScale(), localScale_) : localScale_;
}

void Transform::SetLocalPosition(const Vector3& position) {
  localPosition_ = position;
  NoteChange();
  MarkDirty();
}

void Transform::SetLocalRotation(const Quaternion& rotation) {
  localRotation_ = rotation;
  NoteChange();
  MarkDirty();
}

void Transform::SetLocalScale(const Vector3& scale) {
  localScale_ = scale;
  NoteChange();
  MarkDirty();
}

Vector3 Transform::TransformPoint(const Vector3& local) const { return LocalToWorldMatrix().MultiplyPoint3x4(local); }

Vector3 Transform::InverseTransformPoint(const Vector3& world) const {
  return WorldToLocalMatrix().MultiplyPoint3x4(world);
}

Vector3 Transform::InverseTransformDirection(const Vector3& world) const {
  return Quaternion::Inverse(Rotation()) * world;
}

Vector3 Transform::TransformVector(const Vector3& local) const { return LocalToWorldMatrix().MultiplyVector(local); }

Vector3 Transform::InverseTransformVector(const Vector3& world) const {
  return WorldToLocalMatrix().MultiplyVector(world);
}

void Transform::Translate(const Vector3& offset, Space relativeTo) {
  // TransformDirection leaves scale out, so a Self offset of length 1 moves the object one world
  // unit even under a scaled parent.
  SetPosition(Position() + (relativeTo == Space::Self ? TransformDirection(offset) : offset));
}

void Transform::Rotate(const Vector3& eulerDegrees, Space relativeTo) {
  const Quaternion q = Quaternion::Euler(eulerDegrees);
  // Multiplying on the right turns about the object's own axes, on the left about the world's.
  if (relativeTo == Space::Self) SetLocalRotation((localRotation_ * q).Normalized());
  else SetRotation((q * Rotation()).Normalized());
}

void Transform::RotateAround(const Vector3& point, const Vector3& axis, float degrees) {
  const Quaternion q = Quaternion::AngleAxis(degrees, axis);
  // Swings the offset from the point, then turns the object by the same rotation. A half turn
  // about the origin around Y takes (1, 0, 0) to (-1, 0, 0).
  SetPosition(point + q * (Position() - point));
  SetRotation((q * Rotation()).Normalized());
}

void Transform::LookAt(const Vector3& target, const Vector3& worldUp) {
  const Vector3 direction = target - Position();
  // A target closer than about 1e-6 units gives no usable direction, so the rotation is kept.
  if (direction.SqrMagnitude() < 1e-12f) return;
  SetRotation(Quaternion::LookRotation(direction, worldUp));
}

void Transform::DetachFromParent() {
  if (!parent_) return;
  auto& siblings = parent_->children_;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  parent_ = nullptr;
  ++world().structureChanges_;
  NoteChange();
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  if (parent && parent->IsChildOf(*this)) {
    LogError(Str("Cannot make '", parent->Name(), "' the parent of '", Name(), "': it is the object itself or below it"));
    return;
  }
  if (parent && &parent->world() != &world()) {
    LogError(Str("Cannot parent '", Name(), "' to an object of another world"));
    return;
  }
  // The world pose has to be read before detaching, since it is derived through the old parent.
  const Vector3 position = Position();
  const Quaternion rotation = Rotation();
  const Vector3 scale = LossyScale();

  DetachFromParent();
  parent_ = parent;
  ++world().structureChanges_;
  GameObject& go = gameObject();
  if (parent) {
    parent->children_.push_back(this);
    Scene* scene = parent->gameObject().scene_;
    // The whole subtree moves to the new parent's scene, which keeps scene membership the same
    // from root to leaf. Un-parenting skips this, so a new root stays in the scene it was in.
    std::vector<Transform*> pending{this};
    while (!pending.empty()) {
      Transform* t = pending.back();
      pending.pop_back();
      t->gameObject().scene_ = scene;
      for (Transform* c : t->children_) pending.push_back(c);
    }
  }
  if (worldPositionStays) {
    if (parent) {
      localPosition_ = parent->InverseTransformPoint(position);
      localRotation_ = (Quaternion::Inverse(parent->Rotation()) * rotation).Normalized();
      // World scale 3 under a parent of scale 2 becomes local scale 1.5.
      localScale_ = SafeDivide(scale, parent->LossyScale());
    } else {
      localPosition_ = position;
      localRotation_ = rotation;
      localScale_ = scale;
    }
  }
  NoteChange();
  // MarkDirty returns at once on a dirty node, so the flag is cleared first to make the walk reach
  // the children.
  dirty_ = false;
  MarkDirty();

  // Staged objects stop here; SceneManager::Activate wakes them once their scene goes live. For
  // live ones, only a change of the active state under the new parent triggers a wake or a
  // deactivation.
  if (go.state_ != GameObject::State::Live || !go.IsAlive()) return;
  const bool was = go.activeInHierarchy_;
  go.RefreshActiveInHierarchy();
  if (!was && go.activeInHierarchy_) world().Activate(go);
  else if (was && !go.activeInHierarchy_) world().Deactivate(go);
}

Transform& Transform::Root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return *t;
}

// The walk starts at this node, so a transform counts as its own child; SetParent needs that to
// refuse making an object its own parent.
bool Transform::IsChildOf(const Transform& ancestor) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &ancestor) return true;
  return false;
}

int Transform::ChildCount() const {
  int n = 0;
  for (const Transform* c : children_) n += c->gameObject().IsAlive() ? 1 : 0;
  return n;
}

// The index counts live children only: with slots A, B (marked) and C, GetChild(1) is C. A
// negative index goes straight to the error.
Transform* Transform::GetChild(int index) const {
  int remaining = index;
  if (remaining >= 0) {
    for (Transform* c : children_) {
      if (!c->gameObject().IsAlive()) continue;
      if (remaining-- == 0) return c;
    }
  }
  LogError(Str("Transform child out of bounds: '", Name(), "' has no child ", index));
  return nullptr;
}

// Each step takes the first live child with the name and never backtracks, so with two children
// called Arm, "Arm/Hand" looks only in the first. An empty path gives null, and a trailing slash
// is ignored.
Transform* Transform::Find(std::string_view nameOrPath) const {
  const Transform* t = this;
  while (t && !nameOrPath.empty()) {
    const size_t slash = nameOrPath.find('/');
    const std::string_view part = nameOrPath.substr(0, slash);
    const Transform* next = nullptr;
    for (const Transform* c : t->children_)
      if (c->gameObject().IsAlive() && c->gameObject().Name() == part) {
        next = c;
        break;
      }
    t = next;
    nameOrPath = slash == std::string_view::npos ? std::string_view() : nameOrPath.substr(slash + 1);
  }
  return t == this ? nullptr : const_cast<Transform*>(t);
}

void Transform::DetachChildren() {
  // SetParent erases from children_, so the loop needs its own copy.
  const auto children = children_;
  for (Transform* c : children) c->SetParent(nullptr, true);
}

int Transform::GetSiblingIndex() const {
  if (!parent_) return 0;
  int index = 0;
  for (const Transform* c : parent_->children_) {
    if (c == this) return index;
    if (c->gameObject().IsAlive()) ++index;
  }
  return index;
}

// A negative index puts the node first, one past the end puts it last. With A, X (marked) and B as
// the other siblings, index 1 inserts right after A, before X.
void Transform::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& siblings = parent_->children_;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  // Count the position among live siblings so marked ones do not shift it.
  auto it = siblings.begin();
  int live = 0;
  while (it != siblings.end() && live < index) {
    if ((*it)->gameObject().IsAlive()) ++live;
    ++it;
  }
  siblings.insert(it, this);
}

void Transform::SetAsLastSibling() {
  if (!parent_) return;
  auto& siblings = parent_->children_;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  siblings.push_back(this);
}

}  // namespace corvel
