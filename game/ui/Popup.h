#pragma once
// The shared modal pop-up: a question with two actions (the info box, PopUpInfo), or a password
// entry (PopUpPassword). The pending question's actions run at most once: every answer forgets
// both.

#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace corvel {

class Popup : public Component {
public:
  using Callback = std::function<void()>;

  // The pop-up of the current world, set when one wakes; null before.
  static Popup* Pop();

  Ref<GameObject> PopupObject;
  Ref<GameObject> PopupPasswordObject;
  // The question shown in the info box.
  std::string ContentText;
  // What was typed into the password box; never logged.
  std::string Password;

  void Fields(FieldVisitor& v) override;
  void Awake() override;
  void Start() override;

  void ShowPopup(const std::string& text);
  void ShowPopupPassword();
  void HidePopupPassword();
  void Asking(const std::string& header, Callback yes, Callback no);
  void AskingPassword(const std::string& header, Callback yes, Callback no);
  // The first or the second action of the pending question; both are cleared.
  void Option1();
  void Option2();
  // The password box's input.
  void SetPassword(const std::string& input);

private:
  struct InstanceSlot {
    Ref<Popup> value;
  };
  Callback callBack1Tmp;
  Callback callBack2Tmp;
};

}  // namespace corvel
