#pragma once
// An on/off box: a left click while interactable flips isOn and raises onValueChanged; the
// checkmark graphic is shown while on.
//
//   toggle->onValueChanged.Subscribe([this](bool on) { SetMusic(on); });

#include "engine/core/Event.h"
#include "engine/ui/Selectable.h"

namespace corvel {

class Toggle : public Selectable, public IPointerClickHandler {
public:
  Ref<Graphic> graphic;  // the checkmark

  Event<bool> onValueChanged;

  void Fields(FieldVisitor& v) override;
  void OnEnable() override;

  bool IsOn() const { return isOn_; }
  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on);

  void OnPointerClick(PointerEventData& e) override;

private:
  void Set(bool on, bool notify);
  void UpdateCheckmark();

  bool isOn_ = true;
};

}  // namespace corvel
