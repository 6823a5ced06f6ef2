#pragma once
// Brawns for a rewarded video: the free button asks the host for a video, and a completed one
// adds kBrawns (once; a skipped one gives nothing), refreshes the menu's stamina count and closes
// the screen, each answer told in a short alert.

#include "engine/core/Ref.h"
#include "game/ui/BasePanel.h"

namespace corvel {

class Button;

class BrawnPanel : public BasePanel {
public:
  static constexpr int kBrawns = 2;
  static constexpr const char* kPlacement = "GetBrawns";

  Ref<Button> noBtn, freeBtn;

  void Fields(FieldVisitor& v) override;
  void Init() override;
  void ShowPanel() override;
  void HidePanel(Callback callback) override;

  void GetBrawn();
  // The host's answer to the video; the screen may have gone by then.
  static void Rewarded(bool success);
};

}  // namespace corvel
