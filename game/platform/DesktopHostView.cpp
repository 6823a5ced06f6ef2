/*
 * Mirrors the desktop host's state onto a canvas, once per frame. Update finds the current host,
 * builds the widgets the first time there is something to show, and then lets Sync copy the state
 * into them. Data flows one way: button clicks do not touch the widgets but call the host, and the
 * changed state shows at the next Sync. The widgets are built once and afterwards only switched on
 * and off, so Build must have run before Sync.
 */
#include "game/platform/DesktopHostView.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIText.h"
#include "game/locale/LanguageManager.h"
#include "game/platform/DesktopHost.h"
#include "game/platform/HostUi.h"

namespace corvel {
namespace {

constexpr Vector2 kCentre{0.5f, 0.5f};
constexpr Color kDim{0, 0, 0, 0.55f};
constexpr Color kSoft{0.78f, 0.82f, 0.9f, 1};
constexpr Color kGold{1, 0.8f, 0.3f, 1};
// Card sizes are in the units of the scaled canvas, whose reference size is 1024 by 576. The wide
// card holds the 680 by 330 page view with 40 units left free on either side.
constexpr Vector2 kCardSize{560, 320};
constexpr Vector2 kWideCardSize{760, 460};
constexpr Vector2 kPageView{680, 330};

// Every language other than Chinese gets the English text. The language is read on each call, so a
// text follows a language change only if Sync sets it again.
std::string Say(const char* zh, const char* en) {
  return LanguageManager::CurrentLanguage() == Language::Chinese ? zh : en;
}

// Sync runs every frame, so text is written only when it differs; a null label is ignored.
void SetText(UIText* text, const std::string& value) {
  if (text && text->text != value) text->text = value;
}

// Compares with the object's own flag first, so a card that stays open is not activated again each
// frame.
void SetActive(const Ref<GameObject>& object, bool active) {
  if (object && object->ActiveSelf() != active) object->SetActive(active);
}

}  // namespace

// The object must outlive scene loads, or the first change of scene would take the view away.
DesktopHostView* DesktopHostView::Create(World& world) {
  World::Scope scope(world);
  GameObject* go = world.CreateGameObject("DesktopHostView");
  world.DontDestroyOnLoad(go);
  return go->AddComponent<DesktopHostView>();
}

// The canvas is a separate root object, not a child of this one, so it would stay behind if it
// were not destroyed here.
void DesktopHostView::OnDestroy() {
  if (canvas_) world().Destroy(canvas_.Get());
}

void DesktopHostView::Update() {
  DesktopHost* host = DesktopHost::Current();
  if (!host) return;
  if (!canvas_) {
    // Until one of these holds no canvas is made. Once built it is kept, and Sync must then run in
    // quiet frames too, since that is what hides a card after it closes.
    const bool anything = host->Video().open || host->House().open || host->QuitAsked() || !host->Toasts().empty();
    if (!anything) return;
    Build();
  }
  Sync(*host);
}

// Creates all the widgets with empty or first texts; Sync fills in the rest in the same Update.
// The click handlers capture nothing and look the host up when clicked, so they hold no pointer to
// a host that may be gone.
void DesktopHostView::Build() {
  Canvas* canvas = HostUi::MakeCanvas(world(), "DesktopHostCanvas", kSortOrder, true);
  GameObject& root = canvas->gameObject();
  world().DontDestroyOnLoad(&root);
  canvas_ = &root;

  // The dim layer takes every click that misses a card.
  RectTransform* dim = HostUi::MakeFill(root, "Blocker");
  dim->gameObject().AddComponent<UIImage>()->color = kDim;
  blocker = &dim->gameObject();

  // The house advert: a picture with its text beside it, or, for a text alone (the policy when
  // no page is set), a larger card with the text in a scroll view.
  {
    UIImage* card = HostUi::MakeImage(root, "HouseCard", kCentre, {0, 0}, kCardSize, HostUi::kCard);
    GameObject& c = card->gameObject();
    houseCard = &c;
    // Title and close button are anchored to the card's top edge, so they keep their place there
    // when Sync switches the card between 320 and 460 units high.
    houseTitle = HostUi::MakeText(c, "Title", {0.5f, 1}, {0, -42}, {480, 40}, "", 26, TextAnchor::MiddleCenter, kGold);
    // Picture and text share the 560 wide card: the picture spans x from -118 - 136 = -254 to 18,
    // the text from 142 - 115 = 27 to 257, which leaves a gap of 9.
    houseImage = HostUi::MakeImage(c, "Picture", kCentre, {-118, -22}, {272, 153}, "");
    houseText = HostUi::MakeText(c, "Text", kCentre, {142, -22}, {230, 200}, "", 19, TextAnchor::MiddleLeft, kSoft);
    RectTransform* view = HostUi::MakeRect(c, "Page", kCentre, {0, -22}, kPageView);
    view->gameObject().AddComponent<UIImage>()->color = Color{0, 0, 0, 0.25f};
    view->gameObject().AddComponent<RectMask>();
    housePage = &view->gameObject();
    // Anchored along the view's top edge with its pivot at the top: it takes the view's width, and
    // extra height grows downwards, so the first line stays at the top.
    RectTransform* content = HostUi::MakeRect(view->gameObject(), "Content", {0, 1}, {0, 0}, {0, kPageView.y});
    content->anchorMax = {1, 1};
    content->pivot = {0.5f, 1};
    // The anchors set below stretch the text over the content, so the size of -28 is an inset: 14
    // units on each side. Sync adds the same 28 back when it works out the height.
    housePageText = HostUi::MakeText(content->gameObject(), "Text", kCentre, {0, 0}, {-28, -28}, "", 19,
                                     TextAnchor::UpperLeft, kSoft);
    housePageText->rectTransform()->anchorMin = {0, 0};
    housePageText->rectTransform()->anchorMax = {1, 1};
    housePageText->lineSpacing = 1.25f;
    housePageScroll = view->gameObject().AddComponent<ScrollRect>();
    housePageScroll->content = content;
    housePageScroll->viewport = view;
    housePageScroll->horizontal = false;
    houseClose = HostUi::MakeButton(c, "Close", {1, 1}, {-24, -24}, {48, 48}, HostUi::kClose, "");
    houseClose->onClick.Subscribe([] {
      if (DesktopHost* host = DesktopHost::Current()) host->CloseHouse();
    });
  }

  // The rewarded video.
  {
    UIImage* card = HostUi::MakeImage(root, "VideoCard", kCentre, {0, 0}, {560, 320}, HostUi::kCard);
    GameObject& c = card->gameObject();
    videoCard = &c;
    videoTitle = HostUi::MakeText(c, "Title", kCentre, {0, 108}, {500, 44}, "", 30, TextAnchor::MiddleCenter, kGold);
    videoCountdown =
        HostUi::MakeText(c, "Countdown", kCentre, {0, 24}, {500, 70}, "", 28, TextAnchor::MiddleCenter);
    UIImage* track = HostUi::MakeImage(c, "Track", kCentre, {0, -36}, {440, 14}, "", Color{1, 1, 1, 0.15f});
    UIImage* bar = HostUi::MakeImage(track->gameObject(), "Bar", kCentre, {0, 0}, {440, 14}, "", kGold);
    bar->type = ImageType::Filled;
    // The bar only shows progress, so the pointer ignores it.
    bar->raycastTarget = false;
    videoBar = bar;
    videoSkip = HostUi::MakeButton(c, "Skip", kCentre, {0, -106}, {240, 60}, HostUi::kGreyButton,
                                   Say("跳过（无奖励）", "Skip (no reward)"), 22);
    videoSkipLabel = HostUi::LabelOf(*videoSkip);
    videoSkip->onClick.Subscribe([] {
      if (DesktopHost* host = DesktopHost::Current()) host->CloseVideo();
    });
  }

  // The quit question.
  {
    UIImage* card = HostUi::MakeImage(root, "QuitCard", kCentre, {0, 0}, {560, 320}, HostUi::kCard);
    GameObject& c = card->gameObject();
    quitCard = &c;
    quitText = HostUi::MakeText(c, "Question", kCentre, {0, 50}, {500, 120}, "", 30, TextAnchor::MiddleCenter);
    quitYes = HostUi::MakeButton(c, "Yes", kCentre, {-120, -90}, {200, 60}, HostUi::kOrangeButton, Say("退出", "Quit"));
    quitNo = HostUi::MakeButton(c, "No", kCentre, {120, -90}, {200, 60}, HostUi::kGreenButton, Say("取消", "Cancel"));
    quitYesLabel = HostUi::LabelOf(*quitYes);
    quitNoLabel = HostUi::LabelOf(*quitNo);
    quitYes->onClick.Subscribe([] {
      if (DesktopHost* host = DesktopHost::Current()) host->ConfirmQuit();
    });
    quitNo->onClick.Subscribe([] {
      if (DesktopHost* host = DesktopHost::Current()) host->CancelQuit();
    });
  }

  // Toasts: newest at the bottom, older ones above it; the pointer goes through them.
  for (size_t i = 0; i < kToastSlots; ++i) {
    // Slot 0 sits 70 units above the bottom edge and each further slot 64 higher: 70, 134, 198,
    // 262. With a height of 56 that leaves 8 units between toasts.
    UIImage* back = HostUi::MakeImage(root, "Toast", {0.5f, 0}, {0, 70 + 64.0f * static_cast<float>(i)}, {520, 56},
                                      HostUi::kToast);
    // Both the image and its group are kept out of pointer hits, so a toast over a game button
    // does not block it.
    back->raycastTarget = false;
    toastGroups[i] = back->gameObject().AddComponent<CanvasGroup>();
    toastGroups[i]->blocksRaycasts = false;
    toastTexts[i] = HostUi::MakeText(back->gameObject(), "Text", kCentre, {0, 0}, {496, 52}, "", 20,
                                     TextAnchor::MiddleCenter);
  }
}

// Expects the built canvas, as several widgets are used without a null check. The cards are
// handled independently of each other, so more than one may be open at a time.
void DesktopHostView::Sync(DesktopHost& host) {
  const DesktopHost::VideoCard& video = host.Video();
  const DesktopHost::Card& house = host.House();
  const bool quit = host.QuitAsked();
  // Toasts are left out on purpose of this test: a toast alone must not dim the screen or block
  // the game.
  SetActive(blocker, video.open || house.open || quit);

  SetActive(houseCard, house.open);
  if (house.open) {
    SetText(houseTitle.Get(), house.title);
    // The image path alone decides the layout. With one, picture and side text show on the small
    // card; without one, the scroll page shows on the wide card.
    const bool picture = !house.image.empty();
    SetActive(Ref<GameObject>(&houseImage->gameObject()), picture);
    SetActive(Ref<GameObject>(&houseText->gameObject()), picture);
    SetActive(housePage, !picture);
    auto* card = houseCard->GetComponent<UIImage>();
    const char* sprite = picture ? HostUi::kCard : HostUi::kWideCard;
    if (card->sprite != sprite) card->sprite = sprite;
    RectTransform::Of(*houseCard)->sizeDelta = picture ? kCardSize : kWideCardSize;
    if (picture) {
      if (houseImage->sprite != house.image) houseImage->sprite = house.image;
      SetText(houseText.Get(), house.text);
    } else {
      if (housePageText->text != house.text) {
        housePageText->text = house.text;
        // Back to the top only when the text changes; doing it every frame would undo the player's
        // scrolling.
        housePageScroll->SetVerticalNormalizedPosition(1);
      }
      // As tall as the text's last layout, so the scroll view knows how far it may go.
      RectTransform* content = housePageScroll->content.Get();
      // Never shorter than the view. A text 200 high gives max(330, 228) = 330 and has nothing to
      // scroll; one 500 high gives 528, which leaves 198 units to scroll.
      const float height = std::max(kPageView.y, housePageText->PreferredHeight() + 28);
      if (content && content->sizeDelta.y != height) content->sizeDelta.y = height;
    }
  }

  SetActive(videoCard, video.open);
  if (video.open) {
    SetText(videoTitle.Get(), Say("激励视频", "Rewarded video"));
    // Rounded up, so 2.1 seconds left reads 3 and the count does not show 0 while time remains.
    const int seconds = std::max(0, static_cast<int>(std::ceil(video.secondsLeft)));
    SetText(videoCountdown.Get(), LanguageManager::CurrentLanguage() == Language::Chinese
                                      ? Str(seconds, " 秒后获得奖励")
                                      : Str("Reward in ", seconds, " s"));
    const float total = host.GetSettings().videoSeconds;
    // The bar empties as time passes: 1.5 of 3 seconds left fills half. The test for a positive
    // total avoids dividing by a configured length of 0.
    if (UIImage* bar = videoBar.Get()) bar->fillAmount = total > 0 ? std::clamp(video.secondsLeft / total, 0.0f, 1.0f) : 0;
    SetText(videoSkipLabel.Get(), Say("跳过（无奖励）", "Skip (no reward)"));
  }

  SetActive(quitCard, quit);
  if (quit) {
    SetText(quitText.Get(), Say("确定要退出游戏吗？", "Quit the game?"));
    SetText(quitYesLabel.Get(), Say("退出", "Quit"));
    SetText(quitNoLabel.Get(), Say("取消", "Cancel"));
  }

  const auto& toasts = host.Toasts();
  for (size_t i = 0; i < kToastSlots; ++i) {
    const bool shown = i < toasts.size();
    SetActive(Ref<GameObject>(&toastGroups[i]->gameObject()), shown);
    if (!shown) continue;
    // The host appends new toasts at the back, so slot 0 takes the last one. With three toasts,
    // slots 0, 1 and 2 show entries 2, 1 and 0, and slot 3 is hidden.
    const DesktopHost::Toast& toast = toasts[toasts.size() - 1 - i];
    SetText(toastTexts[i].Get(), toast.text);
    // Fully opaque until kToastFade seconds remain, then fading in step with the time: 0.25 of 0.5
    // seconds left gives an alpha of 0.5.
    toastGroups[i]->alpha = std::clamp(toast.secondsLeft / kToastFade, 0.0f, 1.0f);
  }
}

}  // namespace corvel
