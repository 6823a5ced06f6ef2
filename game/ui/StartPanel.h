#pragma once
// The title's loading bar: it fills by `speed` every 0.1 s of real time (about a second in all),
// then loads the next scene, hides itself and tells the advert layer the loading has ended.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "game/ui/BasePanel.h"

namespace corvel {

class Slider;

class StartPanel : public BasePanel {
public:
  static constexpr float kStep = 0.1f;  // seconds of real time per step

  Ref<Slider> slider;
  float speed = 0.1f;
  // Where the title leads: the main menu (a consent screen can be put in front by naming its
  // scene here, which then goes on to the menu).
  static constexpr const char* kMenuScene = "mainmenu";
  std::string SceneName = kMenuScene;

  void Fields(FieldVisitor& v) override;
  void Init() override;
  // Shown at once, without the pop-in, with an empty bar.
  void ShowPanel() override;

private:
  Routine Fill();
};

}  // namespace corvel
