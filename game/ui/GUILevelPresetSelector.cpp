/*
 * Presents one level and decides whether its advert marker stays. The list has to set Level and
 * Index before Start reads the level; Start wires both buttons, settles the marker and fills in
 * the texts. Select passes the index to the menu, while VideoLevel records an unlock in the
 * preference store and runs AdIconselect again, which reads the same keys.
 */
#include "game/ui/GUILevelPresetSelector.h"

#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/core/PreferenceStore.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/UIText.h"
#include "game/core/LevelPreset.h"
#include "game/locale/LanguageChoice.h"
#include "game/ui/BasePanel.h"
#include "game/ui/MainMenuManager.h"
#include "game/ui/VideoUnlock.h"

namespace corvel {

void GUILevelPresetSelector::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v("Icon", Icon);
  v("Name", Name);
  v("Detail", Detail);
  v("Index", Index);
  v("Ad", Ad);
  v("selectButton", selectButton);
  v("videoButton", videoButton);
}

// Either name is enough, so the level is recognised whichever of the two a preset carries.
bool GUILevelPresetSelector::IsSandbox(const LevelPreset& level) {
  return level.LevelName == "Sandbox" || level.LevelNamech == "训练场";
}

bool GUILevelPresetSelector::IsTeamDeathmatch(const LevelPreset& level) {
  return level.LevelName == "Team Deathmatch" || level.LevelNamech == "队伍竞赛";
}

void GUILevelPresetSelector::Start() {
  BasePanel::OnClick(selectButton, [this] { Select(); });
  BasePanel::OnClick(videoButton, [this] { VideoLevel(); });
  AdIconselect();
  // Without a level the buttons are wired but the template's picture and texts stay.
  if (!Level) return;
  if (Icon && !Level->Icon.empty()) Icon->texture = Level->Icon;
  const bool chinese = IsChineseLanguage();
  if (Name) Name->text = chinese ? Level->LevelNamech : Level->LevelName;
  if (Detail) Detail->text = chinese ? Level->Detailch : Level->Detail;
}

void GUILevelPresetSelector::Select() {
  MainMenuManager* menu = MainMenuManager::menu();
  if (!menu || !Level) return;
  menu->LevelSelected(Index);
  menu->OpenPreviousPanel();
}

void GUILevelPresetSelector::VideoLevel() {
  VideoUnlock::Ask(*this, [this] {
    if (PreferenceStore* store = world().Preferences(); store && Level) {
      if (IsSandbox(*Level)) store->SetInt(kSandboxKey, 1);
      else if (IsTeamDeathmatch(*Level)) store->SetInt(kTeamDeathmatchKey, 1);
    }
    AdIconselect();
  });
}

void GUILevelPresetSelector::AdIconselect() {
  if (!Ad || !Level) return;
  const PreferenceStore* store = world().Preferences();
  const auto flag = [store](const char* key) { return store && store->GetInt(key, 0) == 1; };
  // Only the sandbox and team levels have an unlock to watch for; every other level (the battle
  // royale among them) is free, or a video would "unlock" it and leave it locked.
  const bool locked = (IsSandbox(*Level) && !flag(kSandboxKey)) || (IsTeamDeathmatch(*Level) && !flag(kTeamDeathmatchKey));
  // The marker is hidden here and never switched on, so the template must have it active to show a
  // lock. With the sandbox key at 0, or with no store, the sandbox level keeps its marker; at 1 it
  // goes.
  if (!locked) Ad->SetActive(false);
}

}  // namespace corvel
