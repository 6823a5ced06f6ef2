#pragma once
// Draws the connecting overlay: its text in the language, the spinner turning on real time while
// the overlay still waits, and a cancel button that gives the connection up.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace corvel {

class Button;
class ConnectingEvent;
class UIText;

class ConnectingEventView : public Component {
public:
  // Degrees a second.
  static constexpr float kSpinSpeed = 240;

  // The overlay this draws; the one on the same object when not set.
  Ref<ConnectingEvent> overlay;
  Ref<UIText> text;
  Ref<Button> cancelBtn;

  void Fields(FieldVisitor& v) override;
  void Awake() override;
  void LateUpdate() override;

  // The overlay's text as this language shows it.
  static std::string Shown(const std::string& textInfo, bool chinese);
};

}  // namespace corvel
