#pragma once
// The host-dependent buttons of a screen: the privacy-policy and more-games buttons, the logout
// button and the support address, each shown as the store channel says once its information
// arrives.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace corvel {

struct ChannelObj;
class UIText;

class AdShowView : public Component {
public:
  Ref<GameObject> iconCamera;
  Ref<GameObject> policyButton;
  Ref<GameObject> moreButton;
  Ref<GameObject> resButton;
  Ref<UIText> emailText;

  void Fields(FieldVisitor& v) override;
  void Start() override;
  void ApplyChannel(const ChannelObj& channel);
  void OnClickPolicyButton();
  void OnClickMoreButton();
};

}  // namespace corvel
