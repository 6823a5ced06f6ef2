#pragma once
// The lose screen's buttons: play the level again, or home to the menu.

#include "engine/core/Ref.h"
#include "game/ui/BasePanel.h"

namespace corvel {

class Button;

class LostPanel : public BasePanel {
public:
  static constexpr const char* kSound = "Sounds/Lost";
  // The host's operation request for a lost match.
  static constexpr int kLostOperation = 4;

  Ref<Button> restartBtn, homeBtn;

  void Fields(FieldVisitor& v) override;
  void Init() override;
  void ShowPanel() override;
  void HidePanel(Callback callback) override;
};

}  // namespace corvel
