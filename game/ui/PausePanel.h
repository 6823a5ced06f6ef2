#pragma once
// The pause screen: game time stops while it is up (its own animations run on real time) and
// the pointer is free to click. Resume goes back to the match, home leaves it for the menu,
// restart plays the level again.

#include "engine/core/Ref.h"
#include "game/ui/BasePanel.h"

namespace corvel {

class Button;

class PausePanel : public BasePanel {
public:
  Ref<Button> restartBtn, homeBtn, resumeBtn;

  void Fields(FieldVisitor& v) override;
  void Init() override;
  void ShowPanel() override;
  void HidePanel(Callback callback) override;

  void Resume();
  void Home();
};

}  // namespace corvel
