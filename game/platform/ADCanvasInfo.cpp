/*
 * Shows the host's advert as one card in the middle of the screen. Start sets up the scaling,
 * BuildDefault creates the card and its widgets, and showNativeAD fills them from the first advert
 * in the list. Texts and the close area are set first, then the pictures decide whether the card
 * may appear. The advert's id is stored and the show reported only once the card is up.
 */
#include "game/platform/ADCanvasInfo.h"

#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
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

// Serves the log line in showNativeAD only; a config comes out as
// {"closeBgBtn":true,"isTest":false, and so on, ending with the four numbers of the close area.
std::string ConfigJson(const QorADConfig& c) {
  auto flag = [](bool b) { return b ? "true" : "false"; };
  return Str("{\"closeBgBtn\":", flag(c.closeBgBtn), ",\"isTest\":", flag(c.isTest), ",\"isTextBtn\":",
             flag(c.isTextBtn), ",\"closeBtnWidth\":", c.closeBtnWidth, ",\"closeBtnHeight\":", c.closeBtnHeight,
             ",\"closePosX\":", c.closePosX, ",\"closePosY\":", c.closePosY, "}");
}

}  // namespace

ADCanvasInfo* ADCanvasInfo::Create(World& world) {
  World::Scope scope(world);
  GameObject* go = world.CreateGameObject("ADCanvas");
  world.DontDestroyOnLoad(go);
  return go->AddComponent<ADCanvasInfo>();
}

void ADCanvasInfo::Fields(FieldVisitor& v) {
  Component::Fields(v);
  CommonFields(v, "");
}

void ADCanvasInfo::Start() {
  // Width in landscape, height in portrait: 576 units across the short side either way.
  CanvasScaler* scaler = gameObject().GetComponent<CanvasScaler>();
  if (!scaler) scaler = gameObject().AddComponent<CanvasScaler>();
  scaler->uiScaleMode = CanvasScaleMode::ScaleWithScreenSize;
  scaler->followOrientation = true;
  // On a screen whose short side is 1080 pixels, one unit is 1080 / 576 = 1.875 pixels, so the 440
  // unit card is 825 pixels wide in both orientations.
  scaler->referenceResolution = {1024, 576};
  scaler->landscapeMatch = 1;
  scaler->portraitMatch = 0;
}

void ADCanvasInfo::Register(NativeAdCanvases& canvases, bool present) {
  // Leaves the slot alone when another canvas has taken it since.
  if (present) canvases.full = this;
  else if (canvases.full == this) canvases.full = nullptr;
}

void ADCanvasInfo::BuildDefault() {
  GameObject& root = gameObject();
  if (!RectTransform::Of(root)) root.AddComponent<RectTransform>();
  if (!root.GetComponent<Canvas>()) root.AddComponent<Canvas>()->sortOrder = kSortOrder;

  // The card reaches from -165 to 165 vertically. The title takes 123 to 157, the pictures -85 to
  // 113 and the bottom row -153 to -103, so changing one height or offset means checking its
  // neighbours.
  UIImage* card = HostUi::MakeImage(root, "NativeAd", kCentre, {0, 0}, {440, 330}, HostUi::kNativeCard);
  GameObject& c = card->gameObject();
  NativeAd = &c;
  AdTitle = HostUi::MakeText(c, "AdTitle", kCentre, {0, 140}, {390, 34}, "", 22, TextAnchor::MiddleCenter, kInk);

  // The four picture groups are centred on the same point, as alternatives for one area;
  // FillPictures works on them when an advert arrives.
  AdImageGroup = &HostUi::MakeRect(c, "AdImageGroup", kCentre, {0, 14}, {352, 198})->gameObject();
  AdImage = HostUi::MakeImage(*AdImageGroup, "AdImage", kCentre, {0, 0}, {352, 198}, "");

  AdVideoGroup = &HostUi::MakeRect(c, "AdVideoGroup", kCentre, {0, 14}, {352, 198})->gameObject();
  Advideo = HostUi::MakeImage(*AdVideoGroup, "Advideo", kCentre, {0, 0}, {352, 198}, "");
  HostUi::MakeText(*AdVideoGroup, "Play", kCentre, {0, 0}, {80, 80}, "▶", 56, TextAnchor::MiddleCenter,
                   Color{1, 1, 1, 0.85f});

  AdSmallGroup = &HostUi::MakeRect(c, "AdSmallGroup", kCentre, {0, 14}, {150, 150})->gameObject();
  AdSmallImage = HostUi::MakeImage(*AdSmallGroup, "AdSmallImage", kCentre, {0, 0}, {150, 150}, "");

  UIImage* three = HostUi::MakeImage(c, "AdThreeGroup", kCentre, {0, 14}, {400, 198}, "", Color{1, 1, 1, 0.35f});
  AdThreeGroup = &three->gameObject();
  // Emptied first, so the list holds just the three images made here.
  AdThreeImages.clear();
  // Centres at -132, 0 and 132 with a width of 124 leave gaps of 8 and span 388 of the group's
  // 400.
  for (int i = 0; i < 3; ++i)
    AdThreeImages.emplace_back(HostUi::MakeImage(*AdThreeGroup, Str("AdThreeImage", i), kCentre,
                                                 {-132.0f + 132.0f * static_cast<float>(i), -30}, {124, 93}, ""));

  // The source text spans -200 to 60 and the button after it 60 to 200: they touch, so widening
  // either makes them overlap.
  UIImage* texts = HostUi::MakeImage(c, "AdTextGroup", kCentre, {-70, -128}, {260, 50}, "", kClear);
  AdTextGroup = &texts->gameObject();
  AdSourceText = HostUi::MakeText(*AdTextGroup, "AdSourceText", kCentre, {0, 0}, {260, 50}, "", 18,
                                  TextAnchor::MiddleLeft, kGreyInk);

  UIImage* action = HostUi::MakeImage(c, "AdBtn", kCentre, {130, -128}, {140, 46}, HostUi::kOrangeButton);
  AdBtn = &action->gameObject();
  AdBtnText = HostUi::MakeText(*AdBtn, "AdBtnText", kCentre, {0, 0}, {140, 46}, "", 20, TextAnchor::MiddleCenter);

  // The close area sits on the card's top-right corner; the host's offsets move it from there.
  UIImage* area = HostUi::MakeImage(c, "AdCloseBtn", {1, 1}, {0, 0}, {48, 48}, "", kCloseHidden);
  AdCloseBtn = &area->gameObject();
  AdCloseIcon = &HostUi::MakeImage(*AdCloseBtn, "AdCloseIcon", kCentre, {0, 0}, {32, 32}, HostUi::kClose)->gameObject();
}

void ADCanvasInfo::showNativeAD(const QorNaviteAdData& data) {
  ResetAdvert();
  LogInfo(data.ToJson() + "=================>>>>>>>>>>>");
  // The list must be checked before front() is called on it. Unlike the icon canvas, the card is
  // not hidden up front here, so each failing path hides it itself, and a new early return has to
  // do the same.
  if (data.code != 200 || data.adList.empty()) {
    if (NativeAd) NativeAd->SetActive(false);
    return;
  }
  const QorNaviteAdItem& item = data.adList.front();
  // Each widget is tested on its own, so a layout that lacks one still shows the others.
  if (AdSourceText) AdSourceText->text = item.source;
  if (AdBtnText) AdBtnText->text = item.clickBtnTxt;
  if (AdTitle) AdTitle->text = item.title;
  LogInfo(ConfigJson(data.config) + "============>希纳是");
  ApplyClose(AdCloseBtn.Get(), data.config);
  if (!FillPictures(item)) {
    if (NativeAd) NativeAd->SetActive(false);
    return;
  }
  if (NativeAd) NativeAd->SetActive(true);
  // Set before Report, which is given only the event's name, so the show goes out under this
  // advert's id.
  adId = item.adId;
  Report("reportAdShow");
}

}  // namespace corvel
