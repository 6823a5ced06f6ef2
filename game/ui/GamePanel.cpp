/*
 * Wires the two match buttons to the pause and settings panels, and switches the whole object on
 * and off with SetActive.
 */
#include "game/ui/GamePanel.h"

#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/UIText.h"
#include "game/ui/PausePanel.h"
#include "game/ui/SettingPanel.h"
#include "game/ui/UIManager.h"

namespace corvel {

void GamePanel::Fields(FieldVisitor& v) {
  BasePanel::Fields(v);
  v("pauseBtn", pauseBtn);
  v("settingBtn", settingBtn);
  v("LevelName", LevelName);
}

void GamePanel::Init() {
  OnClick(pauseBtn, [] { UIManager::Instance().ShowPanel<PausePanel>(); });
  OnClick(settingBtn, [] { UIManager::Instance().ShowPanel<SettingPanel>(); });
}

void GamePanel::ShowPanel() { gameObject().SetActive(true); }

void GamePanel::HidePanel(Callback callback) {
  gameObject().SetActive(false);
  // The callback is passed on to the base; this method does not run it itself.
  BasePanel::HidePanel(std::move(callback));
}

}  // namespace corvel
