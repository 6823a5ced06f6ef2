#pragma once
// Draws a model into an icon: orthographic, seen along +z after the view rotation, fitted into
// the square with a margin, faces flat-lit by one light from the upper left, drawn at four
// samples per pixel each way, then ringed with a light outline on a transparent background.

#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/render/Image.h"
#include "tools/icongen/IconModel.h"

namespace corvel::icongen {

struct IconStyle {
  int size = 128;
  int margin = 8;             // pixels kept free on every side (the outline lies in it)
  float outlineRadius = 2.5f;  // pixels
  Color outline{0.93f, 0.91f, 0.85f, 1};
  float ambient = 0.58f;  // share of a face's colour it keeps facing away from the light
};

// The view: the model turned by `yaw` about up, then `pitch` about right (negative looks down
// on its top), then `tilt` about the view axis (positive turns +x towards +y on screen).
struct IconView {
  float yaw = 0;
  float pitch = 0;
  float tilt = 0;
  Quaternion Rotation() const;
};

Image DrawIcon(const IconModel& model, const IconView& view, const IconStyle& style = {});

}  // namespace corvel::icongen
