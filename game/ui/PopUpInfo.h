#pragma once
// The pop-up's question box: a text and two answers. The answers run the pending question's
// first or second action through the pop-up (which forgets both) and close the box.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace corvel {

class Button;
class Popup;
class UIText;

class PopUpInfo : public Component {
public:
  Ref<UIText> ContentText;
  Ref<Popup> popup;
  Ref<Button> OkBtn;
  Ref<Button> CloseBtn;

  void Fields(FieldVisitor& v) override;
  void Awake() override;

  void SetText(const std::string& text);
  void Ok();
  void Close();
};

}  // namespace corvel
