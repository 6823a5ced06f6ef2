/*
 * Keeps an on/off state in step with its checkmark by enabling or disabling that graphic, with
 * clicks and setters meeting in Set.
 */
#include "engine/ui/Toggle.h"

#include "engine/core/FieldVisitor.h"

namespace corvel {

void Toggle::Fields(FieldVisitor& v) {
  Selectable::Fields(v);
  v("isOn", isOn_);
  v("graphic", graphic);
}

void Toggle::OnEnable() {
  Selectable::OnEnable();
  UpdateCheckmark();
}

void Toggle::SetIsOn(bool on) { Set(on, true); }
void Toggle::SetIsOnWithoutNotify(bool on) { Set(on, false); }

void Toggle::Set(bool on, bool notify) {
  // Repeating the current state raises no event; on a real change listeners run last and see the
  // new state.
  if (on == isOn_) return;
  isOn_ = on;
  UpdateCheckmark();
  if (notify) onValueChanged.Raise(isOn_);
}

void Toggle::UpdateCheckmark() {
  if (Graphic* g = graphic.Get()) g->SetEnabled(isOn_);
}

void Toggle::OnPointerClick(PointerEventData& e) {
  if (e.button == 0 && IsActiveAndEnabled() && IsInteractable()) SetIsOn(!isOn_);
}

}  // namespace corvel
