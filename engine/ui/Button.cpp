/*
 * Raises onClick for a left click or a Press call, but only while the button is active, enabled
 * and interactable.
 */
#include "engine/ui/Button.h"

namespace corvel {

void Button::OnPointerClick(PointerEventData& e) {
  if (e.button == 0) Press();
}

void Button::Press() {
  if (IsActiveAndEnabled() && IsInteractable()) onClick.Raise();
}

}  // namespace corvel
