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
#include "game/platform/AdShow.h"
#include "game/platform/ClientIde.h"
#include "game/platform/ClientIdeSystem.h"
#include "game/ui/BasePanel.h"
#include "game/ui/MainMenuManager.h"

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

bool GUILevelPresetSelector::IsBattleRoyale(const LevelPreset& level) {
  return level.LevelName == "Battle Royale" || level.LevelNamech == "大逃杀";
}

bool GUILevelPresetSelector::IsSandbox(const LevelPreset& level) {
  return level.LevelName == "Sandbox" || level.LevelNamech == "训练场";
}

bool GUILevelPresetSelector::IsTeamDeathmatch(const LevelPreset& level) {
  return level.LevelName == "Team Deathmatch" || level.LevelNamech == "队伍竞赛";
}

void GUILevelPresetSelector::Start() {
  if (selectButton) selectButton->onClick.Subscribe([this] {
    BasePanel::PlayClick();
    Select();
  });
  if (videoButton) videoButton->onClick.Subscribe([this] {
    BasePanel::PlayClick();
    VideoLevel();
  });
  AdIconselect();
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
  Ref<GUILevelPresetSelector> self = this;
  ClientIdeSystem::Control(ClientIde::Video, "unLock", [self](bool success) {
    if (self) self->Unlocked(success);
  });
}

void GUILevelPresetSelector::Unlocked(bool success) {
  if (!success) {
    AdShow::AdAlert("完整观看视频获取奖励", "Watch videos to earn rewards");
    return;
  }
  AdShow::AdAlert("解锁成功", " Unlocked for successfully");
  if (PreferenceStore* store = world().Preferences(); store && Level) {
    if (IsSandbox(*Level)) store->SetInt(kSandboxKey, 1);
    else if (IsTeamDeathmatch(*Level)) store->SetInt(kTeamDeathmatchKey, 1);
  }
  AdIconselect();
}

void GUILevelPresetSelector::AdIconselect() {
  if (!Ad || !Level) return;
  const PreferenceStore* store = world().Preferences();
  const auto flag = [store](const char* key) { return store && store->GetInt(key, 0) == 1; };
  if (IsBattleRoyale(*Level) || (IsSandbox(*Level) && flag(kSandboxKey)) ||
      (IsTeamDeathmatch(*Level) && flag(kTeamDeathmatchKey)))
    Ad->SetActive(false);
}

}  // namespace corvel
