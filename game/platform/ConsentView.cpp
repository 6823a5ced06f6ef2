/*
 * Builds the first-run consent screen in code and wires it to the components that act on it. Awake
 * makes sure QPrivacyPolicy and QPPDetails exist, then Build creates two cards on one backdrop:
 * the summary with its exit and accept buttons, and the full policy in a scroll view, hidden at
 * first. Button clicks are handed to those two components, which are given their card objects to
 * work with. New policy text arrives through the details component's onText, and Update keeps the
 * scroll content as tall as that text.
 */
#include "game/platform/ConsentView.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIText.h"
#include "game/locale/LanguageManager.h"
#include "game/platform/HostUi.h"
#include "game/platform/QPPDetails.h"
#include "game/platform/QPrivacyPolicy.h"

namespace corvel {
namespace {

constexpr Vector2 kCentre{0.5f, 0.5f};
constexpr Color kBackdrop{0.06f, 0.08f, 0.12f, 1};
constexpr Color kGold{1, 0.8f, 0.3f, 1};
constexpr Color kSoft{0.86f, 0.89f, 0.95f, 1};
constexpr Color kLink{0.45f, 0.75f, 1, 1};
// Size of the visible text area. The content's minimum height and the scrollbar's place and length
// are derived from it, so they follow a change here.
constexpr Vector2 kViewport{680, 320};
constexpr float kPadding = 14;
constexpr float kHandle = 44;

bool Chinese() { return LanguageManager::CurrentLanguage() == Language::Chinese; }
std::string Say(const char* zh, const char* en) { return Chinese() ? zh : en; }

}  // namespace

const char* ConsentView::SummaryText(bool chinese) {
  return chinese ? "欢迎来到 Corvel！开始游戏之前，请阅读并同意我们的隐私政策。\n\n"
                   "本游戏只在您的电脑上保存设置、存档和游戏进度；除了您加入或创建的对战所需的网络数据，"
                   "没有任何个人数据离开您的电脑。我们不收集、不出售、不分享您的个人信息。"
                 : "Welcome to Corvel! Before you play, please read and accept our privacy policy.\n\n"
                   "The game keeps its settings, saves and progress on this computer only; no personal data "
                   "leaves it except the match traffic of the games you join or create. We do not collect, "
                   "sell or share personal information.";
}

// Components already on the object are reused, so values set on them beforehand survive. Both must
// exist before Build, which stores the cards and the scroll view in them.
void ConsentView::Awake() {
  policy = gameObject().GetComponent<QPrivacyPolicy>();
  if (!policy) policy = gameObject().AddComponent<QPrivacyPolicy>();
  details = gameObject().GetComponent<QPPDetails>();
  if (!details) details = gameObject().AddComponent<QPPDetails>();
  Build();
}

void ConsentView::Build() {
  GameObject& root = gameObject();
  // The root parts are added just where absent, so the view also works on an object that already
  // has its own canvas setup.
  if (!RectTransform::Of(root)) root.AddComponent<RectTransform>();
  if (!root.GetComponent<CanvasScaler>()) {
    auto* scaler = root.AddComponent<CanvasScaler>();
    scaler->followOrientation = true;
    scaler->referenceResolution = {1024, 576};
    scaler->landscapeMatch = 1;
    scaler->portraitMatch = 0;
  }
  if (!root.GetComponent<Canvas>()) root.AddComponent<Canvas>();

  HostUi::MakeFill(root, "Backdrop")->gameObject().AddComponent<UIImage>()->color = kBackdrop;

  // The summary: the consent question itself.
  UIImage* card = HostUi::MakeImage(root, "View", kCentre, {0, 0}, {760, 460}, HostUi::kWideCard);
  GameObject& v = card->gameObject();
  policy->view = &v;
  HostUi::MakeText(v, "Title", kCentre, {0, 190}, {680, 44}, Say("隐私政策", "Privacy policy"), 32,
                   TextAnchor::MiddleCenter, kGold);
  summary = HostUi::MakeText(v, "Summary", kCentre, {0, 50}, {660, 220}, SummaryText(Chinese()), 21,
                             TextAnchor::UpperLeft, kSoft);
  summary->lineSpacing = 1.3f;
  readButton = HostUi::MakeButton(v, "Read", kCentre, {0, -95}, {320, 44}, "",
                                  Say("阅读《隐私政策》全文", "Read the full privacy policy"), 22);
  // Zero alpha hides the button's image, leaving the coloured label to look like a link.
  readButton->gameObject().GetComponent<UIImage>()->color = Color{1, 1, 1, 0};
  HostUi::LabelOf(*readButton)->color = kLink;
  exitButton = HostUi::MakeButton(v, "Exit", kCentre, {-150, -175}, {220, 60}, HostUi::kGreyButton,
                                  Say("退出", "Exit"), 24);
  enterButton = HostUi::MakeButton(v, "Enter", kCentre, {150, -175}, {220, 60}, HostUi::kGreenButton,
                                   Say("同意并进入", "Agree and enter"), 24);

  // The policy text, from the host, in a scroll view.
  UIImage* page = HostUi::MakeImage(root, "Details", kCentre, {0, 0}, {760, 460}, HostUi::kWideCard);
  GameObject& d = page->gameObject();
  details->View = &d;
  // Shown when the host has no text of its own.
  if (details->contetText.empty()) details->contetText = SummaryText(Chinese());
  HostUi::MakeText(d, "Title", kCentre, {0, 195}, {680, 40}, Say("隐私政策", "Privacy policy"), 28,
                   TextAnchor::MiddleCenter, kGold);
  RectTransform* view = HostUi::MakeRect(d, "Viewport", kCentre, {0, 5}, kViewport);
  view->gameObject().AddComponent<UIImage>()->color = Color{0, 0, 0, 0.25f};
  view->gameObject().AddComponent<RectMask>();
  viewport_ = view;
  RectTransform* content = HostUi::MakeRect(view->gameObject(), "Content", {0, 1}, {0, 0}, {0, kViewport.y});
  // Together with the minimum anchor {0, 1} this stretches the content across the viewport's top
  // edge. The pivot at the top centre makes it grow downwards when Update raises its height, so
  // the first line stays in place.
  content->anchorMax = {1, 1};
  content->pivot = {0.5f, 1};
  content_ = content;
  // The negative size is an inset, given the stretched anchors set below: 14 on each side leaves
  // 680 - 28 = 652 units of width for the text.
  policyText = HostUi::MakeText(content->gameObject(), "Text", {0, 1}, {0, 0}, {-2 * kPadding, -2 * kPadding},
                                details->contetText, 19,
                                TextAnchor::UpperLeft, kSoft);
  RectTransform* textRect = policyText->rectTransform();
  textRect->anchorMax = {1, 1};
  textRect->anchorMin = {0, 0};
  textRect->pivot = {0.5f, 0.5f};
  policyText->lineSpacing = 1.25f;
  scroll = view->gameObject().AddComponent<ScrollRect>();
  scroll->content = content;
  scroll->viewport = view;
  scroll->horizontal = false;
  details->scrollView = scroll;
  // A scrollbar beside the text: where the reader is, and a handle to drag.
  UIImage* track = HostUi::MakeImage(d, "Scrollbar", kCentre, {kViewport.x / 2 + 14, 5}, {10, kViewport.y}, "",
                                     Color{1, 1, 1, 0.12f});
  auto* bar = track->gameObject().AddComponent<Slider>();
  // Bottom to top puts the high end of the slider at the top, matching a vertical scroll position
  // that is highest at the start of the text.
  bar->direction = SliderDirection::BottomToTop;
  RectTransform* area = HostUi::MakeFill(track->gameObject(), "SlidingArea");
  // The area is shortened by one handle height, 320 - 44 = 276, so half the handle can overhang at
  // either end and still stay within the track.
  area->sizeDelta = {0, -kHandle};
  UIImage* handle = HostUi::MakeImage(area->gameObject(), "Handle", kCentre, {0, 0}, {0, kHandle}, "", kLink);
  bar->handleRect = handle->rectTransform();
  bar->targetGraphic = handle;
  scroll->verticalScrollbar = bar;
  backButton = HostUi::MakeButton(d, "Back", kCentre, {0, -190}, {220, 56}, HostUi::kGreenButton,
                                  Say("返回", "Back"), 24);
  // The callback captures the text object instead of this view and tests it before each write.
  details->onText = [text = policyText](const std::string& value) {
    if (text) text->text = value;
  };
  // Hidden after it is fully built, so the summary card is what the player sees first.
  d.SetActive(false);

  // The handlers hold a Ref and test it, along with the component they call, so a click after
  // either is gone does nothing.
  const Ref<ConsentView> self(this);
  enterButton->onClick.Subscribe([self] {
    if (self && self->policy) self->policy->onEnter();
  });
  exitButton->onClick.Subscribe([self] {
    if (self && self->policy) self->policy->onExit();
  });
  readButton->onClick.Subscribe([self] {
    if (self && self->details) self->details->show();
  });
  backButton->onClick.Subscribe([self] {
    if (self && self->details) self->details->hide();
  });
}

// Checked on every update because the host's text can replace the first one at any time. Returns
// early if Build has not made the content and text yet.
void ConsentView::Update() {
  // The content is as tall as the text's last layout (at least the view), so the scroll view
  // knows how far it may go.
  if (!content_ || !policyText) return;
  // A text 500 high gives 500 + 28 = 528 and can scroll; one 100 high gives 128, which is raised
  // to the viewport's 320, leaving nothing to scroll.
  const float height = std::max(kViewport.y, policyText->PreferredHeight() + 2 * kPadding);
  if (content_->sizeDelta.y != height) content_->sizeDelta.y = height;
}

}  // namespace corvel
