/*
 * Adapts a screen's optional buttons and support address to the store channel. Start requests the
 * channel information, and ApplyChannel runs later, when the answer arrives. The click handlers
 * forward to AdShow.
 */
#include "game/platform/AdShowView.h"

#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/ui/UIText.h"
#include "game/locale/LanguageManager.h"
#include "game/platform/AdShow.h"
#include "game/platform/ChannelObj.h"
#include "game/platform/ClientIde.h"
#include "game/platform/ClientIdeSystem.h"

namespace corvel {

void AdShowView::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v("iconCamera", iconCamera);
  v("policyButton", policyButton);
  v("moreButton", moreButton);
  v("resButton", resButton);
  v("emailText", emailText);
}

void AdShowView::Start() {
  // The answer may come after the screen is gone, so the callback holds a Ref and tests it before
  // use.
  Ref<AdShowView> self = this;
  ClientIdeSystem::Control(ClientIde::ChannelInfo, ClientIdeSystem::ChannelCallback([self](const ChannelObj& channel) {
                             if (self) self->ApplyChannel(channel);
                           }));
}

void AdShowView::ApplyChannel(const ChannelObj& channel) {
  // Each reference is optional: a screen without one of these objects skips that step.
  if (GameObject* policy = policyButton.Get()) policy->SetActive(channel.ysclBtn);
  if (GameObject* more = moreButton.Get()) more->SetActive(channel.moreGames);
  if (GameObject* logout = resButton.Get()) logout->SetActive(channel.showLogout);
  if (UIText* email = emailText.Get()) {
    email->gameObject().SetActive(channel.showMail);
    // The label's language is chosen when the answer arrives; a later language change does not
    // rewrite it.
    email->text = (LanguageManager::CurrentLanguage() == Language::Chinese ? "客服邮箱:" : "Email:") + channel.mail;
  }
}

void AdShowView::OnClickPolicyButton() { AdShow::AdYscl(); }

void AdShowView::OnClickMoreButton() { AdShow::AdMore(); }

}  // namespace corvel
