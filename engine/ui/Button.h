#pragma once
// A button: a left click while interactable raises onClick.
//
//   button->onClick.Subscribe([this] { OpenShop(); });

#include "engine/core/Event.h"
#include "engine/ui/Selectable.h"

namespace corvel {

class Button : public Selectable, public IPointerClickHandler {
public:
  Event<> onClick;

  void OnPointerClick(PointerEventData& e) override;
  // As a click would, when interactable.
  void Press();
};

}  // namespace corvel
