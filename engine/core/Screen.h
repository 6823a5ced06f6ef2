#pragma once
// The size of the screen the world draws to, in pixels. The window sets it; headless runs take
// it from the command line so overlays lay out as they would on a device.

namespace corvel {

struct Screen {
  int width = 1280;
  int height = 720;

  // A square screen counts as landscape, as the canvas scaler expects.
  bool IsLandscape() const { return width >= height; }

  static Screen& Get();
};

}  // namespace corvel
