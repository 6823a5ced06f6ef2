/*
 * Builds and fills a small advert that sits at a screen edge, corner or centre. BuildDefault lays
 * out two alternatives under one group, a card and a mini icon; showNativeAD hides both, positions
 * both from the icon record, then shows the one its type selects and reports it. PlaceElement
 * measures the element and its root canvas and leaves the arithmetic to the static Place. The
 * group's own active flag is the host's switch over whichever alternative is showing.
 */
#include "game/platform/ADCanvasIconInfo.h"

#include <algorithm>
#include <cmath>

#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIText.h"
#include "game/platform/HostUi.h"

namespace corvel {
namespace {

constexpr Vector2 kCentre{0.5f, 0.5f};
constexpr Color kInk{0.12f, 0.14f, 0.18f, 1};
constexpr Color kGreyInk{0.4f, 0.43f, 0.5f, 1};
constexpr Color kClear{1, 1, 1, 0};

float Clamp(float offset, float screen, float size) {
  // A 260 wide element on an 800 wide screen gets a limit of 670, where its far side just touches
  // the opposite edge. The floor of 0 matters for elements over twice the screen size: a negative
  // limit would pass std::clamp a low bound above its high bound, which is undefined.
  const float limit = std::max(0.0f, screen - size / 2);
  return std::clamp(offset, -limit, limit);
}

}  // namespace

ADCanvasIconInfo* ADCanvasIconInfo::Create(World& world) {
  World::Scope scope(world);
  GameObject* go = world.CreateGameObject("ADIconCanvas");
  world.DontDestroyOnLoad(go);
  return go->AddComponent<ADCanvasIconInfo>();
}

// For a 260 wide element, "left" with horizontal_num 10 gives anchor 0 and offset 130 + 10 = 140,
// and "right" gives anchor 1 and -140. Any other word counts as centred, and the number is then
// the plain offset from the middle.
void ADCanvasIconInfo::Place(const QorIconAd& icon, Vector2 size, Vector2 screen, Vector2& anchor, Vector2& offset) {
  const float halfW = size.x / 2, halfH = size.y / 2;
  const float h = static_cast<float>(icon.horizontal_num), v = static_cast<float>(icon.vertical_num);
  if (icon.horizontal == "left") {
    anchor.x = 0;
    offset.x = halfW + h;
  } else if (icon.horizontal == "right") {
    anchor.x = 1;
    offset.x = -(halfW + h);
  } else {
    anchor.x = 0.5f;
    offset.x = h;
  }
  // Offsets grow upwards, so moving inwards from the top edge is negative and from the bottom edge
  // positive.
  if (icon.vertical == "top") {
    anchor.y = 1;
    offset.y = -(halfH + v);
  } else if (icon.vertical == "bottom") {
    anchor.y = 0;
    offset.y = halfH + v;
  } else {
    anchor.y = 0.5f;
    offset.y = v;
  }
  offset.x = Clamp(offset.x, screen.x, size.x);
  offset.y = Clamp(offset.y, screen.y, size.y);
}

void ADCanvasIconInfo::Fields(FieldVisitor& v) {
  Component::Fields(v);
  CommonFields(v, "Icon_");
  v("Icon_NativeGroup", Icon_NativeGroup);
  v("Icon_miniAD", Icon_miniAD);
  v("Icon_miniAdImage", Icon_miniAdImage);
  v("Icon_miniAdCloseBtn", Icon_miniAdCloseBtn);
  v("Icon_miniAdCloseIcon", Icon_miniAdCloseIcon);
}

void ADCanvasIconInfo::Register(NativeAdCanvases& canvases, bool present) {
  // Clears the slot only while it still points here, so a canvas leaving late does not unregister
  // its successor.
  if (present) canvases.icon = this;
  else if (canvases.icon == this) canvases.icon = nullptr;
}

void ADCanvasIconInfo::BuildDefault() {
  GameObject& root = gameObject();
  if (!RectTransform::Of(root)) root.AddComponent<RectTransform>();
  if (!root.GetComponent<Canvas>()) root.AddComponent<Canvas>()->sortOrder = kSortOrder;

  // The card and the mini icon both hang under this group, so setIconShow can hide either without
  // touching their own active flags.
  RectTransform* group = HostUi::MakeFill(root, "Icon_NativeGroup");
  Icon_NativeGroup = &group->gameObject();
  GameObject& g = *Icon_NativeGroup;

  UIImage* card = HostUi::MakeImage(g, "Icon_NativeAd", kCentre, {0, 0}, {260, 200}, HostUi::kNativeCard);
  GameObject& c = card->gameObject();
  NativeAd = &c;
  AdTitle = HostUi::MakeText(c, "Icon_AdTitle", kCentre, {0, 80}, {230, 28}, "", 17, TextAnchor::MiddleCenter, kInk);
  // The single image, video, small and three-picture groups share the centre {0, 2}, because they
  // are alternatives for the same space between title and source text.
  AdImageGroup = &HostUi::MakeRect(c, "Icon_AdImageGroup", kCentre, {0, 2}, {208, 117})->gameObject();
  AdImage = HostUi::MakeImage(*AdImageGroup, "Icon_AdImage", kCentre, {0, 0}, {208, 117}, "");
  AdVideoGroup = &HostUi::MakeRect(c, "Icon_AdVideoGroup", kCentre, {0, 2}, {208, 117})->gameObject();
  Advideo = HostUi::MakeImage(*AdVideoGroup, "Icon_Advideo", kCentre, {0, 0}, {208, 117}, "");
  AdSmallGroup = &HostUi::MakeRect(c, "Icon_AdSmallGroup", kCentre, {0, 2}, {110, 110})->gameObject();
  AdSmallImage = HostUi::MakeImage(*AdSmallGroup, "Icon_AdSmallImage", kCentre, {0, 0}, {110, 110}, "");
  UIImage* three = HostUi::MakeImage(c, "Icon_AdThreeGroup", kCentre, {0, 2}, {236, 117}, "", Color{1, 1, 1, 0.35f});
  AdThreeGroup = &three->gameObject();
  AdThreeImages.clear();
  // Centres at -78, 0 and 78 with a width of 72 leave gaps of 6 and span 228 of the group's 236.
  for (int i = 0; i < 3; ++i)
    AdThreeImages.emplace_back(HostUi::MakeImage(*AdThreeGroup, Str("Icon_AdThreeImage", i), kCentre,
                                                 {-78.0f + 78.0f * static_cast<float>(i), -16}, {72, 54}, ""));
  UIImage* texts = HostUi::MakeImage(c, "Icon_AdTextGroup", kCentre, {0, -80}, {230, 30}, "", kClear);
  AdTextGroup = &texts->gameObject();
  AdSourceText = HostUi::MakeText(*AdTextGroup, "Icon_AdSourceText", kCentre, {0, 0}, {230, 30}, "", 15,
                                  TextAnchor::MiddleLeft, kGreyInk);
  UIImage* area = HostUi::MakeImage(c, "Icon_AdCloseBtn", {1, 1}, {0, 0}, {40, 40}, "", kCloseHidden);
  AdCloseBtn = &area->gameObject();
  area->rectTransform()->pivot = {1, 1};
  AdCloseIcon =
      &HostUi::MakeImage(*AdCloseBtn, "Icon_AdCloseIcon", kCentre, {0, 0}, {28, 28}, HostUi::kClose)->gameObject();

  UIImage* mini = HostUi::MakeImage(g, "Icon_miniAD", kCentre, {0, 0}, {100, 100}, "", kClear);
  Icon_miniAD = &mini->gameObject();
  Icon_miniAdImage = HostUi::MakeImage(*Icon_miniAD, "Icon_miniAdImage", kCentre, {0, 0}, {100, 100}, "");
  UIImage* miniArea = HostUi::MakeImage(*Icon_miniAD, "Icon_miniAdCloseBtn", {1, 1}, {0, 0}, {32, 32}, "", kCloseHidden);
  Icon_miniAdCloseBtn = &miniArea->gameObject();
  // Inside the icon's corner: at a screen edge a close button centred on the corner is cut off.
  miniArea->rectTransform()->pivot = {1, 1};
  Icon_miniAdCloseIcon = &HostUi::MakeImage(*Icon_miniAdCloseBtn, "Icon_miniAdCloseIcon", kCentre, {0, 0}, {24, 24},
                                            HostUi::kClose)
                              ->gameObject();

  // The mini icon's own widgets act as the card's do.
  const Ref<ADCanvasIconInfo> self(this);
  // The handlers hold a Ref and test it before use, so a click that comes after this canvas is
  // gone does nothing.
  Icon_miniAdImage->gameObject().AddComponent<Button>()->onClick.Subscribe([self] {
    if (self) self->clickNativeBtn();
  });
  Icon_miniAdCloseBtn->AddComponent<Button>()->onClick.Subscribe([self] {
    if (self) self->clickNativeCloseBg();
  });
  Icon_miniAdCloseIcon->AddComponent<Button>()->onClick.Subscribe([self] {
    if (self) self->onNativeClose();
  });
}

void ADCanvasIconInfo::PlaceElement(GameObject* element, const QorIconAd& icon) {
  if (!element) return;
  RectTransform* rt = RectTransform::Of(*element);
  Canvas* canvas = rt ? rt->RootCanvas() : nullptr;
  if (!canvas) return;
  Vector2 anchor, offset;
  // Place returns the offset of the element's centre, which is why the pivot is forced to the
  // middle below. Both anchors get the same point, so the element keeps its size instead of
  // stretching with the canvas.
  Place(icon, rt->rect().size(), canvas->Size(), anchor, offset);
  rt->anchorMin = rt->anchorMax = anchor;
  rt->pivot = {0.5f, 0.5f};
  rt->anchoredPosition = offset;
}

void ADCanvasIconInfo::showNativeAD(const QorNaviteAdData& data) {
  ResetAdvert();
  // Both alternatives are hidden before any check, so the early returns below leave no earlier
  // advert on screen.
  if (NativeAd) NativeAd->SetActive(false);
  if (Icon_miniAD) Icon_miniAD->SetActive(false);
  if (Icon_miniAdImage) Icon_miniAdImage->sprite.clear();
  if (data.code != 200 || data.adList.empty()) return;
  const QorNaviteAdItem& item = data.adList.front();
  if (AdSourceText) AdSourceText->text = item.source;
  if (AdTitle) AdTitle->text = item.title;
  PlaceElement(NativeAd.Get(), data.icon);
  PlaceElement(Icon_miniAD.Get(), data.icon);

  if (data.icon.type == 2) {
    ApplyClose(Icon_miniAdCloseBtn.Get(), data.config);
    // The advert's icon comes first, then its first listed picture, then nothing: an empty icon
    // with the list {"b.png", "c.png"} gives "b.png".
    const std::string url = !item.icon.empty() ? item.icon : item.imgUrlList.empty() ? "" : item.imgUrlList.front();
    LoadPicture(Icon_miniAdImage, url, "mini");
    if (Icon_miniAD) Icon_miniAD->SetActive(true);
  } else {
    ApplyClose(AdCloseBtn.Get(), data.config);
    // Without usable pictures the card stays hidden and no show is reported.
    if (!FillPictures(item)) return;
    if (NativeAd) NativeAd->SetActive(true);
  }
  // A new advert brings the group back even if the host had hidden it with setIconShow.
  if (Icon_NativeGroup) Icon_NativeGroup->SetActive(true);
  adId = item.adId;
  Report("reportAdShow");
}

void ADCanvasIconInfo::setIconShow(bool show) {
  if (Icon_NativeGroup) Icon_NativeGroup->SetActive(show);
}

}  // namespace corvel
