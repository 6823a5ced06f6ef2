#pragma once
// The menu's character list: one entry per character of the registry in a row with a 5-unit
// gap, centred in the visible part when it fits and from the left edge when it does not.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace corvel {

class RectTransform;
class UIText;

class GUICharacterPresetLoader : public Component {
public:
  static constexpr float kGap = 5;

  Ref<GameObject> CharacterPresetPrefab;
  Ref<RectTransform> Canvas;
  // The visible part of the row.
  Ref<RectTransform> View;
  // Shows the description of the character under the pointer.
  Ref<UIText> Description;
  // Copied into every entry: whether choosing one changes the selected saved character.
  bool ChangeCharacter = false;

  void Fields(FieldVisitor& v) override;
  void Start() override;
};

}  // namespace corvel
