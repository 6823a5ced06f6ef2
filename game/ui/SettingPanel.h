#pragma once
// The settings screen: music and sound volumes (kept in the preference store by the audio
// service) and, where the store channel wants it, the support address.

#include "engine/core/Ref.h"
#include "game/ui/BasePanel.h"

namespace corvel {

class Button;
class Slider;
class UIText;
struct ChannelObj;

class SettingPanel : public BasePanel {
public:
  Ref<Button> closeBtn;
  Ref<Slider> musicSlider, soundSlider;
  Ref<UIText> email;

  void Fields(FieldVisitor& v) override;
  void Init() override;
  void ShowPanel() override;
  void HidePanel(Callback callback) override;

  void ApplyChannel(const ChannelObj& channel);
  // The sliders as the audio service has the volumes.
  void RefreshSliders();
};

}  // namespace corvel
