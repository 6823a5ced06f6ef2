/*
 * Keeps one page of a list current by closing the whole list and then opening the wanted page.
 * Opening records the page left behind in PanelBefore, which OpenPreviousPanel and OpenhOME follow
 * back. A closing page with an enabled animator gets a DelayedDisable routine that waits for its
 * isClosed flag, while other pages are deactivated at once. The order matters: the target is
 * opened after CloseAllPanels, since that call closes the target too.
 */
#include "game/ui/PanelsManager.h"

#include "engine/core/FieldVisitor.h"
#include "engine/core/World.h"
#include "game/core/Corvel.h"
#include "game/match/PlayerManager.h"
#include "game/platform/AdShow.h"

namespace corvel {

void PanelsManager::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v("Pages", Pages);
  v("currentPanel", currentPanel);
  v("setPreviousPanel", setPreviousPanel);
}

PanelInstance* PanelsManager::Find(const std::string& name) const {
  for (const Ref<PanelInstance>& page : Pages)
    if (page && page->gameObject().Name() == name) return page.Get();
  return nullptr;
}

// Reached only through OpenPanelByName; the other ways of opening a page skip these effects.
void PanelsManager::NameSideEffect(const std::string& name) {
  if (name == "HostGame") {
    AdShow::AdStartToGame();
  } else if (name == "LevelSelect") {
    AdShow::AdLevelChoose();
  } else if (name == "InGameMenu") {
    world().Time().SetTimeScale(0);
    AdShow::AdPause();
  } else if (name == "Lose") {
    if (PlayerManager* players = Corvel::Get().playerManager.Get()) players->ShowDeadUI = false;
    AdShow::AdLost();
  } else if (name == "Win") {
    AdShow::AdWin();
  }
}

void PanelsManager::OpenPanelByName(const std::string& name) {
  PanelInstance* page = Find(name);
  if (!page) return;
  NameSideEffect(name);
  // Saved before currentPanel is overwritten, or the way back would be lost.
  page->PanelBefore = currentPanel;
  currentPanel = page;
  CloseAllPanels();
  page->OpenPanel(true);
}

// Leaves PanelBefore as it was, so going back from this page follows whatever an earlier opening
// stored.
void PanelsManager::OpenPanelByNameNoPreviousSave(const std::string& name) {
  PanelInstance* page = Find(name);
  if (!page) return;
  currentPanel = page;
  CloseAllPanels();
  page->OpenPanel(true);
}

bool PanelsManager::TogglePanelByName(const std::string& name) {
  PanelInstance* page = Find(name);
  if (!page) return false;
  if (!page->gameObject().ActiveSelf()) {
    OpenPanel(*page);
    return true;
  }
  ClosePanel(*page);
  return false;
}

void PanelsManager::ClosePanelByName(const std::string& name) {
  if (PanelInstance* page = Find(name)) ClosePanel(*page);
}

void PanelsManager::ClosePanel(PanelInstance& page) {
  // With no current page, OpenPreviousPanel has no PanelBefore to follow until another page opens.
  currentPanel = nullptr;
  page.OpenPanel(false);
  StartDelayedDisable(page);
}

void PanelsManager::OpenPanel(PanelInstance& page) {
  page.PanelBefore = currentPanel;
  currentPanel = &page;
  CloseAllPanels();
  page.OpenPanel(true);
}

bool PanelsManager::IsPanelOpened(const std::string& name) const {
  const PanelInstance* page = Find(name);
  return page && page->gameObject().ActiveSelf();
}

void PanelsManager::CloseAllPanels() {
  for (const Ref<PanelInstance>& ref : Pages) {
    PanelInstance* page = ref.Get();
    if (!page) continue;
    page->OpenPanel(false);
    // Pages without an animator are already inactive after OpenPanel(false), so only those still
    // playing their closing animation get a routine.
    if (page->IsActiveAndEnabled()) StartDelayedDisable(*page);
  }
}

void PanelsManager::DisableAllPanels() {
  for (const Ref<PanelInstance>& page : Pages)
    if (page) page->gameObject().SetActive(false);
}

void PanelsManager::CloseAllPanelsInTheScene() {
  for (PanelsManager* manager : world().FindObjectsOfType<PanelsManager>()) manager->CloseAllPanels();
}

// A page set through SetPreviousPanel wins and is used once. Otherwise the current page's
// PanelBefore is opened. That page keeps its own PanelBefore, so after A, B and C, going back
// twice gives B and then A.
void PanelsManager::OpenPreviousPanel() {
  if (PanelInstance* previous = setPreviousPanel.Get()) {
    CloseAllPanels();
    previous->OpenPanel(true);
    currentPanel = previous;
    setPreviousPanel = nullptr;
    return;
  }
  PanelInstance* current = currentPanel.Get();
  PanelInstance* before = current ? current->PanelBefore.Get() : nullptr;
  if (!before) return;
  AdShow::AdCom();
  CloseAllPanels();
  before->OpenPanel(true);
  currentPanel = before;
}

// Closes the pages even when there is none to return to, unlike OpenPreviousPanel, and does not
// look at setPreviousPanel.
void PanelsManager::OpenhOME() {
  AdShow::AdHome();
  CloseAllPanels();
  PanelInstance* current = currentPanel.Get();
  if (PanelInstance* before = current ? current->PanelBefore.Get() : nullptr) {
    before->OpenPanel(true);
    currentPanel = before;
  }
}

void PanelsManager::StartDelayedDisable(PanelInstance& page) {
  // OpenPanel(false) has just set this flag. Left true, it would make the routine deactivate the
  // page at the first end of frame, before the closing animation has played.
  page.isClosed = false;
  if (!page.EnabledAnimator()) {
    page.gameObject().SetActive(false);
    return;
  }
  StartRoutine(DelayedDisable(Ref<PanelInstance>(&page), page.Openings()));
}

// The opening count is the one from when closing began. If it was 3 and the page opens again, the
// count becomes 4 and this routine ends without hiding the reopened page.
Routine PanelsManager::DelayedDisable(Ref<PanelInstance> page, unsigned openings) {
  for (;;) {
    co_await WaitEndOfFrame{};
    // Gone, or opened again since: the page is no longer closing.
    if (!page || page->Openings() != openings) co_return;
    if (page->isClosed) {
      page->gameObject().SetActive(false);
      co_return;
    }
  }
}

}  // namespace corvel
