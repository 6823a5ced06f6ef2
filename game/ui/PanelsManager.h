#pragma once
// A page switcher: the pages a scene holds in place (a menu's screens, the in-match HUD's), one
// current at a time, opened and closed by object name with a one-step history. Closing a page
// with a playing animator waits for its closing animation (PanelInstance::Closed) before the page
// is deactivated; one without deactivates at once.
//
// Some page names carry a side effect when opened by name: "HostGame", "LevelSelect",
// "InGameMenu" (pauses the game), "Lose", "Win" (the advert hooks of those moments).

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "game/ui/PanelInstance.h"

namespace corvel {

class PanelsManager : public Component {
public:
  std::vector<Ref<PanelInstance>> Pages;
  Ref<PanelInstance> currentPanel;
  Ref<PanelInstance> setPreviousPanel;

  void Fields(FieldVisitor& v) override;

  void OpenPanelByName(const std::string& name);
  void OpenPanelByNameNoPreviousSave(const std::string& name);
  // Opens an inactive page (true) or closes an active one (false); false for an unknown name.
  bool TogglePanelByName(const std::string& name);
  void ClosePanelByName(const std::string& name);
  void ClosePanel(PanelInstance& page);
  void OpenPanel(PanelInstance& page);
  bool IsPanelOpened(const std::string& name) const;
  void CloseAllPanels();
  void DisableAllPanels();
  // CloseAllPanels on every page switcher of the scene.
  void CloseAllPanelsInTheScene();
  void SetPreviousPanel(PanelInstance* page) { setPreviousPanel = page; }
  void OpenPreviousPanel();
  void OpenhOME();

  // The first page with this object name, or null.
  PanelInstance* Find(const std::string& name) const;

private:
  void NameSideEffect(const std::string& name);
  void StartDelayedDisable(PanelInstance& page);
  Routine DelayedDisable(Ref<PanelInstance> page, unsigned openings);
};

}  // namespace corvel
