#pragma once
// An image with a Chinese and an English sprite, switched when the language manager re-applies
// the language after a scene load (not when the image becomes active).
//
// The canvas image it will drive does not exist yet: `sprite` is the path of what it shows.

#include <string>

#include "engine/core/Component.h"
#include "game/locale/Language.h"

namespace corvel {

class LanguageImageComponent : public Component {
public:
  std::string sprite;  // the image's sprite
  std::string ChineseSprite;
  std::string EnglishSprite;

  void Fields(FieldVisitor& v) override;
  void ChangLanguage(Language language);
};

}  // namespace corvel
