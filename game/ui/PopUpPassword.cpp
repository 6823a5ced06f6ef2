/*
 * Keeps the typed password the same in three places: this box, its input field and the owning
 * Popup. Typing reaches SetPassword, and the buttons pass the answer to the Popup.
 */
#include "game/ui/PopUpPassword.h"

#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "game/ui/Popup.h"

namespace corvel {

void PopUpPassword::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v("ServerNameText", ServerNameText);
  v("popup", popup);
  v("OkBtn", OkBtn);
  v("CloseBtn", CloseBtn);
}

void PopUpPassword::Awake() {
  if (!popup) popup = GetComponentInParent<Popup>(true);
  if (OkBtn) OkBtn->onClick.Subscribe([this] { Ok(); });
  if (CloseBtn) CloseBtn->onClick.Subscribe([this] { Close(); });
  if (ServerNameText) ServerNameText->onValueChanged.Subscribe([this](const std::string& text) { SetPassword(text); });
}

// Clears all three copies, so no earlier entry survives a reopening.
void PopUpPassword::OnEnable() {
  Password.clear();
  if (ServerNameText) ServerNameText->SetTextWithoutNotify("");
  if (popup) popup->Password.clear();
}

void PopUpPassword::SetPassword(const std::string& input) {
  Password = input;
  // Text that came from the field is already there and is not written back. Other text is set
  // without notifying, so SetPassword is not called again.
  if (ServerNameText && ServerNameText->Text() != input) ServerNameText->SetTextWithoutNotify(input);
  if (popup) popup->Password = input;
}

void PopUpPassword::Ok() {
  if (popup) popup->Option1();
}

void PopUpPassword::Close() {
  if (popup) popup->Option2();
}

}  // namespace corvel
