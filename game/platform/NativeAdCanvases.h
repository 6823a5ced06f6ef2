#pragma once
// Where the receiver hands native adverts: the full-size and the icon-size advert canvas register
// here when they wake and leave when they go. With no canvas registered the receiver logs that the
// advert template is missing.

#include "game/platform/QorNaviteAdData.h"

namespace corvel {

class World;

class NativeAdView {
public:
  virtual ~NativeAdView() = default;
  virtual void showNativeAD(const QorNaviteAdData& data) = 0;
  // The host's close: hide and reset without reporting.
  virtual void onCallNativeClose() = 0;
  // The icon canvas's group; the full-size canvas ignores it.
  virtual void setIconShow(bool /*show*/) {}
};

struct NativeAdCanvases {
  NativeAdView* full = nullptr;
  NativeAdView* icon = nullptr;

  static NativeAdCanvases& Of(World& world);
};

}  // namespace corvel
