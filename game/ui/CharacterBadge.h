#pragma once
// One saved character in the menu's list: picture, name and look, with buttons to play it, to
// show it in the preview and to delete it (after the player confirms).

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/core/CharacterSaveData.h"

namespace corvel {

class Button;
class CharacterCreatorCanvas;
class RawImage;
class UIText;

class CharacterBadge : public Component {
public:
  Ref<RawImage> GUIImage;
  Ref<UIText> GUIName;
  Ref<UIText> GUIType;
  CharacterSaveData CharacterData;
  int Index = 0;
  Ref<CharacterCreatorCanvas> CharacterCreatorS;
  Ref<Button> playButton;
  Ref<Button> previewButton;
  Ref<Button> deleteButton;

  void Fields(FieldVisitor& v) override;
  void Start() override;

  void Delete();
  void PlayThisCharacter();
};

}  // namespace corvel
