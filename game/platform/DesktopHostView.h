#pragma once
// Draws the desktop host's cards on a canvas of their own, over every other canvas and kept
// across scene loads: the rewarded video (title, seconds left, a skip button), the house advert
// (picture and texts, a close button; a text alone in a scroll view), the quit question and the
// toasts. The canvas is made when the first card or toast appears. While a card is up a dim layer covers the screen, so a click
// meant for a card never reaches the game below; toasts let the pointer through. Everything runs
// on real time, so the cards work in a paused game. Texts follow the current language.

#include <array>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace corvel {

class Button;
class CanvasGroup;
class DesktopHost;
class ScrollRect;
class UIImage;
class UIText;

class DesktopHostView : public Component {
public:
  // In front of the game's panels and the advert canvases.
  static constexpr int kSortOrder = 1000;
  static constexpr size_t kToastSlots = 4;
  // The last part of a toast's life in which it fades out.
  static constexpr float kToastFade = 0.5f;

  // The persistent object with the view (the program's start-up does this once).
  static DesktopHostView* Create(World& world);

  void Update() override;
  void OnDestroy() override;

  // Null until the first card appeared.
  GameObject* CanvasObject() const { return canvas_.Get(); }

  // The built pieces, for tests and screenshots; empty before the canvas exists.
  Ref<GameObject> blocker, videoCard, houseCard, housePage, quitCard;
  Ref<UIText> videoTitle, videoCountdown, houseTitle, houseText, housePageText, quitText;
  Ref<ScrollRect> housePageScroll;
  Ref<UIImage> houseImage, videoBar;
  Ref<Button> videoSkip, houseClose, quitYes, quitNo;
  // The buttons' labels, kept so the per-frame refresh looks nothing up.
  Ref<UIText> videoSkipLabel, quitYesLabel, quitNoLabel;
  std::array<Ref<UIText>, kToastSlots> toastTexts;
  std::array<Ref<CanvasGroup>, kToastSlots> toastGroups;

private:
  void Build();
  void Sync(DesktopHost& host);

  Ref<GameObject> canvas_;
};

}  // namespace corvel
