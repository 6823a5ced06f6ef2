#pragma once
// Reloads the saved characters whenever its object is enabled (a page that shows them opens).

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace corvel {

class CharacterCreatorCanvas;

class CharactersBadgesRefresher : public Component {
public:
  Ref<CharacterCreatorCanvas> characterCreator;

  void Fields(FieldVisitor& v) override;
  void OnEnable() override;
};

}  // namespace corvel
