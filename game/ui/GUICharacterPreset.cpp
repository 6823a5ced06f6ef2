/*
 * Handles one look the player can pick. A choice goes through the menu manager to its character
 * creator, while the video path stores an unlock flag in the preferences. The advert marker is
 * worked out from that flag, on start and again after a video.
 */
#include "game/ui/GUICharacterPreset.h"

#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/PreferenceStore.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/UIText.h"
#include "game/ui/BasePanel.h"
#include "game/ui/CharacterCreatorCanvas.h"
#include "game/ui/GUICharacterPresetLoader.h"
#include "game/ui/GUILevelPresetSelector.h"
#include "game/ui/MainMenuManager.h"
#include "game/ui/VideoUnlock.h"

namespace corvel {

std::string GUICharacterPreset::UnlockKey(int index) {
  // Index 3 gives "Character3"; 1 and 5 give an empty key.
  return index >= 2 && index <= 4 ? Str("Character", index) : std::string();
}

void GUICharacterPreset::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v("GUIImage", GUIImage);
  v("Name", Name);
  v("Description", Description);
  v("Index", Index);
  v("changeCharacter", changeCharacter);
  v("Ad", Ad);
  v("selectButton", selectButton);
  v("videoButton", videoButton);
}

void GUICharacterPreset::Start() {
  BasePanel::OnClick(selectButton, [this] { Select(); });
  BasePanel::OnClick(videoButton, [this] { VideoLevel(); });
  AdIconselect();
}

void GUICharacterPreset::OnPointerEnter(PointerEventData&) { Hover(); }

void GUICharacterPreset::Select() {
  MainMenuManager* menu = MainMenuManager::menu();
  CharacterCreatorCanvas* creator = menu ? menu->characterCreator.Get() : nullptr;
  if (changeCharacter) {
    // The creator stores the new look and reloads before the home page opens.
    if (creator) creator->ChangeCharacter(Index);
    if (menu) menu->OpenPanelByName("Home");
    return;
  }
  if (menu) menu->OpenPanelByName("Home");
  if (creator) creator->SelectCreateCharacter(Index);
}

void GUICharacterPreset::Hover() {
  if (loader && loader->Description) loader->Description->text = Description;
}

void GUICharacterPreset::VideoLevel() {
  VideoUnlock::Ask(*this, [this] {
    // The flag is written before AdIconselect reads it back, so the marker goes at once. An index
    // without a key stores nothing.
    if (const std::string key = UnlockKey(Index); !key.empty())
      if (PreferenceStore* store = world().Preferences()) store->SetInt(key, 1);
    AdIconselect();
  });
}

void GUICharacterPreset::AdIconselect() {
  if (!Ad) return;
  const PreferenceStore* store = world().Preferences();
  const std::string key = UnlockKey(Index);
  // This only hides the marker and never brings it back. Index 3 loses it once "Character3" is 1,
  // while index 5 has no key and keeps it.
  if (Index == 0 || Index == 1 || (!key.empty() && store && store->GetInt(key, 0) == 1)) Ad->SetActive(false);
}

void GUICharacterPreset::resetall() {
  PreferenceStore* store = world().Preferences();
  if (!store) return;
  // Writes the flags as one batch; 0 is a value that AdIconselect treats as locked.
  store->Batch([store] {
    for (const char* key : {"Character2", "Character3", "Character4", GUILevelPresetSelector::kSandboxKey,
                            GUILevelPresetSelector::kTeamDeathmatchKey, "Character6", "Character7"})
      store->SetInt(key, 0);
    store->SetInt("Character", 1);
    store->SetInt("Character1", 1);
  });
}

}  // namespace corvel
