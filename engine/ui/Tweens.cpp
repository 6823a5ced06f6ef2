/*
 * Turns a target and an end value into a playing tween. Each helper wraps the property in a getter
 * and a setter, finds the world the target lives in, and hands them to that world's TweenSystem,
 * which lists the tween and returns it. The lambdas capture raw pointers, so the target must
 * always be passed along with them: it is what ties the tween to the object's life.
 */
#include "engine/ui/Tweens.h"

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/ui/TweenSystem.h"

namespace corvel {
namespace {

World& WorldOf(Transform& transform) { return transform.gameObject().world(); }

// Components and game objects know their own world; an object of another kind falls back to the
// current one.
World& WorldOf(Object& target) {
  if (auto* component = dynamic_cast<Component*>(&target)) return component->gameObject().world();
  if (auto* object = dynamic_cast<GameObject*>(&target)) return object->world();
  return CurrentWorld();
}

// The lambdas hold the transform by pointer: the tween never calls them once its target is gone.
TweenPtr LocalPositionTween(Transform& t, std::function<Vector3()> get, std::function<void(const Vector3&)> set,
                            const Vector3& to, float duration) {
  return TweenSystem::Of(WorldOf(t)).To<Vector3>(&t, std::move(get), std::move(set), to, duration);
}

}  // namespace

TweenPtr Tweens::Scale(Transform& transform, float to, float duration) {
  // All three axes head for the same value from wherever each one is: (1, 2, 1) scaled to 3 ends
  // at (3, 3, 3).
  return Scale(transform, Vector3(to, to, to), duration);
}

TweenPtr Tweens::Scale(Transform& transform, const Vector3& to, float duration) {
  Transform* t = &transform;
  return TweenSystem::Of(WorldOf(transform))
      .To<Vector3>(t, [t] { return t->LocalScale(); }, [t](const Vector3& v) { t->SetLocalScale(v); }, to, duration);
}

TweenPtr Tweens::LocalMove(Transform& transform, const Vector3& to, float duration) {
  Transform* t = &transform;
  return LocalPositionTween(
      transform, [t] { return t->LocalPosition(); }, [t](const Vector3& v) { t->SetLocalPosition(v); }, to, duration);
}

TweenPtr Tweens::LocalMoveX(Transform& transform, float to, float duration) {
  Transform* t = &transform;
  return TweenSystem::Of(WorldOf(transform))
      .To<float>(
          t, [t] { return t->LocalPosition().x; },
          [t](const float& x) {
            // Reads the position afresh on each write and replaces x alone, so that a LocalMoveY
            // tween running at the same time keeps its y. A position captured once would undo the
            // other tween's work every frame.
            Vector3 p = t->LocalPosition();
            p.x = x;
            t->SetLocalPosition(p);
          },
          to, duration);
}

TweenPtr Tweens::LocalMoveY(Transform& transform, float to, float duration) {
  Transform* t = &transform;
  return TweenSystem::Of(WorldOf(transform))
      .To<float>(
          t, [t] { return t->LocalPosition().y; },
          [t](const float& y) {
            // The same for y: a position of (3, 5, 0) with y at 7 is written back as (3, 7, 0).
            Vector3 p = t->LocalPosition();
            p.y = y;
            t->SetLocalPosition(p);
          },
          to, duration);
}

TweenPtr Tweens::LocalRotate(Transform& transform, const Vector3& euler, float duration) {
  Transform* t = &transform;
  // To has no parameter for the angles flag, so this tween is made by hand and then added.
  return TweenSystem::Of(WorldOf(transform))
      .Add(Tween::Make<Vector3>(
          t, [t] { return t->LocalEulerAngles(); }, [t](const Vector3& e) { t->SetLocalEulerAngles(e); }, euler,
          duration, /*angles=*/true));
}

TweenPtr Tweens::LocalRotateBy(Transform& transform, const Vector3& euler, float duration) {
  TweenPtr tween = LocalRotate(transform, euler, duration);
  // Add only lists the tween without advancing it, so the switch to relative still comes before
  // its first move.
  tween->SetRelative();
  return tween;
}

TweenPtr Tweens::Alpha(Object& target, std::function<float()> get, std::function<void(float)> set, float to,
                       float duration) {
  // The wrapper fits a setter that takes its float by value to the const reference form To
  // expects, and owns the moved setter.
  return TweenSystem::Of(WorldOf(target))
      .To<float>(&target, std::move(get), [set = std::move(set)](const float& a) { set(a); }, to, duration);
}

TweenPtr Tweens::Tint(Object& target, std::function<Color()> get, std::function<void(const Color&)> set,
                      const Color& to, float duration) {
  // The target picks the world and binds the tween; the colour is reached through get and set
  // alone, so it may live elsewhere.
  return TweenSystem::Of(WorldOf(target)).To<Color>(&target, std::move(get), std::move(set), to, duration);
}

}  // namespace corvel
