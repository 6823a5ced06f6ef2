#include "game/platform/NativeAdCanvas.h"

#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIText.h"
#include "game/platform/ClientIdeSystem.h"

namespace corvel {
namespace {

void Hide(const Ref<GameObject>& object) {
  if (object) object->SetActive(false);
}
void Show(const Ref<GameObject>& object) {
  if (object) object->SetActive(true);
}
void Clear(const Ref<UIText>& text) {
  if (text) text->text.clear();
}

void OnClick(const Ref<GameObject>& object, std::function<void()> action) {
  if (!object) return;
  Button* button = object->GetComponent<Button>();
  if (!button) button = object->AddComponent<Button>();
  button->onClick.Subscribe(std::move(action));
}

}  // namespace

void NativeAdCanvas::CommonFields(FieldVisitor& v, const std::string& p) {
  v(p + "NativeAd", NativeAd);
  v(p + "AdImageGroup", AdImageGroup);
  v(p + "AdImage", AdImage);
  v(p + "AdTextGroup", AdTextGroup);
  v(p + "AdSmallGroup", AdSmallGroup);
  v(p + "AdSmallImage", AdSmallImage);
  v(p + "AdThreeGroup", AdThreeGroup);
  v(p + "AdThreeImages", AdThreeImages);
  v(p + "AdVideoGroup", AdVideoGroup);
  v(p + "Advideo", Advideo);
  v(p + "AdCloseBtn", AdCloseBtn);
  v(p + "AdCloseIcon", AdCloseIcon);
  v(p + "AdBtn", AdBtn);
  v(p + "AdBtnText", AdBtnText);
  v(p + "AdSourceText", AdSourceText);
  v(p + "AdTitle", AdTitle);
  v(p + "AdTextGroupBtn", AdTextGroupBtn);
  v(p + "AdCloseIconBtn", AdCloseIconBtn);
  v(p + "adId", adId);
}

void NativeAdCanvas::Awake() {
  if (!NativeAd) BuildDefault();
  WireButtons();
  ResetAdvert();
  if (GameObject* root = ShownRoot()) root->SetActive(false);
  Register(NativeAdCanvases::Of(world()), true);
}

void NativeAdCanvas::OnDestroy() { Register(NativeAdCanvases::Of(world()), false); }

void NativeAdCanvas::Update() { images_.Poll(); }

void NativeAdCanvas::WireButtons() {
  const Ref<NativeAdCanvas> self(this);
  auto call = [self](void (NativeAdCanvas::*action)()) {
    return [self, action] {
      if (self) (self.Get()->*action)();
    };
  };
  OnClick(AdBtn, call(&NativeAdCanvas::onNativeDownload));
  OnClick(AdCloseBtn, call(&NativeAdCanvas::clickNativeCloseBg));
  OnClick(AdCloseIcon, call(&NativeAdCanvas::onNativeClose));
  OnClick(AdTextGroup, call(&NativeAdCanvas::clickNativeTextGroup));
  for (const Ref<GameObject>* group : {&AdImageGroup, &AdSmallGroup, &AdThreeGroup})
    OnClick(*group, call(&NativeAdCanvas::clickNativeBtn));
  OnClick(AdVideoGroup, call(&NativeAdCanvas::Func));
}

void NativeAdCanvas::ResetAdvert() {
  images_.Cancel();
  Hide(AdImageGroup);
  Hide(AdSmallGroup);
  Hide(AdThreeGroup);
  Hide(AdVideoGroup);
  AdTextGroupBtn = false;
  AdCloseIconBtn = false;
  Clear(AdSourceText);
  Clear(AdBtnText);
  Clear(AdTitle);
  for (const Ref<UIImage>* image : {&AdImage, &AdSmallImage, &Advideo})
    if (*image) (*image)->sprite.clear();
  for (const Ref<UIImage>& image : AdThreeImages)
    if (image) image->sprite.clear();
  if (AdThreeGroup)
    if (auto* own = AdThreeGroup->GetComponent<UIImage>()) own->sprite.clear();
}

void NativeAdCanvas::ApplyClose(GameObject* closeButton, const QorADConfig& config) {
  if (closeButton) {
    if (RectTransform* rt = RectTransform::Of(*closeButton)) {
      rt->SetSize({static_cast<float>(config.closeBtnWidth), static_cast<float>(config.closeBtnHeight)});
      rt->anchoredPosition = {static_cast<float>(config.closePosX), -static_cast<float>(config.closePosY)};
    }
    if (auto* image = closeButton->GetComponent<UIImage>()) image->color = config.isTest ? kCloseTest : kCloseHidden;
  }
  AdTextGroupBtn = config.isTextBtn;
  AdCloseIconBtn = config.closeBgBtn;
}

void NativeAdCanvas::LoadPicture(const Ref<UIImage>& image, const std::string& url, const std::string& slot) {
  if (images_.Load(world(), image, url, ReportPrefix() + slot)) ++num;
}

bool NativeAdCanvas::FillPictures(const QorNaviteAdItem& item) {
  const std::string first = item.imgUrlList.empty() ? "" : item.imgUrlList.front();
  switch (item.creativeType) {
    case 2: case 3: case 4: case 102: case 103: case 104:
      if (first.empty()) return false;
      Show(AdImageGroup);
      LoadPicture(AdImage, first, "image");
      return true;
    case 6: case 9: case 106: case 109:
      if (first.empty()) return false;
      Show(AdVideoGroup);
      LoadPicture(Advideo, first, "video");
      return true;
    case 7: case 107:
      Show(AdSmallGroup);
      LoadPicture(AdSmallImage, first, "small");
      return true;
    case 8: case 108: {
      if (item.imgUrlList.empty()) return false;
      Show(AdThreeGroup);
      if (AdThreeGroup) LoadPicture(Ref<UIImage>(AdThreeGroup->GetComponent<UIImage>()), first, "three");
      for (size_t i = 0; i < item.imgUrlList.size() && i < AdThreeImages.size(); ++i)
        LoadPicture(AdThreeImages[i], item.imgUrlList[i], Str("three", i));
      return true;
    }
    default:  // 5, 105 and anything new: text only
      return true;
  }
}

void NativeAdCanvas::Report(const char* what) { ClientIdeSystem::Control(ReportPrefix() + what, adId); }

void NativeAdCanvas::clickNativeBtn() {
  LogInfo("点击广告");
  if (!adId.empty()) Report("reportAdClick");
}

void NativeAdCanvas::onNativeDownload() {
  LogInfo("点击下载按钮");
  if (!adId.empty()) Report("startDownload");
}

void NativeAdCanvas::clickNativeCloseBg() {
  LogInfo("点击关闭");
  // The close area counts as the advert when the host says so; otherwise it is the close button.
  if (AdCloseIconBtn) clickNativeBtn();
  else onNativeClose();
}

void NativeAdCanvas::clickNativeTextGroup() {
  LogInfo("点击文字");
  if (AdTextGroupBtn) clickNativeBtn();
}

void NativeAdCanvas::onNativeClose() {
  LogInfo("关闭广告");
  if (GameObject* root = ShownRoot()) root->SetActive(false);
  ResetAdvert();
  Report("reportAdclose");
}

void NativeAdCanvas::onCallNativeClose() {
  if (GameObject* root = ShownRoot()) root->SetActive(false);
  ResetAdvert();
}

void NativeAdCanvas::Func() { LogInfo("The desktop build plays no advert videos"); }

}  // namespace corvel
