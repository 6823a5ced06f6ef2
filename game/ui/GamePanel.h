#pragma once
// The in-match buttons: pause and settings.

#include "engine/core/Ref.h"
#include "game/ui/BasePanel.h"

namespace corvel {

class Button;
class UIText;

class GamePanel : public BasePanel {
public:
  Ref<Button> pauseBtn, settingBtn;
  Ref<UIText> LevelName;

  void Fields(FieldVisitor& v) override;
  void Init() override;
  // Shown at once, without the pop-in.
  void ShowPanel() override;
  // Gone at once, then the base drop-out.
  void HidePanel(Callback callback) override;
};

}  // namespace corvel
