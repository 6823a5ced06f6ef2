#include "game/locale/LanguageImageComponent.h"

#include "engine/core/FieldVisitor.h"

namespace corvel {

void LanguageImageComponent::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v("sprite", sprite);
  v("ChineseSprite", ChineseSprite);
  v("EnglishSprite", EnglishSprite);
}

void LanguageImageComponent::ChangLanguage(Language language) {
  sprite = language == Language::Chinese ? ChineseSprite : EnglishSprite;
}

}  // namespace corvel
