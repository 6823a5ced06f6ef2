/*
 * Asks the linked canvas to read the save store again on each enable, so its badges and preview
 * match the stored characters.
 */
#include "game/ui/CharactersBadgesRefresher.h"

#include "engine/core/FieldVisitor.h"
#include "game/ui/CharacterCreatorCanvas.h"

namespace corvel {

void CharactersBadgesRefresher::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v("characterCreator", characterCreator);
}

void CharactersBadgesRefresher::OnEnable() {
  if (characterCreator) characterCreator->LoadCharacters();
}

}  // namespace corvel
