#pragma once
// The pop-up's password box: what is typed, and two answers that run the pending question's
// first or second action through the pop-up (which forgets both). The box stays open: the
// action decides. Every opening starts with nothing typed.
// The field shows the typed text masked; each change reaches SetPassword.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace corvel {

class Button;
class InputField;
class Popup;

class PopUpPassword : public Component {
public:
  Ref<InputField> ServerNameText;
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
