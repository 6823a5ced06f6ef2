/*
 * Fills a bar from a coroutine started in Init. The bar counts timed steps and not loading
 * progress: the scene load is requested once it is full.
 */
#include "game/ui/StartPanel.h"

#include <algorithm>

#include "engine/core/FieldVisitor.h"
#include "engine/core/World.h"
#include "engine/ui/Slider.h"
#include "game/platform/AdShow.h"
#include "game/ui/UIManager.h"

namespace corvel {

void StartPanel::Fields(FieldVisitor& v) {
  BasePanel::Fields(v);
  v("slider", slider);
  v("speed", speed);
  v("SceneName", SceneName);
}

void StartPanel::Init() {
  AdShow::AdLoad();
  StartRoutine(Fill());
}

void StartPanel::ShowPanel() {
  gameObject().SetActive(true);
  if (slider) slider->SetValue(0);
}

Routine StartPanel::Fill() {
  for (;;) {
    co_await WaitRealSeconds{kStep};
    if (!slider) co_return;
    // The cap at 1.0 lets the exact comparison below end the loop: with a speed of 0.3 the bar
    // goes 0.3, 0.6, 0.9 and then 1.0, not 1.2.
    slider->SetValue(std::min(slider->Value() + speed, 1.0f));
    if (slider->Value() == 1.0f) break;
  }
  world().Scenes().LoadScene(SceneName);
  UIManager::Instance().HidePanel<StartPanel>();
  AdShow::AdLoadEnd();
}

}  // namespace corvel
