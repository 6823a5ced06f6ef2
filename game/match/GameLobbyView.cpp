/*
 * Polls the network session late in each frame and shows the lobby panel, the connecting overlay
 * or nothing. Input flows from the widgets into GameLobby through the handlers wired in Awake; the
 * bot count and countdown flow back from the lobby and the session in LateUpdate. Show applies the
 * chosen state to the canvas, the panel, the overlay and the menu's home panel, and shown_ and
 * menuHidden_ remember what it did, so the screen can be taken down and the menu put back.
 */
#include "game/match/GameLobbyView.h"

#include <algorithm>
#include <cmath>

#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/net/MatchMakerClient.h"
#include "engine/net/NetworkClient.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIText.h"
#include "game/locale/LanguageChoice.h"
#include "game/match/GameLobby.h"
#include "game/match/GameNetwork.h"
#include "game/ui/MainPanel.h"
#include "game/ui/UIManager.h"

namespace corvel {

void GameLobbyView::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v("lobby", lobby);
  v("screen", screen);
  v("connecting", connecting);
  v("botRow", botRow);
  v("botNumberField", botNumberField);
  v("startBtn", startBtn);
  v("readyBtn", readyBtn);
  v("leaveBtn", leaveBtn);
  v("countdown", countdown);
}

// The handlers read lobby when they fire, not when they are wired, so a lobby set later is still
// served and a null one makes the click do nothing.
void GameLobbyView::Awake() {
  if (!lobby) lobby = GetComponent<GameLobby>();
  canvas_ = GetComponent<Canvas>();
  // Nothing shows before the first frame has said what the session is doing.
  if (canvas_) canvas_->SetEnabled(false);
  if (connecting) connecting->SetActive(false);
  if (botNumberField)
    botNumberField->onValueChanged.Subscribe([this](const std::string& text) {
      if (lobby) lobby->BotNumber = text;
    });
  if (startBtn) startBtn->onClick.Subscribe([this] {
    if (lobby) lobby->StartMatch();
  });
  if (readyBtn) readyBtn->onClick.Subscribe([this] {
    if (lobby) lobby->GetReady();
  });
  if (leaveBtn) leaveBtn->onClick.Subscribe([this] {
    if (lobby) lobby->DisconnectMatch();
  });
}

// A host is in the lobby as soon as its server runs on the lobby scene; a client must also have
// finished connecting, and until then SessionConnecting answers for it.
bool GameLobbyView::SessionInLobby() {
  const GameNetwork* session = GameNetwork::Get();
  if (!session || !session->IsOnLobby()) return false;
  return session->IsServerActive() || (session->IsClientActive() && session->Client().IsConnected());
}

bool GameLobbyView::SessionConnecting() {
  const GameNetwork* session = GameNetwork::Get();
  if (!session || session->IsServerActive()) return false;
  if (session->IsClientActive()) return !session->Client().IsConnected();
  // A room's join asked of the match-maker, before the relay connects (a private room's
  // password question comes first and is not "connecting" yet).
  const net::MatchMakerClient* matchMaker = session->MatchMaker();
  return session->isMatchMaking && session->MatchSelected && matchMaker && matchMaker->PendingRequests() > 0;
}

void GameLobbyView::LateUpdate() {
  if (!UIManager::ScreensShown()) {
    // shown_ turns false inside Show, so the screen is taken down once and later frames without
    // screens return at once.
    if (shown_) Show(false, false);
    return;
  }
  const bool inLobby = SessionInLobby();
  const bool connectingNow = !inLobby && SessionConnecting();
  Show(inLobby, connectingNow);
  if (!inLobby) return;
  if (lobby && lobby->playerListContentTransform)
    if (RectTransform* rows = RectTransform::Of(lobby->playerListContentTransform->gameObject()))
      rows->SetSize({lobby->ContainerWidth, lobby->ContainerHeight});
  MirrorBotNumber();
  MirrorCountdown();
}

void GameLobbyView::Show(bool lobbyShown, bool connectingShown) {
  shown_ = lobbyShown || connectingShown;
  if (canvas_ && canvas_->Enabled() != shown_) canvas_->SetEnabled(shown_);
  // The rows live under the panel: it fades rather than going inactive, so the lobby players
  // under it keep running.
  if (screen) {
    screen->alpha = lobbyShown ? 1.0f : 0.0f;
    screen->blocksRaycasts = lobbyShown;
    screen->interactable = lobbyShown;
  }
  // Activating the overlay restarts its time-out.
  if (connecting && connecting->ActiveSelf() != connectingShown) connecting->SetActive(connectingShown);
  MakeWayForTheLobby(shown_);
}

// Copies the lobby's count into the field without notifying; otherwise the onValueChanged handler
// from Awake would write the same text back into the lobby.
void GameLobbyView::MirrorBotNumber() {
  if (!lobby) return;
  if (botRow && botRow->ActiveSelf() != lobby->BotNumberShown) botRow->SetActive(lobby->BotNumberShown);
  if (!botNumberField || botNumberField->Text() == lobby->BotNumber) return;
  // A field cleared to type a new count stays empty until something is typed.
  if (botNumberField->IsEditing() && botNumberField->Text().empty()) return;
  botNumberField->SetTextWithoutNotify(lobby->BotNumber);
}

void GameLobbyView::MirrorCountdown() {
  if (!countdown) return;
  const GameNetwork* session = GameNetwork::Get();
  const bool running = session && session->IsServerActive() && session->startingServer;
  if (countdown->gameObject().ActiveSelf() != running) countdown->gameObject().SetActive(running);
  if (!running) return;
  // Rounds up so that a started second still counts: 0.4 left shows 1, and a remainder below zero
  // is clamped to 0.
  const int seconds = static_cast<int>(std::ceil(std::max(0.0f, session->CountdownRemaining())));
  countdown->text = Str(IsChineseLanguage() ? "即将开始 " : "Starting in ", seconds);
}

// Show calls this each frame while the lobby or overlay is up, so menuHidden_ keeps the panel from
// being hidden twice and limits the return to a panel that was hidden here.
void GameLobbyView::MakeWayForTheLobby(bool shown) {
  UIManager& ui = UIManager::Instance();
  if (shown) {
    if (ui.GetPanel<MainPanel>() && !menuHidden_) {
      ui.HidePanel<MainPanel>();
      menuHidden_ = true;
    }
    return;
  }
  if (!menuHidden_) return;
  // Cleared before the test below: if the session has already moved on to a level, the home panel
  // stays closed and is not reopened later.
  menuHidden_ = false;
  const GameNetwork* session = GameNetwork::Get();
  if (UIManager::ScreensShown() && session && session->IsOnLobby()) ui.ShowPanel<MainPanel>();
}

}  // namespace corvel
