#include "game/ui/PopUpPassword.h"

#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/UIText.h"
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
}

void PopUpPassword::OnEnable() {
  Password.clear();
  if (ServerNameText) ServerNameText->text.clear();
  if (popup) popup->Password.clear();
}

void PopUpPassword::SetPassword(const std::string& input) {
  Password = input;
  // Shown masked: the box is on screen while others may watch.
  if (ServerNameText) ServerNameText->text = std::string(input.size(), '*');
  if (popup) popup->Password = input;
}

void PopUpPassword::Ok() {
  if (popup) popup->Option1();
}

void PopUpPassword::Close() {
  if (popup) popup->Option2();
}

}  // namespace corvel
