#pragma once
// How big a canvas unit is on screen. With ScaleWithScreenSize the canvas keeps a reference
// resolution's proportions: scale = 2^lerp(log2(screen w / ref w), log2(screen h / ref h), match),
// so match 0 follows the width, 1 the height, and between them the logarithmic average.
// followOrientation picks the reference and the match by the screen's orientation: landscape
// takes the reference with its long side across and landscapeMatch, portrait the reference turned
// upright and portraitMatch (1024 × 576 with 1 and 576 × 1024 with 0 both scale the short side to
// 576 units).

#include "engine/core/Component.h"
#include <string_view>

#include "engine/math/Vector2.h"

namespace corvel {

enum class CanvasScaleMode { ConstantPixelSize, ScaleWithScreenSize };

class CanvasScaler : public Component {
public:
  CanvasScaleMode uiScaleMode = CanvasScaleMode::ScaleWithScreenSize;
  // Of ConstantPixelSize.
  float scaleFactor = 1;
  Vector2 referenceResolution{800, 600};
  float matchWidthOrHeight = 0;
  bool followOrientation = false;
  float landscapeMatch = 1;
  float portraitMatch = 0;

  void Fields(FieldVisitor& v) override;

  // For a screen of this size, in pixels.
  float ScaleFor(float screenWidth, float screenHeight) const;
  // The reference and match in force on such a screen.
  void Settings(float screenWidth, float screenHeight, Vector2& reference, float& match) const;
};

void Visit(FieldVisitor& v, std::string_view name, CanvasScaleMode& mode);

}  // namespace corvel
