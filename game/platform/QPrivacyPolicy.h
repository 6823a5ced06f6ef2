#pragma once
// The consent scene's logic. A player who accepted the policy once is not asked again: the scene
// moves on to "Loading" at once. Otherwise the view stays up until the player accepts (stored,
// then "Loading"), exits (the host's quit dialog) or opens the policy (the host shows it).

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace corvel {

class QPrivacyPolicy : public Component {
public:
  static constexpr const char* kConsentKey = "Agree to the privacy policy";
  static constexpr const char* kAgreed = "Agreed";
  static constexpr const char* kNextScene = "Loading";

  Ref<GameObject> view;

  void Fields(FieldVisitor& v) override;
  void Start() override;

  void showPP();
  void onExit();
  void onEnter();

  // Whether the stored preference says the player accepted the policy.
  bool HasAgreed() const;
};

}  // namespace corvel
