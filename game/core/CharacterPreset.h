#pragma once
// One playable character. English and Chinese texts stand side by side, the Chinese one with the
// suffix "ch".

#include <string>

#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace corvel {

struct CharacterPreset {
  // Template of the character the network manager spawns.
  Ref<GameObject> CharacterPrefab;
  // Texture path under assets/ of the character's picture.
  std::string Icon;
  std::string Name;
  std::string Namech;
  std::string Description;
  std::string Descriptionch;

  void Fields(FieldVisitor& v) {
    v("CharacterPrefab", CharacterPrefab);
    v("Icon", Icon);
    v("Name", Name);
    v("Namech", Namech);
    v("Description", Description);
    v("Descriptionch", Descriptionch);
  }
};

}  // namespace corvel
