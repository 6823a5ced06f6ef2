#pragma once
// The consent scene's screens, built on the object's own canvas: the summary card (agree and
// enter, exit, read the policy) under QPrivacyPolicy's view, and the policy text view of
// QPPDetails (the host's text in a scroll view that opens at the top, a back button). The scene
// declares only this component; it adds the policy logic it drives.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace corvel {

class Button;
class QPPDetails;
class QPrivacyPolicy;
class RectTransform;
class ScrollRect;
class UIText;

class ConsentView : public Component {
public:
  // The summary shipped with the game; the host's text replaces it in the policy view.
  static const char* SummaryText(bool chinese);

  void Awake() override;
  void Update() override;

  Ref<QPrivacyPolicy> policy;
  Ref<QPPDetails> details;
  Ref<Button> enterButton, exitButton, readButton, backButton;
  Ref<UIText> summary, policyText;
  Ref<ScrollRect> scroll;

private:
  void Build();
  Ref<RectTransform> content_;
  Ref<RectTransform> viewport_;
};

}  // namespace corvel
