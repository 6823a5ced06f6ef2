#pragma once
// Ready-made tweens for what interfaces animate: transform scale, local position and rotation,
// and any alpha or colour reached through a getter and setter (an alpha group, an image tint).
// Each is bound to its target, plays in the target's world, and is returned for configuring:
//   Tweens::LocalMoveY(form, -1100, 0.5f)->SetEase(Ease::OutQuint).SetRealTime();

#include <functional>

#include "engine/ui/Tween.h"

namespace corvel {

class Transform;

class Tweens {
public:
  static TweenPtr Scale(Transform& transform, float to, float duration);
  static TweenPtr Scale(Transform& transform, const Vector3& to, float duration);
  static TweenPtr LocalMove(Transform& transform, const Vector3& to, float duration);
  static TweenPtr LocalMoveX(Transform& transform, float to, float duration);
  static TweenPtr LocalMoveY(Transform& transform, float to, float duration);
  // To local euler angles, the short way round on each axis.
  static TweenPtr LocalRotate(Transform& transform, const Vector3& euler, float duration);
  // By local euler angles from the current ones, without wrapping (-1500° about z is four turns
  // and more).
  static TweenPtr LocalRotateBy(Transform& transform, const Vector3& euler, float duration);
  static TweenPtr Alpha(Object& target, std::function<float()> get, std::function<void(float)> set, float to,
                        float duration);
  static TweenPtr Tint(Object& target, std::function<Color()> get, std::function<void(const Color&)> set,
                       const Color& to, float duration);
};

}  // namespace corvel
