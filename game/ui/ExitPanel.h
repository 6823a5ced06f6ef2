#pragma once
// The exit confirmation. Whether it shows is the store channel's call: where the host asks
// before quitting itself, the host's question comes instead.

#include "engine/core/Ref.h"
#include "game/ui/BasePanel.h"

namespace corvel {

class Button;

class ExitPanel : public BasePanel {
public:
  Ref<Button> noBtn, yesBtn;

  void Fields(FieldVisitor& v) override;
  void Init() override;
  void ShowPanel() override;
  void HidePanel(Callback callback) override;
};

}  // namespace corvel
