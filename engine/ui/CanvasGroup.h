#pragma once
// Opacity and interaction for a whole subtree: alphas multiply down the tree, and a group that
// is not interactable or does not block raycasts makes its whole subtree so.

#include "engine/core/Component.h"

namespace corvel {

class CanvasGroup : public Component {
public:
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;

  void Fields(FieldVisitor& v) override;

  // The product of every enabled group's alpha from `object` up; whether every such group is
  // interactable. For code outside the canvas pass (a selectable asking whether it may react).
  static float AlphaOf(const GameObject& object);
  static bool InteractableOf(const GameObject& object);
};

}  // namespace corvel
