/*
 * Keeps the menu's list of saved characters, its badges and the preview figure in step with the
 * save store. Creating, re-dressing, renaming, previewing and deleting all go the same way: the
 * operation alters the store or the chosen index, then LoadCharacters reads the whole list again,
 * redraws the badges, clamps the index, hands the chosen record to the character manager and
 * rebuilds the figure. Characters and characterLoaded are copies that the next load replaces, so a
 * change to them lasts only if it is saved first.
 */
#include "game/ui/CharacterCreatorCanvas.h"

#include <algorithm>
#include <limits>

#include "engine/anim/Animator.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/Log.h"
#include "engine/core/PreferenceStore.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIText.h"
#include "game/characters/CharacterAnimation.h"
#include "game/characters/CharacterFootStep.h"
#include "game/characters/CharacterMotor.h"
#include "game/characters/FPSCamera.h"
#include "game/characters/FPSController.h"
#include "game/characters/HumanCharacter.h"
#include "game/characters/PlayerView.h"
#include "game/core/CharacterManager.h"
#include "game/core/Corvel.h"
#include "game/items/CharacterInventory.h"
#include "game/items/CharacterItemDroper.h"
#include "game/locale/LanguageChoice.h"
#include "game/persistence/PlayerSave.h"
#include "game/ui/BasePanel.h"
#include "game/ui/CharacterBadge.h"
#include "game/ui/MainMenuManager.h"

namespace corvel {

namespace {

template <class T>
void Disable(GameObject& object) {
  for (T* c : object.GetComponents<T>()) c->SetEnabled(false);
}

}  // namespace

void CharacterCreatorCanvas::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v("CharacterBadgePrefab", CharacterBadgePrefab);
  v("Canvas", Canvas);
  v("Characters", Characters);
  v("scrollPosition", scrollPosition);
  v("indexCharacter", indexCharacter);
  v("previewSpot", previewSpot);
  v("ItemsPreview", ItemsPreview);
  v("characterPreviewer", characterPreviewer);
  v("characterLoaded", characterLoaded);
  v("nameField", nameField);
  v("createButton", createButton);
  v("renameButton", renameButton);
  v("playButton", playButton);
  v("loadedName", loadedName);
  v("emptyHint", emptyHint);
  v("characterControls", characterControls);
}

void CharacterCreatorCanvas::Start() {
  const auto field = [this] { return nameField ? nameField->Text() : std::string(); };
  BasePanel::OnClick(createButton, [this, field] { CreateCharacter(field()); });
  BasePanel::OnClick(renameButton, [this, field] { RenameCharacter(field()); });
  BasePanel::OnClick(playButton, [this] {
    if (!characterLoaded.PlayerName.empty()) SelectCharacter(characterLoaded);
  });
  // The spot is a scene object: a canvas made from a template finds it by name.
  if (!previewSpot)
    if (GameObject* spot = world().Find("PreviewSpot")) previewSpot = &spot->transform();
  // Setup comes first because it fetches the stored index that LoadCharacters then clamps and
  // uses.
  Setup();
  LoadCharacters();
}

void CharacterCreatorCanvas::OnDestroy() {
  // The figure is an object of its own in the world, not a child of this canvas, so it has to be
  // destroyed here. While the world is quitting it is left alone.
  if (characterPreviewer && !world().IsQuitting()) world().Destroy(characterPreviewer.Get());
}

// Takes the index exactly as stored, or 0 without a store. It may not fit the list yet, so a
// LoadCharacters call has to follow.
void CharacterCreatorCanvas::Setup() {
  ClearCanvas();
  const PreferenceStore* store = world().Preferences();
  indexCharacter = store ? store->GetInt(kIndexKey, 0) : 0;
}

// Rebuilds everything from the save store; without a store the list counts as empty. The badges
// are drawn before the index is clamped, which works because drawing does not depend on the
// selection.
void CharacterCreatorCanvas::LoadCharacters() {
  const Corvel& corvel = Corvel::Get();
  Characters = corvel.playerSave ? corvel.playerSave->LoadAllCharacters() : std::vector<CharacterSaveData>{};
  DrawCharactersToCanvas();
  if (emptyHint) emptyHint->SetActive(Characters.empty());
  for (const Ref<GameObject>& control : characterControls)
    if (control) control->SetActive(!Characters.empty());
  if (Characters.empty()) {
    // Emptying the loaded record also turns off the actions on it: play tests its name and rename
    // tests its key.
    characterLoaded = {};
    if (loadedName) loadedName->text.clear();
    if (characterPreviewer) world().Destroy(characterPreviewer.Get());
    characterPreviewer = nullptr;
    return;
  }
  // A stored index past the list (a character deleted elsewhere) is clamped, never used as is.
  indexCharacter = std::clamp(indexCharacter, 0, static_cast<int>(Characters.size()) - 1);
  characterLoaded = Characters[static_cast<size_t>(indexCharacter)];
  CharacterManager* characters = corvel.characterManager.Get();
  if (!characters) return;
  // The manager gets the record before anything reads from it: the label below uses its
  // CharacterIndex, and ShowPreview uses its CharacterSelected.
  characters->SetupCharacter(characterLoaded);
  if (loadedName) {
    const CharacterPreset* preset = characters->CharacterPresets.empty()
                                        ? nullptr
                                        : &characters->CharacterPresets[static_cast<size_t>(characters->CharacterIndex)];
    // The look stays empty when there are no presets, and the label is then the bare name. A
    // character "Ann" with the look "Scout" reads "Ann · Scout".
    const std::string look = !preset ? "" : IsChineseLanguage() ? preset->Namech : preset->Name;
    loadedName->text = look.empty() ? characterLoaded.PlayerName : Str(characterLoaded.PlayerName, " · ", look);
  }
  ShowPreview();
}

void CharacterCreatorCanvas::ShowPreview() {
  // The old figure goes before the checks, so when no new one can be made the spot stays empty
  // instead of showing the previous character.
  if (characterPreviewer) world().Destroy(characterPreviewer.Get());
  characterPreviewer = nullptr;
  const CharacterManager* characters = Corvel::Get().characterManager.Get();
  if (!characters || !characters->CharacterSelected || !previewSpot) return;
  GameObject* figure = world().Instantiate(*characters->CharacterSelected, previewSpot->Position(),
                                           previewSpot->Rotation());
  if (!figure) return;
  figure->SetName("CharacterPreview");
  characterPreviewer = figure;
  // A still figure: nothing of it moves, thinks, sounds, drops or looks through its eyes.
  Disable<CharacterMotor>(*figure);
  Disable<FPSController>(*figure);
  Disable<HumanCharacter>(*figure);
  if (auto* inventory = figure->GetComponent<CharacterInventory>()) {
    // The starter items are set up before the inventory is switched off, so the still figure has
    // them.
    inventory->SetupStarterItem();
    inventory->SetEnabled(false);
  }
  Disable<Animator>(*figure);
  Disable<CharacterAnimation>(*figure);
  Disable<CharacterFootStep>(*figure);
  Disable<CharacterItemDroper>(*figure);
  for (PlayerView* view : figure->GetComponents<PlayerView>()) {
    if (view->FPSCamera) view->FPSCamera->gameObject().SetActive(false);
    view->SetEnabled(false);
  }
  // Also reaches cameras on child objects that no PlayerView above refers to.
  for (FPSCamera* camera : figure->GetComponentsInChildren<FPSCamera>()) camera->gameObject().SetActive(false);
}

void CharacterCreatorCanvas::CreateCharacter(const std::string& textName) {
  CharacterManager* characters = Corvel::Get().characterManager.Get();
  if (!characters || textName.empty()) return;
  // When the manager refuses, the typed name and the open page stay as they are, so the player can
  // try again.
  if (!characters->CreateCharacter(textName)) return;
  Setup();
  // The new character is the last of the list: past the end, the load clamps onto it.
  indexCharacter = std::numeric_limits<int>::max();
  // With three characters in the list, the clamp turns the maximum int into index 2.
  LoadCharacters();
  if (nameField) nameField->SetTextWithoutNotify("");
  if (MainMenuManager* menu = MainMenuManager::menu()) menu->OpenPanelByNameNoPreviousSave("Home");
}

void CharacterCreatorCanvas::ChangeCharacter(int index) {
  ClearCanvas();
  LogInfo(Str(index));
  characterLoaded.CharacterIndex = index;
  // The new look must reach the store before the reload, which replaces characterLoaded with the
  // stored record. indexCharacter is unchanged, so the same character is selected again.
  if (PlayerSave* save = Corvel::Get().playerSave.Get()) save->UpdateCharacter(characterLoaded);
  LoadCharacters();
}

void CharacterCreatorCanvas::RenameCharacter(const std::string& textName) {
  // The key is empty when no character is loaded, so there is no stored record to rename.
  if (textName.empty() || characterLoaded.CharacterKey.empty()) return;
  characterLoaded.PlayerName = textName;
  if (PlayerSave* save = Corvel::Get().playerSave.Get()) save->UpdateCharacter(characterLoaded);
  if (nameField) nameField->SetTextWithoutNotify("");
  LoadCharacters();
}

void CharacterCreatorCanvas::SelectCharacter(const CharacterSaveData& character) {
  // The manager takes the record before the page opens, so the page finds the character already
  // chosen.
  if (CharacterManager* characters = Corvel::Get().characterManager.Get()) characters->SetupCharacter(character);
  if (MainMenuManager* menu = MainMenuManager::menu()) menu->OpenPanelByName("EnterWorld");
}

void CharacterCreatorCanvas::PreviewCharacter(int index) {
  if (index < 0 || index >= static_cast<int>(Characters.size())) return;
  indexCharacter = index;
  LoadCharacters();
}

void CharacterCreatorCanvas::SetCharacter() {
  if (CharacterManager* characters = Corvel::Get().characterManager.Get()) characters->SetCharacter();
}

void CharacterCreatorCanvas::SelectCreateCharacter(int index) {
  if (CharacterManager* characters = Corvel::Get().characterManager.Get()) characters->SelectCreateCharacter(index);
}

void CharacterCreatorCanvas::RemoveCharacter(int index) {
  if (index < 0 || index >= static_cast<int>(Characters.size())) return;
  if (CharacterManager* characters = Corvel::Get().characterManager.Get())
    characters->RemoveCharacter(Characters[static_cast<size_t>(index)]);
  // indexCharacter is not adjusted here; the reload clamps it. If the last of three was selected
  // and is deleted, index 2 becomes 1.
  LoadCharacters();
}

void CharacterCreatorCanvas::ClearCanvas() {
  if (!Canvas) return;
  Transform& container = Canvas->transform();
  // Counts down so that removing a child cannot shift the ones still to be visited.
  for (int i = container.ChildCount() - 1; i >= 0; --i) world().Destroy(&container.GetChild(i)->gameObject());
}

void CharacterCreatorCanvas::DrawCharactersToCanvas() {
  ClearCanvas();
  if (!Canvas || !CharacterBadgePrefab) return;
  const RectTransform* prefab = RectTransform::Of(*CharacterBadgePrefab);
  if (!prefab) return;
  const CharacterManager* characters = Corvel::Get().characterManager.Get();
  // Row height comes from the template, so all rows are spaced alike.
  const float h = prefab->sizeDelta.y;
  const bool chinese = IsChineseLanguage();
  for (size_t i = 0; i < Characters.size(); ++i) {
    GameObject* made = world().Instantiate(*CharacterBadgePrefab, &Canvas->transform());
    if (!made) continue;
    const CharacterSaveData& saved = Characters[i];
    if (auto* badge = made->GetComponent<CharacterBadge>()) {
      badge->CharacterData = saved;
      // The position in Characters, which PreviewCharacter and RemoveCharacter take back from the
      // badge.
      badge->Index = static_cast<int>(i);
      badge->CharacterCreatorS = this;
      const CharacterPreset* preset = nullptr;
      // The look index comes from saved data and is checked before use. If it is out of range, the
      // badge still gets its name but keeps the template's picture and look text.
      if (characters && saved.CharacterIndex >= 0 &&
          saved.CharacterIndex < static_cast<int>(characters->CharacterPresets.size()))
        preset = &characters->CharacterPresets[static_cast<size_t>(saved.CharacterIndex)];
      if (badge->GUIImage && preset && !preset->Icon.empty()) badge->GUIImage->texture = preset->Icon;
      if (badge->GUIName) badge->GUIName->text = saved.PlayerName;
      if (badge->GUIType && preset) badge->GUIType->text = chinese ? preset->Namech : preset->Name;
    }
    // Rows run downwards from the top: with a template height of 60 and the gap of 5, the badges
    // sit at y 0, -65 and -130.
    if (RectTransform* rect = RectTransform::Of(*made))
      rect->anchoredPosition = {kGap, -(h + kGap) * static_cast<float>(i)};
    made->transform().SetLocalScale(CharacterBadgePrefab->transform().LocalScale());
  }
  // The container grows with the list: three such rows of 65 make it 195 high, and an empty list
  // makes it 0.
  Canvas->sizeDelta.y = (h + kGap) * static_cast<float>(Characters.size());
}

}  // namespace corvel
