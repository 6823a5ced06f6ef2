/*
 * Runs the room list as a small polling cycle. Refresh notes the session's answer count, sends the
 * request, empties the list and starts the clock; Update then checks each frame until rooms are
 * there or the time is up, and hands over to DrawGameLobby and, when there are no rooms, to
 * ShowOutcome. IsRefreshing marks a cycle in progress, and answersAtRefresh_ tells an answer to
 * this request from an earlier one.
 */
#include "game/ui/GUIGameRoomLoader.h"

#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIText.h"
#include "game/locale/LanguageManager.h"
#include "game/match/GameNetwork.h"
#include "game/ui/GUIGameRoom.h"
#include "game/ui/MainMenuManager.h"

namespace corvel {

void GUIGameRoomLoader::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v("GameRoomPrefab", GameRoomPrefab);
  v("Canvas", Canvas);
  v("TimeOut", TimeOut);
  v("StatusText", StatusText);
  v("RefreshBtn", RefreshBtn);
  v("BackBtn", BackBtn);
}

void GUIGameRoomLoader::Awake() {
  if (RefreshBtn) RefreshBtn->onClick.Subscribe([this] { Refresh(); });
  if (BackBtn) BackBtn->onClick.Subscribe([this] { Back(); });
}

void GUIGameRoomLoader::Start() {
  started_ = true;
  Refresh();
}

void GUIGameRoomLoader::OnEnable() {
  // The first enabling is followed by Start, which refreshes: one request per opening.
  if (started_) Refresh();
}

void GUIGameRoomLoader::Refresh() {
  IsRefreshing = true;
  if (GameNetwork* session = GameNetwork::Get()) {
    // Read before the request goes out, so that even an answer arriving during the call raises the
    // count above this value.
    answersAtRefresh_ = session->matchListAnswers;
    session->FindInternetMatch();
  }
  ClearCanvas();
  timeTemp = world().Time().UnscaledTime();
  ShowStatus("正在搜索房间…", "Searching for games…");
}

void GUIGameRoomLoader::Update() {
  if (!IsRefreshing) return;
  GameNetwork* session = GameNetwork::Get();
  // A missing session counts as no rooms, so the cycle still ends by the time-out.
  const bool rooms = session && !session->MatchListResponse.empty();
  const bool timedOut = world().Time().UnscaledTime() - timeTemp >= TimeOut;
  if (!rooms && !timedOut) {
    // An empty list or a failure still waits out the time-out; it says so meanwhile.
    if (session && session->matchListAnswers > answersAtRefresh_) ShowOutcome(false);
    return;
  }
  IsRefreshing = false;
  // With no rooms this leaves an empty container of height 0, and the status text is set after it.
  DrawGameLobby();
  if (!rooms) ShowOutcome(true);
}

// The cases go from the outermost failure inward: no session, no answer since Refresh, a failed
// answer, an empty answer. A successful answer with rooms writes no text.
void GUIGameRoomLoader::ShowOutcome(bool timedOut) {
  GameNetwork* session = GameNetwork::Get();
  if (!session) {
    ShowStatus("没有网络会话", "No network session");
  } else if (session->matchListAnswers <= answersAtRefresh_) {
    if (timedOut) ShowStatus("匹配服务器没有回应", "The match-maker did not answer");
  } else if (!session->matchListSucceeded) {
    const std::string& why = session->matchMakerFailure;
    ShowStatus("无法连接匹配服务器：" + why, "Could not reach the match-maker: " + why);
  } else if (session->MatchListResponse.empty()) {
    ShowStatus("没有找到房间", "No games found");
  }
}

void GUIGameRoomLoader::DrawGameLobby() {
  ClearCanvas();
  if (!Canvas) return;
  GameNetwork* session = GameNetwork::Get();
  const float height = RowHeight();
  int count = 0;
  if (session && GameRoomPrefab) {
    for (const net::MatchInfoSnapshot& match : session->MatchListResponse) {
      GameObject* row = world().Instantiate(*GameRoomPrefab, &Canvas->transform());
      if (!row) break;
      if (RectTransform* rt = RectTransform::Of(*row)) {
        rt->anchoredPosition = {kRowX, -height * static_cast<float>(count)};
        rt->SetWidth(Canvas->Width());
      }
      if (GUIGameRoom* room = row->GetComponent<GUIGameRoom>()) room->SetMatch(match);
      ++count;
    }
  }
  // With a row height of 30 and 3 rooms the rows sit at y 0, -30 and -60 and the container is 90
  // high.
  Canvas->SetHeight(height * static_cast<float>(count));
  if (count > 0) ShowStatus("", "");
}

void GUIGameRoomLoader::ClearCanvas() {
  if (!Canvas) return;
  Transform& container = Canvas->transform();
  // Destroyed children leave the list at once: walk it from the end.
  for (int i = container.ChildCount() - 1; i >= 0; --i) world().Destroy(&container.GetChild(i)->gameObject());
}

void GUIGameRoomLoader::Back() {
  MainMenuManager* menu = MainMenuManager::menu();
  if (!menu) return;
  menu->StopFindGame();
  menu->OpenPreviousPanel();
}

float GUIGameRoomLoader::RowHeight() const {
  const RectTransform* rt = GameRoomPrefab ? RectTransform::Of(*GameRoomPrefab) : nullptr;
  return rt ? rt->sizeDelta.y : 0;
}

int GUIGameRoomLoader::RowCount() const { return Canvas ? Canvas->transform().ChildCount() : 0; }

// The language is read at the time of the call, so a text already shown keeps its language until
// the next status.
void GUIGameRoomLoader::ShowStatus(const std::string& zh, const std::string& en) {
  if (StatusText) StatusText->text = LanguageManager::CurrentLanguage() == Language::Chinese ? zh : en;
}

}  // namespace corvel
