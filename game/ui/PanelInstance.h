#pragma once
// One page of a page switcher (PanelsManager): opened and closed by the switcher, with the page
// that was current when it opened. A page with an animation controller plays it through the
// bool parameter "Open" and stays visible until its closing animation calls Closed().
//
// The animator is taken off while the page is inactive and put back, with the controller it
// started with, when the page is active again, so every opening plays from the start.

#include "engine/anim/AnimatorController.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace corvel {

class Animator;

class PanelInstance : public Component {
public:
  static constexpr const char* kOpenParameter = "Open";

  Ref<PanelInstance> PanelBefore;
  AnimatorController runtimeAnim;
  bool LockMouse = false;
  bool isClosed = false;
  bool hasAnimator = false;

  void Fields(FieldVisitor& v) override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  // Opens (activates) or closes the page. A closing page with a playing animator stays active:
  // the switcher's delayed disable deactivates it once the animation has reported Closed().
  void OpenPanel(bool active);
  // From the closing animation's end.
  void Closed() { isClosed = true; }

  // The page's animator when it is active and enabled, else null.
  Animator* EnabledAnimator() const;
  // Bumped at every opening: a delayed disable started before it gives up.
  unsigned Openings() const { return openings_; }

private:
  unsigned openings_ = 0;
};

}  // namespace corvel
