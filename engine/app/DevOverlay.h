#pragma once
// The developer overlay, F3 to show or hide (hidden at start): an ImGui window with the real
// durations of the last frames as a plot, their average and worst in ms and the frame rate, the
// renderer's draws and culled renderers of the last frame, the live objects, and the switches for
// the colliders' outlines and the navigation mesh. The window loop measures the frames (the app
// layer may read the wall clock; the world never sees it) and has it drawn inside the GUI's ImGui
// frame.

#include <array>

namespace corvel {

class World;

class DevOverlay {
public:
  static constexpr int kFrames = 120;

  struct FrameStats {
    int frames = 0;  // measured, up to kFrames
    float averageMs = 0;
    float maxMs = 0;
    float fps = 0;  // from the average
  };

  bool Visible() const { return visible_; }
  void SetVisible(bool visible) { visible_ = visible; }
  void Toggle() { visible_ = !visible_; }

  // One frame's real duration.
  void AddFrameTime(float seconds);
  // Over the last kFrames frames.
  FrameStats Stats() const;

  // Inside an ImGui frame, with the world current; nothing while hidden.
  void Draw(World& world);

private:
  std::array<float, kFrames> frameMs_{};
  int next_ = 0;   // where the next frame time goes
  int count_ = 0;  // frame times held
  bool visible_ = false;
};

}  // namespace corvel
