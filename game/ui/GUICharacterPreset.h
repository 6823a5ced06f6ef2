#pragma once
// One entry of the menu's character list: the character's picture and name in the language,
// its description for the list's text while the pointer is over it, and the advert marker over
// a character that is unlocked by watching a video. Choosing it either gives the selected saved
// character this look (`changeCharacter`) or starts a new character with it.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/EventHandlers.h"

namespace corvel {

class Button;
class GUICharacterPresetLoader;
class RawImage;
class UIText;

class GUICharacterPreset : public Component, public IPointerEnterHandler {
public:
  Ref<RawImage> GUIImage;
  Ref<UIText> Name;
  std::string Description;
  int Index = 0;
  bool changeCharacter = false;
  Ref<GameObject> Ad;
  Ref<Button> selectButton;
  Ref<Button> videoButton;
  // Set by the list: whose description text the pointer fills.
  Ref<GUICharacterPresetLoader> loader;

  // The stored unlock flag of a character index ("Character2" for 2); empty for the free ones
  // and for those a video cannot unlock.
  static std::string UnlockKey(int index);

  void Fields(FieldVisitor& v) override;
  void Start() override;
  void OnPointerEnter(PointerEventData& e) override;

  void Select();
  void Hover();
  void VideoLevel();
  void AdIconselect();
  // Locks every character and level again (a control of a test build calls it).
  void resetall();
};

}  // namespace corvel
