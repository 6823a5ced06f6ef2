/*
 * Drives the loading bar with a routine: StartLoad stops a running fill and starts a new one from
 * zero.
 */
#include "game/ui/LoadPanel.h"

#include <algorithm>

#include "engine/core/FieldVisitor.h"
#include "engine/ui/Slider.h"
#include "game/platform/AdShow.h"
#include "game/ui/UIManager.h"

namespace corvel {

void LoadPanel::Fields(FieldVisitor& v) {
  BasePanel::Fields(v);
  v("slider", slider);
  v("speed", speed);
}

void LoadPanel::StartLoad(std::function<void()> done) {
  if (filling_) StopRoutine(filling_);
  if (slider) slider->SetValue(0);
  filling_ = StartRoutine(Fill(std::move(done)));
}

Routine LoadPanel::Fill(std::function<void()> done) {
  for (;;) {
    co_await WaitRealSeconds{kStep};
    if (!slider) co_return;
    // The cap at exactly 1 is what the test below relies on: a speed of 0.3 gives 0.3, 0.6, 0.9,
    // 1.
    slider->SetValue(std::min(slider->Value() + speed, 1.0f));
    if (slider->Value() == 1.0f) break;
  }
  // Cleared before done runs, so a StartLoad called from done does not stop this routine.
  filling_ = 0;
  if (done) done();
  UIManager::Instance().HidePanel<LoadPanel>();
  AdShow::AdLoadEnd();
}

}  // namespace corvel
