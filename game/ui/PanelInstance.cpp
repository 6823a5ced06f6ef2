/*
 * Switches one page on or off, through its animator when it has one. Awake remembers the
 * controller, OnDisable destroys the animator, and OnEnable builds a new one from the remembered
 * controller.
 */
#include "game/ui/PanelInstance.h"

#include "engine/anim/Animator.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace corvel {

void PanelInstance::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v("PanelBefore", PanelBefore);
  v("LockMouse", LockMouse);
}

void PanelInstance::Awake() {
  if (Animator* animator = GetComponent<Animator>()) {
    hasAnimator = true;
    runtimeAnim = animator->Controller();
  }
}

void PanelInstance::OnEnable() {
  if (hasAnimator && !GetComponent<Animator>()) gameObject().AddComponent<Animator>()->SetController(runtimeAnim);
}

void PanelInstance::OnDisable() {
  // While the world is quitting the animator is left to the general teardown.
  if (Animator* animator = GetComponent<Animator>(); animator && !world().IsQuitting()) world().Destroy(animator);
}

Animator* PanelInstance::EnabledAnimator() const {
  Animator* animator = GetComponent<Animator>();
  return animator && animator->IsActiveAndEnabled() ? animator : nullptr;
}

void PanelInstance::OpenPanel(bool active) {
  isClosed = !active;
  if (active) {
    ++openings_;
    // Activation comes before the animator lookup below, because OnEnable may only now put the
    // animator back.
    gameObject().SetActive(true);
  } else if (!EnabledAnimator()) {
    gameObject().SetActive(false);
  }
  if (Animator* animator = EnabledAnimator()) animator->SetBool(kOpenParameter, active);
}

}  // namespace corvel
