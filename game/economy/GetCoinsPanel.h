#pragma once
// Coins for a rewarded video: the free button asks the host for a video, and a completed one
// adds kCoins (once; a skipped one gives nothing), refreshes the menu's coin count and closes
// the screen, each answer told in a short alert.

#include "engine/core/Ref.h"
#include "game/ui/BasePanel.h"

namespace corvel {

class Button;

class GetCoinsPanel : public BasePanel {
public:
  static constexpr int kCoins = 500;
  static constexpr const char* kPlacement = "Coins";

  Ref<Button> noBtn, freeBtn;

  void Fields(FieldVisitor& v) override;
  void Init() override;
  void ShowPanel() override;
  void HidePanel(Callback callback) override;

  void GetCoins();
  // The host's answer to the video; the screen may have gone by then.
  static void Rewarded(bool success);
};

}  // namespace corvel
