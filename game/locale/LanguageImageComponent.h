#pragma once
// An image with a Chinese and an English sprite, switched when the language manager re-applies
// the language after a scene load (not when the image becomes active).
// `sprite` is the path it last chose; the canvas image mImage (the object's own when not set)
// shows it.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/locale/Language.h"

namespace corvel {

class UIImage;

class LanguageImageComponent : public Component {
public:
  Ref<UIImage> mImage;
  std::string sprite;  // the image's sprite
  std::string ChineseSprite;
  std::string EnglishSprite;

  void Fields(FieldVisitor& v) override;
  void ChangLanguage(Language language);
};

}  // namespace corvel
