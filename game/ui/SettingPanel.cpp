/*
 * Keeps two volume sliders in step with the audio service and fills in the support address of the
 * channel. Init sets up the round trip: a slider move goes to BKMusic, and the value BKMusic then
 * holds goes back to the slider. RefreshSliders does the second half for both sliders, on showing
 * and again as hiding starts. The address comes separately, through a channel request made in Init
 * whose answer ends in ApplyChannel.
 */
#include "game/ui/SettingPanel.h"

#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UIText.h"
#include "game/locale/BKMusic.h"
#include "game/locale/LanguageManager.h"
#include "game/platform/AdShow.h"
#include "game/platform/ChannelObj.h"
#include "game/platform/ClientIde.h"
#include "game/platform/ClientIdeSystem.h"
#include "game/ui/UIManager.h"

namespace corvel {

void SettingPanel::Fields(FieldVisitor& v) {
  BasePanel::Fields(v);
  v("closeBtn", closeBtn);
  v("musicSlider", musicSlider);
  v("soundSlider", soundSlider);
  v("email", email);
}

void SettingPanel::Init() {
  OnClick(closeBtn, [] { UIManager::Instance().HidePanel<SettingPanel>(); });
  // No click sound on slider moves; the slider shows what the service kept.
  if (musicSlider)
    musicSlider->onValueChanged.Subscribe([this](float value) {
      if (BKMusic* music = BKMusic::Instance()) {
        music->ChangeMusicValue(value);
        // Written back without notifying, since a notifying write would enter this same handler
        // again from inside itself.
        if (musicSlider) musicSlider->SetValueWithoutNotify(music->MusicValue());
      }
    });
  if (soundSlider)
    soundSlider->onValueChanged.Subscribe([this](float value) {
      if (BKMusic* music = BKMusic::Instance()) {
        music->ChangeSoundValue(value);
        if (soundSlider) soundSlider->SetValueWithoutNotify(music->SoundValue());
      }
    });
  // The callback holds a Ref instead of `this`, so an answer that arrives after the panel is
  // destroyed fails the test and is dropped.
  Ref<SettingPanel> self = this;
  ClientIdeSystem::Control(ClientIde::ChannelInfo, ClientIdeSystem::ChannelCallback([self](const ChannelObj& channel) {
                             if (self) self->ApplyChannel(channel);
                           }));
}

void SettingPanel::ShowPanel() {
  PanelFadeIn();
  RefreshSliders();
  AdShow::AdCom();
}

void SettingPanel::HidePanel(Callback callback) {
  // The callback is moved away here, so nothing after this line may use it.
  BasePanel::HidePanel(std::move(callback));
  RefreshSliders();
  AdShow::AdHome();
}

void SettingPanel::RefreshSliders() {
  BKMusic* music = BKMusic::Instance();
  if (!music) return;
  if (musicSlider) musicSlider->SetValueWithoutNotify(music->MusicValue());
  if (soundSlider) soundSlider->SetValueWithoutNotify(music->SoundValue());
}

void SettingPanel::ApplyChannel(const ChannelObj& channel) {
  Show(email.Get(), channel.showMail);
  // The text is set whatever showMail says.
  if (email)
    email->text = (LanguageManager::CurrentLanguage() == Language::Chinese ? "客服邮箱:" : "Email:") + channel.mail;
}

}  // namespace corvel
