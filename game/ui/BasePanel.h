#pragma once
// Base of the game's screens. A screen pops in (its form scales 1.5 → 0.8 → 1 while the panel
// fades in), drops out (the form falls away and shrinks while the panel fades out), and can pop
// its buttons in one by one when it starts. Every animation runs on real time, so screens work
// while the game is paused.
//
// A screen wires its buttons in Init(), which runs when the panel starts; UIManager calls
// ShowPanel() when it makes the panel and HidePanel(callback) to take it away.

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/ComponentType.h"
#include "engine/core/Ref.h"
#include "engine/ui/Tween.h"

namespace corvel {

class Button;
class CanvasGroup;
class RectTransform;

class BasePanel : public Component {
public:
  using Callback = std::function<void()>;

  // Pop-in timings.
  static constexpr float kPopUp = 0.1f, kPopDown = 0.12f, kPopSettle = 0.1f;
  static constexpr float kPopUpScale = 1.5f, kPopDownScale = 0.8f;
  static constexpr float kFadeIn = 0.3f;
  // Drop-out timings: the form falls this far below its place.
  static constexpr float kFallY = -1100.0f, kFall = 0.5f, kShrink = 0.3f, kFadeOut = 0.5f;
  static constexpr const char* kClickSound = "Sounds/Button";

  bool OpenButtnAnime = false;
  float fadeTime = 1.0f;  // each button's pop-in
  Ref<RectTransform> rectTransform;
  Ref<RectTransform> formTransForm;
  std::vector<Ref<GameObject>> buttons;
  // The alpha group of the first child and of the panel itself; found on wake, added if missing.
  Ref<CanvasGroup> canvasGroup;
  Ref<CanvasGroup> panelCanvasGroup;
  Callback hideCellBack;

  void Fields(FieldVisitor& v) override;
  void Awake() override;
  // Init(), then the button pop-in.
  void Start() override;

  virtual void Init() = 0;
  virtual void ShowPanel();
  // Starts the drop-out; `callback` runs once it has finished and the panel is inactive.
  virtual void HidePanel(Callback callback);

  // The buttons' click sound (every screen's, and the menu pages').
  static void PlayClick();
  // Subscribes a click handler that plays the click sound after its work (unless told not to).
  static void OnClick(const Ref<Button>& button, std::function<void()> work, bool clickSound = true);

  void PanelFadeIn();
  void PanelFadeOut();
  void ButtonsAnime();

protected:
  // Shows or hides an optional widget's object.
  static void Show(Component* widget, bool shown);
  // The end and pause screens' restart, for one brawn: time runs again, the level starts over (for
  // every player of a hosted match) and the screen goes. Without a brawn the brawn screen opens
  // instead and nothing else changes (a paused match stays paused).
  template <class Screen>
  void RestartLevel();
  // Takes the brawn a match costs; without one, opens the brawn screen and says no.
  static bool PayForMatch();
  // Home from a match: the session ends (which brings back the menu scene), or the menu loads
  // straight away when there is none.
  static void LeaveMatch();
  static void ReloadLevel();
  static void ResumeTime();
  static void HideScreen(const std::string& key);

private:
  Transform* Form() const;
  void SetAlphas(float alpha);
  // A real-time tween of a group's alpha.
  static TweenPtr Fade(CanvasGroup& group, float to, float seconds);
};

template <class Screen>
void BasePanel::RestartLevel() {
  // Time runs again first, whether or not the match can be paid for.
  ResumeTime();
  if (!PayForMatch()) return;
  ReloadLevel();
  HideScreen(ComponentType::Of<Screen>().name);
}

}  // namespace corvel
