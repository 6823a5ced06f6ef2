#pragma once
// A world's immediate-mode interface (a world service): the calls components make in OnGUI.
// Every drawn frame starts empty; labels are recorded in call order with the rectangle each
// takes, in screen pixels from the top left, so the backend draws exactly that and tests can
// read it. Labels without a rectangle stack like a vertical layout: the first at the top left,
// each next one below the previous.

#include <string>
#include <string_view>
#include <vector>

namespace corvel {

class GuiBackend;

struct GuiRect {
  float x = 0, y = 0, width = 0, height = 0;

  float Bottom() const { return y + height; }
  bool operator==(const GuiRect&) const = default;
};

struct GuiLabel {
  GuiRect rect;
  std::string text;
  // Placed by the caller: the text wraps at the rectangle's width and is clipped to it. A stacked
  // label's rectangle is its measured text, so neither applies.
  bool inRect = false;
  // A button: drawn on a filled rectangle.
  bool button = false;
};

class Gui {
public:
  // Between a rectangle's edge and its text, on every side.
  static constexpr float kPadding = 2;

  // A label as big as its text (lines split at '\n'), below the previous stacked label.
  void Label(std::string_view text);
  void Label(const GuiRect& rect, std::string_view text);
  // A button with its text in `rect`; true in the frame the left mouse button is pressed over it.
  bool Button(const GuiRect& rect, std::string_view text);

  // This frame's labels, in call order.
  const std::vector<GuiLabel>& Labels() const { return labels_; }

  // The GUI system's side: a frame measured with `backend`'s font (fixed cells without one).
  void BeginFrame(GuiBackend* backend);
  void EndFrame() { backend_ = nullptr; }

private:
  GuiBackend* backend_ = nullptr;
  std::vector<GuiLabel> labels_;
  float layoutBottom_ = 0;
};

}  // namespace corvel
