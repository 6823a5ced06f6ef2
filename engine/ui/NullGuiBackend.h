#pragma once
// The GUI backend of headless runs and tests: draws nothing; text is measured in fixed cells (one
// per code point, one line per '\n'-separated line), close to the window's font.

#include "engine/ui/GuiBackend.h"

namespace corvel {

class NullGuiBackend final : public GuiBackend {
public:
  static constexpr float kCellWidth = 7;
  static constexpr float kLineHeight = 13;

  static Vector2 MeasureFixed(std::string_view text);

  Vector2 MeasureText(std::string_view text) override { return MeasureFixed(text); }
  void Draw(std::span<const GuiLabel>) override {}
};

}  // namespace corvel
