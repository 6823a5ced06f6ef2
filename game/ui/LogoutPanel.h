/*
 * Declares a panel with yes and no buttons that overrides both showing and hiding, besides wiring
 * the buttons.
 */
#pragma once
// The logout confirmation.

#include "engine/core/Ref.h"
#include "game/ui/BasePanel.h"

namespace corvel {

class Button;

class LogoutPanel : public BasePanel {
public:
  Ref<Button> noBtn, yesBtn;

  void Fields(FieldVisitor& v) override;
  void Init() override;
  void ShowPanel() override;
  void HidePanel(Callback callback) override;
};

}  // namespace corvel
