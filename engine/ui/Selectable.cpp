/*
 * Picks the tint of a widget's target graphic from its interactable state and two pointer flags.
 * The pointer handlers and SetInteractable change the state first and then call UpdateTransition,
 * which works out the colour afresh rather than from the previous one.
 */
#include "engine/ui/Selectable.h"

#include "engine/core/FieldVisitor.h"
#include "engine/ui/CanvasGroup.h"

namespace corvel {

void ColorBlock::Fields(FieldVisitor& v) {
  v("normalColor", normalColor);
  v("highlightedColor", highlightedColor);
  v("pressedColor", pressedColor);
  v("disabledColor", disabledColor);
}

void Selectable::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v("interactable", interactable);
  v("targetGraphic", targetGraphic);
  v("colors", colors);
}

void Selectable::OnEnable() { UpdateTransition(); }

void Selectable::OnDisable() {
  hovered_ = false;
  pressed_ = false;
  UpdateTransition();
}

bool Selectable::IsInteractable() const { return interactable && CanvasGroup::InteractableOf(gameObject()); }

void Selectable::SetInteractable(bool value) {
  interactable = value;
  UpdateTransition();
}

Graphic* Selectable::Target() const {
  // An explicit target wins; without one the lookup runs on each call, and a null result leaves
  // UpdateTransition nothing to tint.
  if (Graphic* g = targetGraphic.Get()) return g;
  return gameObject().GetComponent<Graphic>();
}

void Selectable::UpdateTransition() {
  Graphic* g = Target();
  if (!g) return;
  // Order is priority: disabled hides a press, and a press hides the highlight.
  if (!IsInteractable()) g->tint = colors.disabledColor;
  else if (pressed_) g->tint = colors.pressedColor;
  else if (hovered_) g->tint = colors.highlightedColor;
  else g->tint = colors.normalColor;
}

void Selectable::OnPointerEnter(PointerEventData&) {
  hovered_ = true;
  UpdateTransition();
}

void Selectable::OnPointerExit(PointerEventData&) {
  hovered_ = false;
  UpdateTransition();
}

void Selectable::OnPointerDown(PointerEventData& e) {
  if (e.button == 0 && IsInteractable()) pressed_ = true;
  UpdateTransition();
}

void Selectable::OnPointerUp(PointerEventData& e) {
  // Release is not tied to IsInteractable, so a widget disabled while held does not stay pressed.
  if (e.button == 0) pressed_ = false;
  UpdateTransition();
}

}  // namespace corvel
