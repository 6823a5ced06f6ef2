/*
 * Turns a screen size into the scale of a canvas. ScaleFor asks Settings for the reference and
 * match in force, then blends the width and height ratios in log space. Neither stores anything,
 * so a changed field counts from the next call.
 */
#include "engine/ui/CanvasScaler.h"

#include <algorithm>
#include <cmath>

#include "engine/core/EnumNames.h"
#include "engine/core/FieldVisitor.h"

namespace corvel {

namespace {
constexpr EnumNames<CanvasScaleMode, 2> kModeNames{{{CanvasScaleMode::ConstantPixelSize, "ConstantPixelSize"},
                                                    {CanvasScaleMode::ScaleWithScreenSize, "ScaleWithScreenSize"}}};
}  // namespace

void Visit(FieldVisitor& v, std::string_view name, CanvasScaleMode& mode) {
  VisitEnumByName(v, name, mode, kModeNames, "scale mode");
}

void CanvasScaler::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v("uiScaleMode", uiScaleMode);
  v("scaleFactor", scaleFactor);
  v("referenceResolution", referenceResolution);
  v("matchWidthOrHeight", matchWidthOrHeight);
  v("followOrientation", followOrientation);
  v("landscapeMatch", landscapeMatch);
  v("portraitMatch", portraitMatch);
}

void CanvasScaler::Settings(float screenWidth, float screenHeight, Vector2& reference, float& match) const {
  reference = referenceResolution;
  match = matchWidthOrHeight;
  if (!followOrientation) return;
  // The sides are sorted first, so a reference entered as 576 × 1024 works the same as 1024 × 576.
  const float longSide = std::max(referenceResolution.x, referenceResolution.y);
  const float shortSide = std::min(referenceResolution.x, referenceResolution.y);
  // A square screen counts as landscape.
  if (screenWidth >= screenHeight) {
    reference = {longSide, shortSide};
    match = landscapeMatch;
  } else {
    reference = {shortSide, longSide};
    match = portraitMatch;
  }
}

float CanvasScaler::ScaleFor(float screenWidth, float screenHeight) const {
  if (uiScaleMode == CanvasScaleMode::ConstantPixelSize) return scaleFactor > 0 ? scaleFactor : 1;
  Vector2 reference;
  float match = 0;
  Settings(screenWidth, screenHeight, reference, match);
  // The divisions and logarithms below need positive sizes, so a zero-sized screen or reference
  // gives scale 1.
  if (reference.x <= 0 || reference.y <= 0 || screenWidth <= 0 || screenHeight <= 0) return 1;
  match = std::clamp(match, 0.0f, 1.0f);
  // With an 800 × 600 reference, a 1600 × 600 screen gives logs 1 and 0, so match 0.5 yields
  // 2^0.5, about 1.41.
  const float logWidth = std::log2(screenWidth / reference.x);
  const float logHeight = std::log2(screenHeight / reference.y);
  return std::exp2(logWidth + (logHeight - logWidth) * match);
}

}  // namespace corvel
