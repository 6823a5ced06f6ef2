#pragma once
// The icon-size native advert canvas, in screen pixels (no scaler): a small card or, for icon
// type 2, a mini icon, placed at a screen edge or corner by the advert's icon record. Reports go
// to the host with the "icon_" prefix. The host can hide and show the whole group.

#include "game/platform/NativeAdCanvas.h"
#include "engine/math/Vector2.h"

namespace corvel {

class ADCanvasIconInfo : public NativeAdCanvas {
public:
  static constexpr int kSortOrder = 890;

  Ref<GameObject> Icon_NativeGroup;
  Ref<GameObject> Icon_miniAD;
  Ref<UIImage> Icon_miniAdImage;
  Ref<GameObject> Icon_miniAdCloseBtn;
  Ref<GameObject> Icon_miniAdCloseIcon;

  static ADCanvasIconInfo* Create(World& world);

  // Where an element of `size` goes for the icon record on a `screen` of that size: the anchor
  // (0 left / 1 right / 0.5; 1 top / 0 bottom / 0.5) and the offset of its centre from it (half
  // the element plus the record's offset, inwards from the edge), each offset's magnitude clamped
  // to the screen size minus half the element.
  static void Place(const QorIconAd& icon, Vector2 size, Vector2 screen, Vector2& anchor, Vector2& offset);

  void Fields(FieldVisitor& v) override;
  void showNativeAD(const QorNaviteAdData& data) override;
  void setIconShow(bool show) override;

protected:
  std::string ReportPrefix() const override { return "icon_"; }
  void BuildDefault() override;
  void Register(NativeAdCanvases& canvases, bool present) override;
  GameObject* ShownRoot() override { return Icon_NativeGroup.Get(); }

private:
  void PlaceElement(GameObject* element, const QorIconAd& icon);
};

}  // namespace corvel
