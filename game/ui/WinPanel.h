#pragma once
// The win screen's buttons: the next round, or home to the menu.

#include "engine/core/Ref.h"
#include "game/ui/BasePanel.h"

namespace corvel {

class Button;

class WinPanel : public BasePanel {
public:
  static constexpr const char* kSound = "Sounds/Win";

  Ref<Button> nextBtn, homeBtn;

  void Fields(FieldVisitor& v) override;
  void Init() override;
  void ShowPanel() override;
  void HidePanel(Callback callback) override;
};

}  // namespace corvel
