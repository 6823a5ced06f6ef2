#pragma once
// The internet room list of the menu: asks the session for the match-maker's rooms when it
// starts and whenever it is enabled again, waits (real time, so a paused game still lists) until
// a list with a room arrives or TimeOut passes, then draws one row per room from the row template
// into the container, top down, and sizes the container to hold them.
//
// The status text says what is going on: searching, nothing found, the match-maker's failure, or
// no answer at all; it is empty once rooms are listed. The page's Refresh button asks again, its
// Back button stops the search and returns to the menu's previous page.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace corvel {

class Button;
class GameObject;
class RectTransform;
class UIText;

class GUIGameRoomLoader : public Component {
public:
  static constexpr float kRowX = 5;

  // Row template with a GUIGameRoom on its root.
  Ref<GameObject> GameRoomPrefab;
  // The container the rows go into (a scroll view's content).
  Ref<RectTransform> Canvas;
  float TimeOut = 10;
  bool IsRefreshing = false;
  // When the current wait began (unscaled seconds).
  float timeTemp = 0;
  Ref<UIText> StatusText;
  Ref<Button> RefreshBtn;
  Ref<Button> BackBtn;

  void Fields(FieldVisitor& v) override;
  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void Update() override;

  void Refresh();
  void DrawGameLobby();
  void ClearCanvas();
  void Back();

  // The row height: the row template's height.
  float RowHeight() const;
  int RowCount() const;

private:
  void ShowStatus(const std::string& zh, const std::string& en);
  // The status for what the match-maker answered to this refresh, or for its silence.
  void ShowOutcome(bool timedOut);

  bool started_ = false;
  // The session's answer count when this refresh asked; a larger count is our answer.
  int answersAtRefresh_ = 0;
};

}  // namespace corvel
