#include "game/ui/PopUpInfo.h"

#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/UIText.h"
#include "game/ui/Popup.h"

namespace corvel {

void PopUpInfo::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v("ContentText", ContentText);
  v("popup", popup);
  v("OkBtn", OkBtn);
  v("CloseBtn", CloseBtn);
}

void PopUpInfo::Awake() {
  if (!popup) popup = GetComponentInParent<Popup>(true);
  if (OkBtn) OkBtn->onClick.Subscribe([this] { Ok(); });
  if (CloseBtn) CloseBtn->onClick.Subscribe([this] { Close(); });
}

void PopUpInfo::SetText(const std::string& text) {
  if (ContentText) ContentText->text = text;
}

// The box closes before the answer runs, so an answer that asks again shows its new question.
void PopUpInfo::Ok() {
  gameObject().SetActive(false);
  if (popup) popup->Option1();
}

void PopUpInfo::Close() {
  gameObject().SetActive(false);
  if (popup) popup->Option2();
}

}  // namespace corvel
