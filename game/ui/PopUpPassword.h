#pragma once
// The pop-up's password box: what is typed, and two answers that run the pending question's
// first or second action through the pop-up (which forgets both). The box stays open: the
// action decides. Every opening starts with nothing typed.
//
// The typed text is shown by a plain label here; SetPassword is what an input field's change
// event calls.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace corvel {

class Button;
class Popup;
class UIText;

class PopUpPassword : public Component {
public:
  Ref<UIText> ServerNameText;
  // What was typed; never logged.
  std::string Password;
  Ref<Popup> popup;
  Ref<Button> OkBtn;
  Ref<Button> CloseBtn;

  void Fields(FieldVisitor& v) override;
  void Awake() override;
  void OnEnable() override;

  void SetPassword(const std::string& input);
  void Ok();
  void Close();
};

}  // namespace corvel
