#pragma once
// What the two native advert canvases share: the advert's widgets, the reset, the close-area
// settings, the picture rules by creative type, the downloads and the player's actions with their
// reports to the host. Each canvas builds its own default layout when its scene gives it none,
// registers with NativeAdCanvases while it lives, and reports under its own prefix ("" for the
// full-size canvas, "icon_" for the icon-size one).

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Color.h"
#include "game/platform/AdImageLoader.h"
#include "game/platform/NativeAdCanvases.h"

namespace corvel {

class Button;
class RectTransform;
class UIImage;
class UIText;

class NativeAdCanvas : public Component, public NativeAdView {
public:
  // The close area's colour: tinted for a test build, invisible otherwise.
  static constexpr Color kCloseTest{0, 1, 34.0f / 255, 120.0f / 255};
  static constexpr Color kCloseHidden{0, 1, 34.0f / 255, 0};

  Ref<GameObject> NativeAd;
  Ref<GameObject> AdImageGroup;
  Ref<UIImage> AdImage;
  Ref<GameObject> AdTextGroup;
  Ref<GameObject> AdSmallGroup;
  Ref<UIImage> AdSmallImage;
  Ref<GameObject> AdThreeGroup;
  std::vector<Ref<UIImage>> AdThreeImages;
  Ref<GameObject> AdVideoGroup;
  Ref<UIImage> Advideo;
  Ref<GameObject> AdCloseBtn;
  Ref<GameObject> AdCloseIcon;
  Ref<GameObject> AdBtn;
  Ref<UIText> AdBtnText;
  Ref<UIText> AdSourceText;
  Ref<UIText> AdTitle;
  bool AdTextGroupBtn = false;
  bool AdCloseIconBtn = false;
  std::string adId;
  int num = 0;  // image downloads started

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

  void onCallNativeClose() override;

  // The player's actions.
  void clickNativeBtn();
  void onNativeDownload();
  void clickNativeCloseBg();
  void clickNativeTextGroup();
  void onNativeClose();
  // The video group's player; the desktop build has none and only says so.
  void Func();

  // Downloads in flight (tests wait for them).
  size_t PendingDownloads() const { return images_.Pending(); }

protected:
  // The fields under `prefix` ("Icon_" for the icon canvas).
  void CommonFields(FieldVisitor& v, const std::string& prefix);
  // "" or "icon_".
  virtual std::string ReportPrefix() const = 0;
  // Makes the widgets when the scene gave none, and wires the buttons.
  virtual void BuildDefault() = 0;
  virtual void Register(NativeAdCanvases& canvases, bool present) = 0;

  // Hides the picture groups, clears the texts, pictures and click flags.
  void ResetAdvert();
  // Size and place a close area, and the click flags from the config.
  void ApplyClose(GameObject* closeButton, const QorADConfig& config);
  // Fills the picture groups by the creative type; false when the advert is not to be shown.
  bool FillPictures(const QorNaviteAdItem& item);
  // Starts a picture; counts the downloads.
  void LoadPicture(const Ref<UIImage>& image, const std::string& url, const std::string& slot);
  void Report(const char* what);
  // Hooks the standard widgets' buttons to the actions.
  void WireButtons();
  // The object a close or show acts on: the advert's root (the icon canvas's group).
  virtual GameObject* ShownRoot() { return NativeAd.Get(); }

  AdImageLoader images_;
};

}  // namespace corvel
