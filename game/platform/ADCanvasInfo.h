#pragma once
// The full-size native advert canvas: the host's advert data in a card at the centre of the
// screen (title, pictures by creative type, source, action button, close area), on a canvas that
// keeps 576 units across the short side in either orientation. Reports show, click, download and
// close to the host with the advert's id.

#include "game/platform/NativeAdCanvas.h"

namespace corvel {

class ADCanvasInfo : public NativeAdCanvas {
public:
  // Under the desktop host's cards, over the game's panels.
  static constexpr int kSortOrder = 900;

  // A persistent canvas with the default layout.
  static ADCanvasInfo* Create(World& world);

  void Fields(FieldVisitor& v) override;
  void Start() override;

  void showNativeAD(const QorNaviteAdData& data) override;

protected:
  std::string ReportPrefix() const override { return ""; }
  void BuildDefault() override;
  void Register(NativeAdCanvases& canvases, bool present) override;
};

}  // namespace corvel
