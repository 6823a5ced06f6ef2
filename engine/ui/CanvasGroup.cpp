/*
 * Answers what the enabled groups from an object up to its topmost ancestor say together, by
 * climbing the parents on each call. The object's own group counts too.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/core/FieldVisitor.h"
#include "engine/core/Transform.h"

namespace corvel {

void CanvasGroup::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v("alpha", alpha);
  v("interactable", interactable);
  v("blocksRaycasts", blocksRaycasts);
}

float CanvasGroup::AlphaOf(const GameObject& object) {
  // Two nested groups at 0.5 give 0.25; with no group the result stays 1.
  float a = 1;
  for (const Transform* t = &object.transform(); t; t = t->Parent())
    if (const CanvasGroup* g = t->gameObject().GetComponent<CanvasGroup>(); g && g->Enabled()) a *= g->alpha;
  return a;
}

bool CanvasGroup::InteractableOf(const GameObject& object) {
  // One enabled group that refuses is enough, so the climb stops there; a group further down
  // cannot turn interaction back on.
  for (const Transform* t = &object.transform(); t; t = t->Parent())
    if (const CanvasGroup* g = t->gameObject().GetComponent<CanvasGroup>(); g && g->Enabled() && !g->interactable)
      return false;
  return true;
}

}  // namespace corvel
