#pragma once
// Where a world's immediate-mode interface goes: the ImGui backend draws it in the window over
// the world's frame; the null one (headless runs, tests) draws nothing and measures text in
// fixed cells. One frame: the components' labels are measured as they are made, then Draw.

#include <span>
#include <string_view>

#include "engine/math/Vector2.h"
#include "engine/ui/Gui.h"

namespace corvel {

class GuiBackend {
public:
  virtual ~GuiBackend() = default;
  // The size in pixels of `text` as a label draws it: its widest line by its line count.
  virtual Vector2 MeasureText(std::string_view text) = 0;
  // Draws the frame's labels over what the world drew.
  virtual void Draw(std::span<const GuiLabel> labels) = 0;
};

}  // namespace corvel
