/*
 * Holds the two actions of the pending question and shows the box that asks it. Asking and
 * AskingPassword store the actions, and the box's buttons come back through Option1 or Option2,
 * which run one and drop both. Awake puts the object into a per-world slot that Pop reads.
 */
#include "game/ui/Popup.h"

#include "engine/core/FieldVisitor.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/ui/PopUpInfo.h"
#include "game/ui/PopUpPassword.h"

namespace corvel {

Popup* Popup::Pop() { return CurrentWorld().Service<InstanceSlot>().value.Get(); }

void Popup::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v("PopupObject", PopupObject);
  v("PopupPasswordObject", PopupPasswordObject);
}

void Popup::Awake() { world().Service<InstanceSlot>().value = this; }

void Popup::Start() {
  if (PopupObject) PopupObject->SetActive(false);
  if (PopupPasswordObject) PopupPasswordObject->SetActive(false);
}

void Popup::ShowPopup(const std::string& text) {
  if (PopupObject) PopupObject->SetActive(true);
  ContentText = text;
  if (PopUpInfo* box = PopupObject ? PopupObject->GetComponent<PopUpInfo>() : nullptr) box->SetText(text);
}

void Popup::ShowPopupPassword() {
  LogInfo("Showpassword");
  // A fresh box: nothing typed yet.
  Password.clear();
  if (PopupPasswordObject) PopupPasswordObject->SetActive(true);
}

void Popup::SetPassword(const std::string& input) {
  Password = input;
  if (PopUpPassword* box = PopupPasswordObject ? PopupPasswordObject->GetComponent<PopUpPassword>() : nullptr)
    box->SetPassword(input);
}

void Popup::HidePopupPassword() {
  if (PopupPasswordObject) PopupPasswordObject->SetActive(false);
}

// A new question replaces an unanswered one, whose actions are then never run.
void Popup::Asking(const std::string& header, Callback yes, Callback no) {
  ShowPopup(header);
  callBack1Tmp = std::move(yes);
  callBack2Tmp = std::move(no);
}

// The header is ignored: the password box gets no question text.
void Popup::AskingPassword(const std::string&, Callback yes, Callback no) {
  ShowPopupPassword();
  callBack1Tmp = std::move(yes);
  callBack2Tmp = std::move(no);
}

// The action is moved out and both slots are emptied before it runs, so an action that asks a new
// question does not have its callbacks wiped afterwards.
void Popup::Option1() {
  Callback run = std::move(callBack1Tmp);
  callBack1Tmp = nullptr;
  callBack2Tmp = nullptr;
  if (run) run();
}

void Popup::Option2() {
  Callback run = std::move(callBack2Tmp);
  callBack1Tmp = nullptr;
  callBack2Tmp = nullptr;
  if (run) run();
}

}  // namespace corvel
