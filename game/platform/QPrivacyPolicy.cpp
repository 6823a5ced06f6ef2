#include "game/platform/QPrivacyPolicy.h"

#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/PreferenceStore.h"
#include "engine/core/World.h"
#include "game/platform/ClientIde.h"
#include "game/platform/ClientIdeSystem.h"

namespace corvel {

void QPrivacyPolicy::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v("view", view);
}

bool QPrivacyPolicy::HasAgreed() const {
  PreferenceStore* prefs = world().Preferences();
  return prefs && prefs->GetString(kConsentKey) == kAgreed;
}

void QPrivacyPolicy::Start() {
  if (HasAgreed()) {
    if (view) view->SetActive(false);
    world().Scenes().LoadScene(kNextScene);
    return;
  }
  if (view) view->SetActive(true);
}

void QPrivacyPolicy::showPP() { ClientIdeSystem::Control(ClientIde::Yscl); }

void QPrivacyPolicy::onExit() { ClientIdeSystem::Control(ClientIde::Quit); }

void QPrivacyPolicy::onEnter() {
  if (PreferenceStore* prefs = world().Preferences()) prefs->SetString(kConsentKey, kAgreed);
  else LogWarning("No preference store: the privacy consent is not remembered");
  world().Scenes().LoadScene(kNextScene);
}

}  // namespace corvel
