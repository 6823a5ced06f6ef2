#pragma once
// The menu's saved characters: one badge per saved character, the selected one standing at the
// preview spot as a still figure with its starter items, and the operations that create,
// rename, re-dress, pick and delete characters through the character registry and the save
// store. It sits on the menu's canvas, so the menu finds it whichever page is open.

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector2.h"
#include "game/core/CharacterSaveData.h"

namespace corvel {

class Button;
class InputField;
class RectTransform;
class Transform;
class UIText;

class CharacterCreatorCanvas : public Component {
public:
  static constexpr const char* kIndexKey = "INDEX_CRE_CHAR";
  static constexpr float kGap = 5;

  Ref<GameObject> CharacterBadgePrefab;
  // The container the badges go under.
  Ref<RectTransform> Canvas;
  std::vector<CharacterSaveData> Characters;
  Vector2 scrollPosition;
  int indexCharacter = 0;
  Ref<Transform> previewSpot;
  std::vector<Ref<GameObject>> ItemsPreview;
  Ref<GameObject> characterPreviewer;
  CharacterSaveData characterLoaded;
  // The name field and its buttons: create a character of that name, or rename the loaded one.
  Ref<InputField> nameField;
  Ref<Button> createButton;
  Ref<Button> renameButton;
  // Play the loaded character (the start page opens).
  Ref<Button> playButton;
  // The loaded character's name and look, and what shows while there are none.
  Ref<UIText> loadedName;
  Ref<GameObject> emptyHint;
  // What acts on the loaded character, shown only while there is one.
  std::vector<Ref<GameObject>> characterControls;

  void Fields(FieldVisitor& v) override;
  void Start() override;
  void OnDestroy() override;

  void Setup();
  void LoadCharacters();
  void CreateCharacter(const std::string& textName);
  // Gives the loaded character another look and stores it.
  void ChangeCharacter(int index);
  // Gives the loaded character another name and stores it; an empty name changes nothing.
  void RenameCharacter(const std::string& textName);
  void SelectCharacter(const CharacterSaveData& character);
  // Makes the saved character at index the loaded one (the preview shows it).
  void PreviewCharacter(int index);
  void SetCharacter();
  void SelectCreateCharacter(int index);
  void RemoveCharacter(int index);
  void ClearCanvas();
  void DrawCharactersToCanvas();

private:
  void ShowPreview();
};

}  // namespace corvel
