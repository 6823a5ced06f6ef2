#pragma once
// The consent scene's logic. A player who accepted the policy once is not asked again: the scene
// moves on to the title scene at once. Otherwise the view stays up until the player accepts
// (stored, then the title scene), exits (the host's quit dialog) or opens the policy (the host
// shows it).

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace corvel {

class QPrivacyPolicy : public Component {
public:
  static constexpr const char* kConsentKey = "Agree to the privacy policy";
  static constexpr const char* kAgreed = "Agreed";
  // The scene after consent: the title scene with its loading bar.
  static constexpr const char* kNextScene = "title";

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
